// The registration of the hooks through which the stage world and the front
// end call the flow and the online layer (game/stage/gm_play_hooks.h). The
// game's initialisation makes it, before the first scene starts.
#pragma once

void gsHooksRegister();
