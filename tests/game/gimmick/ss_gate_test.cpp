// The special-stage ring gate.
#include "tests/game/gimmick/ss_doubles.h"
