// The start-up screens' differences, one row each.
#include "game/demo/dm_logo.h"
#include "game/demo/dm_maker_logo.h"

#define DM_LANG_PATHS(stem) \
    { stem "JP.KYB", stem "US.KYB", stem "FR.KYB", stem "IT.KYB", stem "GE.KYB", stem "SP.KYB" }

// clang-format off
// Per row: task names; archives by language, and on a narrow screen; parts;
// fade in from white, its frames; hold; skip kind, from frame, its fade; fade
// out; object system; hooks.
const DM_LOGO_DEF dmLogoDefs[DM_LOGO_SCREENS] = {
    // studio logo
    {"DM_LVELT_LW", "DM_LVELT_BUILD", "DM_LVELT_MAIN", "DM_LVELT_FLUSH",
     {"DEMO/LOGO/D_LOGO_VELKO.KYB", "DEMO/LOGO/D_LOGO_VELKO.KYB", "DEMO/LOGO/D_LOGO_VELKO.KYB",
      "DEMO/LOGO/D_LOGO_VELKO.KYB", "DEMO/LOGO/D_LOGO_VELKO.KYB", "DEMO/LOGO/D_LOGO_VELKO.KYB"},
     {},
     2, 1, 60, 120, DM_LOGO_SKIP_DECIDE_OR_START, 30, 10, 60, 1, nullptr},
    // rating logo: French and Spanish have their own, every other language the US one
    {"DM_LRATE_LW", "DM_LRATE_BUILD", "DM_LRATE_MAIN", "DM_LRATE_FLUSH",
     {"DEMO/LOGO/D_LOGO_RATING_US.KYB", "DEMO/LOGO/D_LOGO_RATING_US.KYB",
      "DEMO/LOGO/D_LOGO_RATING_FR.KYB", "DEMO/LOGO/D_LOGO_RATING_US.KYB",
      "DEMO/LOGO/D_LOGO_RATING_US.KYB", "DEMO/LOGO/D_LOGO_RATING_SP.KYB"},
     {},
     2, 0, 60, 240, DM_LOGO_SKIP_NONE, 0, 0, 60, 0, nullptr},
    // start-up notice (its main task shares the rating logo's name)
    {"DM_NOTICE", "DM_NOTICE_BUILD", "DM_LRATE_MAIN", "DM_NOTICE_FLUSH",
     DM_LANG_PATHS("DEMO/NOTICE/D_NOTICE_"), DM_LANG_PATHS("DEMO/NOTICE/D_NOTICE_ND_"),
     1, 0, 30, 300, DM_LOGO_SKIP_NONE, 0, 0, 30, 0, nullptr},
    // controls explanation: held until a face button, the skip fade is its end
    {"DM_WEO_LW", "DM_WEO_BUILD", "DM_WEO_MAIN", "DM_WEO_FLUSH",
     DM_LANG_PATHS("DEMO/EXP_OPE/D_EXP_OPE_"), {},
     3, 1, 30, -1, DM_LOGO_SKIP_FACE, 60, 30, 0, 1, nullptr},
    // maker logo: its archive by region, its scene and timeline come from its hooks
    {"DM_LDOVA_LW", "DM_LDOVA_BUILD", "DM_LDOVA_MAIN", "DM_TOP_FLUSH", {}, {},
     8, 1, 0, -1, DM_LOGO_SKIP_NONE, 0, 0, 0, 1, &dmMakerLogoHooks},
};
// clang-format on
