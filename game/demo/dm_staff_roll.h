// Ending and staff roll: scene 10, also started from the options screen.
#pragma once

void dmStaffRollStart();
