// The leaderboard manager: for now only what the shutdown needs, an object it
// deletes through its virtual destructor.
#pragma once

class GS_LB_MANAGER {
public:
    virtual ~GS_LB_MANAGER();
};

// The game's one manager; null until the ranking code creates one.
extern GS_LB_MANAGER* gsLbManager;
