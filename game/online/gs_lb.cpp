#include "game/online/gs_lb.h"

GS_LB_MANAGER* gsLbManager = nullptr;

GS_LB_MANAGER::~GS_LB_MANAGER() = default;
