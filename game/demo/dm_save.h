// Save window and save event (scene 18).
#pragma once

void dmSaveEventStart(void* param);
