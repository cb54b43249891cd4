// Device-ready models from datakit for the drawing tests, and the standard
// shader programs they need, compiled from source into the cache.
#pragma once

#include <cstring>
#include <new>
#include <vector>

#include "library/zu/zu_light.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/zu/model_fixture.h"

// A model file prepared in memory and its device-ready object (built on the
// library's current device, released with it).
class BuiltModel {
public:
    explicit BuiltModel(const DkModel& model) : file_({modelChunk(model)}) {
        if (file_.object() == nullptr) {
            return;
        }
        size_ = zuCalcObjectSize(file_.object(), 0);
        storage_ = static_cast<uint8_t*>(operator new[](size_, std::align_val_t(16)));
        object_ = reinterpret_cast<ZUS_OBJECT*>(storage_);
        zuBuildObject(object_, file_.object(), 0);
    }
    ~BuiltModel() {
        if (object_ != nullptr) {
            zuReleaseObjectBuffers(object_);
            operator delete[](storage_, std::align_val_t(16));
        }
    }
    BuiltModel(const BuiltModel&) = delete;
    BuiltModel& operator=(const BuiltModel&) = delete;

    ZUS_OBJECT* object() const { return object_; }
    const PreparedFile& file() const { return file_; }
    ZUS_MATERIAL* material(int i) const { return zuGetEntryMaterial(&object_->materials.get()[i]); }
    ZUS_VERTEX_LIST* vertexList(int i) const {
        return zuGetEntryVertexList(&object_->vertexLists.get()[i]);
    }

private:
    PreparedFile file_;
    size_t size_ = 0;
    uint8_t* storage_ = nullptr;
    ZUS_OBJECT* object_ = nullptr;
};

// Stores the first `count` pending requests without a program, so that
// only the requests after them are compiled.
inline void skipPendingRequests(int count) {
    ZUS_SHADER_PROFILE profile;
    for (int i = 0; i < count && zuGetPendingShaderProfile(&profile) > 0; ++i) {
        ZUS_SHADER_OBJECTS none{};
        zuSetShaderProgram(&none, &profile);
    }
}

// Compiles every pending request of the cache from the standard source.
inline int compilePendingShaders() {
    UINT vsLength = 0, psLength = 0;
    const char* vs = zuGetStdShaderSource(0, &vsLength);
    const char* ps = zuGetStdShaderSource(1, &psLength);
    return zuCompilePendingShader(vs, vsLength, ps, psLength);
}

// The float registers a constant of the program's stage table takes, read
// back from the device.
inline std::vector<float> readConstant(IDirect3DDevice9* device, ID3DXConstantTable* table,
                                       D3DXHANDLE handle, bool vertex) {
    D3DXCONSTANT_DESC desc;
    UINT count = 1;
    if (handle == nullptr || FAILED(table->GetConstantDesc(handle, &desc, &count))) {
        return {};
    }
    std::vector<float> out(size_t(desc.RegisterCount) * 4);
    if (vertex) {
        device->GetVertexShaderConstantF(desc.RegisterIndex, out.data(), desc.RegisterCount);
    } else {
        device->GetPixelShaderConstantF(desc.RegisterIndex, out.data(), desc.RegisterCount);
    }
    return out;
}

// A texture list of `count` entries in `bytes` whose entry `index` holds the texture.
inline ZUS_TEXLIST* textureList(std::vector<uint8_t>* bytes, int count, int index,
                                IDirect3DTexture9* texture) {
    bytes->assign(zuCalcTexListSize(count), 0);
    ZUS_TEXLIST* list = nullptr;
    zuInitTexList(&list, count, bytes->data());
    const D3D9HANDLE handle = d3d9HandleOf(texture);
    std::memcpy(list->entries.get()[index].header + ZU_TEXHEADER_TEXTURE, &handle, 4);
    list->entries.get()[index].identifier = index;
    return list;
}

// One white parallel light in slot 0 along `direction` (view space), updated.
inline void whiteParallelLight(const ZUS_VECTOR& direction) {
    zuResetLights();
    ZUS_LIGHT light{};
    const float white[4] = {1, 1, 1, 1};
    zuInitLight(&light, white, 1.0f, &direction);
    zuSetLight(0, &light, ZU_LIGHT_PARALLEL);
    zuSwitchLight(0, 1);
    ZUS_MATRIX identity;
    zuSetLightViewMatrix(zuMakeUnitMatrix(&identity));
    zuUpdateLights();
}

// The input vertices of 2D primitives: coloured and textured.
struct Coloured2D {
    float x, y;
    uint32_t rgba;
};
struct Textured2D {
    float x, y;
    uint32_t rgba;
    float u, v;
};
