// Lights: eight light slots, the global ambient light and the view matrices.
#pragma once

// Every slot and the ambient light back to their defaults.
void zuResetLights();
