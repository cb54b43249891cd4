// Special-stage entry (scene 11) and control.
#pragma once

void gmSpecialStageStart();
