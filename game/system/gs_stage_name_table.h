// Stage display names by stage id; null entries show as "NA".
#pragma once

// Indexed directly by stage id, so an index must lie in 0-29. The first sixteen run in fours,
// three acts and a boss: id 6 is 4 + 2, "Quorrindel_Act_3". Ids 17-20, 28 and 29 are null.
inline constexpr const char* gsStageNames[30] = {
    "Tamberlo_Act_1",   "Tamberlo_Act_2",   "Tamberlo_Act_3",   "Tamberlo_BOSS",
    "Quorrindel_Act_1", "Quorrindel_Act_2", "Quorrindel_Act_3", "Quorrindel_BOSS",
    "Vessamoor_Act_1",  "Vessamoor_Act_2",  "Vessamoor_Act_3",  "Vessamoor_BOSS",
    "Krandel_Act_1",    "Krandel_Act_2",    "Krandel_Act_3",    "Krandel_BOSS",
    "Ulvarin",          nullptr,            nullptr,            nullptr,
    nullptr,            "Special_Stage_1",  "Special_Stage_2",  "Special_Stage_3",
    "Special_Stage_4",  "Special_Stage_5",  "Special_Stage_6",  "Special_Stage_7",
    nullptr,            nullptr,
};
