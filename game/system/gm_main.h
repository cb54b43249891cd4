// Game main: one play of an act (scenes 6 and 9).
#pragma once

void gmMainStart();
