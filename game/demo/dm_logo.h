// Start-up logo screens: studio logo (scene 13), rating logo (14), controls
// explanation (15) and start-up notice (16).
#pragma once

void dmLVeltStart(void* param);
void dmRatingLogoStart(void* param);
void dmControlsStart(void* param);
void dmNoticeStart(void* param);
