// Act-clear screen between two acts (scene 19).
#pragma once

void dmNextStageCreate(void* param);
