// Stage select (scene 5).
#pragma once

void dmStageSelectStart(void* param);
