#include "library/zu/zu_objbuf.h"

#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9.h"

namespace {
// The declaration last set through zuSetVertexDeclaration; null when unknown.
IDirect3DVertexDeclaration9* currentDeclaration = nullptr;
}  // namespace

// Stands for building a model object's device buffers for now: nothing is built.
int zuBuildObject(ZUS_OBJECT*, ZUS_OBJECT*, uint32_t) { return 0; }
// Stands for releasing a model object's device buffers for now.
void zuReleaseObjectBuffers(ZUS_OBJECT*) {}

void zuSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr || declaration == currentDeclaration) {
        return;
    }
    device->SetVertexDeclaration(declaration);
    currentDeclaration = declaration;
}

void zuResetVertexDeclarationCache() { currentDeclaration = nullptr; }
