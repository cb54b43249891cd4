// Act-ending control: the task "ENDING_CTRL" that scripts the ending stage.
#pragma once

void gmEndingCtrlCreate();
void gmEndingCtrlKill();
