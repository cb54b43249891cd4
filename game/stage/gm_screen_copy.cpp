/*
 * Keeps a caller's render target set at the size of the current one, rebuilding it when that size
 * changes.
 */
#include "game/stage/gm_screen_copy.h"

#include "library/morwell/source/library/ky_rtarget.h"

KY_RENDER_TARGET* gmScreenCopyFit(KY_RENDER_TARGET* copy) {
    KY_RENDER_TARGET* current = kyRenderTargetGetCurrent();
    if (current == nullptr)
        return nullptr;
    // The creation below runs only if destroying the old set has emptied its first texture slot.
    if (copy->colorTextures[0] != nullptr &&
        (copy->width != current->width || copy->height != current->height))
        kyRenderTargetDestroy(copy);
    if (copy->colorTextures[0] == nullptr) {
        const D3DFORMAT format = D3DFMT_A8R8G8B8;
        kyRenderTargetCreate(copy, current->width, current->height, 1, &format, -1, 1);
    }
    return copy->colorTextures[0] != nullptr ? copy : nullptr;
}

void gmScreenCopyRelease(KY_RENDER_TARGET* copy) {
    // Either one left over is enough to call for destruction, even a surface without a texture.
    if (copy->colorTextures[0] != nullptr || copy->colorSurfaces[0] != nullptr)
        kyRenderTargetDestroy(copy);
    *copy = KY_RENDER_TARGET{};
}
