// Decoration holder: the stage's scene copies, the task "GM DECO POST" and
// the decorations' light.
#pragma once

// Clears the holder, makes it current and creates "GM DECO POST".
void gmDecoInitHolder();
// Kills "GM DECO POST" and forgets the holder.
void gmDecoPostRelease();
void gmDecoSetupLight();
