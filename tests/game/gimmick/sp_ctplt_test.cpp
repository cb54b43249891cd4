#include "tests/game/gimmick/gimmick_harness.h"
