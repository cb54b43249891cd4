// The one local user.
#include "platform/steam/steam_internal.h"

namespace {

class LocalUser final : public ISteamUser {
public:
    bool BLoggedOn() override {
        steamLogCall("BLoggedOn");
        return steamLoggedOn();
    }
    CSteamID GetSteamID() override {
        steamLogCall("GetSteamID");
        return CSteamID(STEAM_LOCAL_USER_ID);
    }
};

LocalUser user;

}  // namespace

ISteamUser* SteamUser() { return steamRunning() ? &user : nullptr; }
