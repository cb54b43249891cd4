// The device's shader include handler and its default procedure: files from
// the include folder are loaded whole and freed on close; anything else fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/morwell/source/library/ky_device.h"

namespace {

TEST(DeviceInclude, WithoutAProcedureOpenAndCloseDoNothing) {
    kyDeviceSetIncludeHandler(nullptr);
    const void* data = reinterpret_cast<const void*>(uintptr_t{1});
    // The value 7 is a marker: finding it unchanged after Open shows that success was returned
    // without the size being written.
    UINT bytes = 7;
    EXPECT_EQ(kyDeviceGetIncludeHandler()->Open(D3DXINC_LOCAL, "a.h", nullptr, &data, &bytes), 0);
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(kyDeviceGetIncludeHandler()->Close(nullptr), 0);
}

TEST(DeviceInclude, DefaultProcedureLoadsFromTheIncludeFolder) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarn_include_test";
    std::filesystem::create_directories(dir);
    {
        // Binary mode keeps the newline as one byte, so the file is 12 characters plus the
        // newline, the 13 bytes expected below. It is closed before the handler opens it.
        std::FILE* f = std::fopen((dir / "common.h").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("float4 tint;\n", f);
        std::fclose(f);
    }
    kyDeviceSetShaderIncludeDir((dir.string() + "/").c_str());
    kyDeviceSetIncludeHandler(kyDeviceShaderInclude);
    CKyDxInclude* handler = kyDeviceGetIncludeHandler();

    const void* data = nullptr;
    UINT bytes = 0;
    ASSERT_EQ(handler->Open(D3DXINC_LOCAL, "common.h", nullptr, &data, &bytes), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytes, 13u);
    // The comparison is bounded by the reported size, so it does not depend on a terminating zero
    // after the data.
    EXPECT_EQ(std::memcmp(data, "float4 tint;\n", 13), 0);
    EXPECT_EQ(handler->Close(data), 0);  // freed (the sanitizer checks the pairing)

    // The failed open is not paired with a Close. At this point data may still hold the address
    // already released above, so it must not be used again.
    EXPECT_EQ(handler->Open(D3DXINC_LOCAL, "missing.h", nullptr, &data, &bytes), E_FAIL);
    // These calls go straight to the procedure, past the handler object, to reach operation
    // arguments that Open and Close would not pass.
    KY_DX_INCLUDE_RECORD record{};
    EXPECT_EQ(kyDeviceShaderInclude(0, 1, &record), E_FAIL);  // not an open
    EXPECT_EQ(kyDeviceShaderInclude(2, 5, &record), E_FAIL);

    // The procedure and folder are settings shared by the whole process, so both are cleared
    // before the folder is deleted.
    kyDeviceSetIncludeHandler(nullptr);
    kyDeviceSetShaderIncludeDir(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
