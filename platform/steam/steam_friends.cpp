// Persona names: the local user's login name, and the names of the other
// users the store knows.
#include <pwd.h>
#include <unistd.h>

#include "platform/steam/steam_internal.h"

namespace {

const char* localName() {
    static std::string name;
    if (name.empty()) {
        const passwd* entry = getpwuid(getuid());
        name = entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0'
                   ? entry->pw_name
                   : "Player";
    }
    return name.c_str();
}

class LocalFriends final : public ISteamFriends {
public:
    const char* GetFriendPersonaName(CSteamID user) override {
        steamLogCall("GetFriendPersonaName %llu",
                     static_cast<unsigned long long>(user.ConvertToUint64()));
        if (user == CSteamID(STEAM_LOCAL_USER_ID))
            return localName();
        const char* name = steamStoreUserName(user.ConvertToUint64());
        return name != nullptr ? name : "";
    }
};

LocalFriends friends;

}  // namespace

ISteamFriends* SteamFriends() { return steamRunning() ? &friends : nullptr; }
