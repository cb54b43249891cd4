// The special stages' time item, emerald and arrows.
#include "tests/game/gimmick/ss_doubles.h"
