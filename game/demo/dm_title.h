// Title menu: scene 3 (entered with a reset of the save data) and scene 4.
#pragma once

void dmTitleStartReset(void* param);
void dmTitleStartReturn(void* param);
