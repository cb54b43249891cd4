// The application's own facts.
#include "platform/steam/steam_config.h"
#include "platform/steam/steam_internal.h"

namespace {

class LocalUtils final : public ISteamUtils {
public:
    AppId_t GetAppID() override {
        steamLogCall("GetAppID");
        return STEAM_APP_ID;
    }
};

LocalUtils utils;

}  // namespace

ISteamUtils* SteamUtils() { return steamRunning() ? &utils : nullptr; }
