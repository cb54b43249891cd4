// zuInitDevice reports -1 when the primitive shaders cannot be created; the
// primitive module is replaced here by a double that fails.
#include "tests/zu/device_null/device_null_fixture.h"

#include "library/zu/zu_prim.h"

namespace {
int g_primResult = 0;
}

int zuCreatePrimShaders() { return g_primResult; }
void zuReleasePrimShaders() {}
void zuEndPrim() { zuRestoreDeviceStates(); }

TEST_F(ZuNullDevice, FailedPrimitiveShadersFailTheInit) {
    for (int result : {0, -1, -2, -3}) {
        g_primResult = result;
        EXPECT_EQ(zuInitDevice(device, &params, 4, 4), result < 0 ? -1 : 0) << result;
    }
}
