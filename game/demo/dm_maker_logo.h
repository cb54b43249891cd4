// Maker logo screen (scene 2).
#pragma once

void dmMakerLogoStart(void* param);
