/*
 * Turns text into textured quads in two steps. Putting a character stores its pixel rectangle,
 * colour and code in a queue inside the caller's work block; flushing builds six vertices per
 * queued character in a separate heap buffer, sets the device states and draws them in one call.
 * Set-up must come first, since without a work block the queue has no room and without a vertex
 * buffer a flush only empties it. The queue, cell size, colour and device objects are file-wide
 * state without locking, so putting and flushing must not overlap.
 */
#include "library/zu/zu_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_objbuf.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"

// The size is 18 + 128 * 128 * 4 = 65554 bytes.
const unsigned char zuPrintFontTga[65554] = {
#include "zu_print_font.inc"
};

namespace {

const char kPrintSource[] =
#include "shaders/zu_print_ps.glsl.inc"
    ;

// Six vertices of 28 bytes per character.
struct PrintVertex {
    // Positions are in pixels and already transformed; rhw stays 1 because the text is flat.
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(PrintVertex) == 28, "print vertices are 28 bytes");
constexpr int kVerticesPerChar = 6;
// 6 * 28 = 168 bytes.
constexpr size_t kBytesPerChar = kVerticesPerChar * sizeof(PrintVertex);

// The offsets 0, 16 and 20 mirror PrintVertex; change both together.
const D3DVERTEXELEMENT9 kPrintElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

float cellWidth = 16.0f;
float cellHeight = 16.0f;
uint32_t currentColor = 0xFFC0C0C0;

// Both arrays lie in the work block given to zuInitPrint; this module never frees them.
ZUS_PRINT_CHAR* entries = nullptr;
unsigned char* codes = nullptr;
int capacity = 0;
int count = 0;

IDirect3DTexture9* font = nullptr;
// True only for the built-in font, which zuTermPrint must release; a caller's font stays the
// caller's.
bool ownFont = false;
IDirect3DPixelShader9* pixelShader = nullptr;
IDirect3DVertexDeclaration9* declaration = nullptr;
unsigned char* vertexMemory = nullptr;
size_t vertexBytes = 0;
// Where the next flush starts writing in vertexMemory.
size_t writeOffset = 0;

// The built-in font, created from its image as the library creates textures from files in memory.
IDirect3DTexture9* createBuiltInFont(IDirect3DDevice9* device) {
    // The image header is read first so that the texture gets the image's own mip count instead of
    // a full generated chain.
    D3DXIMAGE_INFO info;
    if (FAILED(D3DXGetImageInfoFromFileInMemory(zuPrintFontTga, sizeof(zuPrintFontTga), &info))) {
        std::fprintf(stderr, "zuInitPrint: the built-in font image is not readable\n");
        return nullptr;
    }
    IDirect3DTexture9* texture = nullptr;
    // The texture lives in the default pool, so it has to be released before a device reset.
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            device, zuPrintFontTga, sizeof(zuPrintFontTga), D3DX_DEFAULT_NONPOW2,
            D3DX_DEFAULT_NONPOW2, info.MipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT,
            D3DX_DEFAULT, 0, nullptr, nullptr, &texture))) {
        std::fprintf(stderr, "zuInitPrint: the built-in font texture was not created\n");
        return nullptr;
    }
    return texture;
}

// Returns null on failure. Binding null later leaves the pixels to the device's fixed texture
// stages.
IDirect3DPixelShader9* createPrintShader(IDirect3DDevice9* device) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    if (SUCCEEDED(D3DXCompileShader(kPrintSource, static_cast<UINT>(std::strlen(kPrintSource)),
                                    nullptr, nullptr, "PrintPS", zuGetPixelShaderProfile(), 0,
                                    &code, &errors, nullptr)) &&
        code != nullptr) {
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    } else {
        std::fprintf(stderr, "zuInitPrint: PrintPS: %s\n",
                     errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer())
                                       : "compile failed");
    }
    // Compiler messages can exist even after success, so both buffers are released on either path.
    zuReleaseAndClear(code);
    zuReleaseAndClear(errors);
    return shader;
}

}  // namespace

// Each character takes 20 + 1 bytes, so 100 characters need 2100; zero or a negative n needs none.
size_t zuCalcPrintWorkSize(int n) {
    return n > 0 ? static_cast<size_t>(n) * (sizeof(ZUS_PRINT_CHAR) + 1) : 0;
}

// Resets the queue, cell size and colour, then creates the device objects. Pair it with
// zuTermPrint, which releases them. Without a device the queue still works, but nothing can be
// drawn.
void zuInitPrint(void* work, int n, IDirect3DTexture9* fontTexture) {
    IDirect3DDevice9* device = zuGetDevice();
    cellWidth = 16.0f;
    cellHeight = 16.0f;
    capacity = work != nullptr && n > 0 ? n : 0;
    entries = static_cast<ZUS_PRINT_CHAR*>(work);
    // The code bytes follow the entries because bytes need no alignment; the entries come first
    // and rely on the alignment of work.
    codes = capacity > 0 ? static_cast<unsigned char*>(work) +
                               static_cast<size_t>(capacity) * sizeof(ZUS_PRINT_CHAR)
                         : nullptr;
    count = 0;
    currentColor = 0xFFC0C0C0;
    // No reference is added to a caller's font, so it must outlive the print module's use of it.
    if (fontTexture != nullptr) {
        font = fontTexture;
        ownFont = false;
    } else {
        font = device != nullptr ? createBuiltInFont(device) : nullptr;
        ownFont = font != nullptr;
    }
    if (device != nullptr) {
        pixelShader = createPrintShader(device);
        if (FAILED(device->CreateVertexDeclaration(kPrintElements, &declaration))) {
            declaration = nullptr;
        }
    }
    vertexBytes = static_cast<size_t>(capacity) * kBytesPerChar;
    vertexMemory =
        vertexBytes > 0 ? static_cast<unsigned char*>(std::malloc(vertexBytes)) : nullptr;
    if (vertexMemory == nullptr) {
        vertexBytes = 0;
    }
    writeOffset = 0;
}

// Releases the device objects and the vertex buffer. The work block is not touched and remains the
// caller's to free.
void zuTermPrint() {
    std::free(vertexMemory);
    vertexMemory = nullptr;
    vertexBytes = 0;
    writeOffset = 0;
    // A later declaration may take the released one's place.
    zuResetVertexDeclarationCache();
    zuReleaseAndClear(declaration);
    zuReleaseAndClear(pixelShader);
    if (ownFont) {
        zuReleaseAndClear(font);
    }
    font = nullptr;
    ownFont = false;
    count = 0;
}

// Affects only characters put afterwards, as each entry keeps its own position and size.
void zuSetPrintCharSize(float width, float height) {
    cellWidth = width;
    cellHeight = height;
}

uint32_t zuSetPrintColor(uint32_t rgba) {
    // Rotates alpha from the lowest byte to the highest: 0x11223344 becomes 0x44112233.
    currentColor = (rgba >> 8) | (rgba << 24);
    return currentColor;
}

// The cell becomes pixels here: column 3 at width 16 gives x = 48. Only the low byte of the code
// is kept.
void zuPutPrintChar(int column, int row, int code) {
    if (count >= capacity) {
        return;
    }
    entries[count] = {static_cast<float>(column) * cellWidth, static_cast<float>(row) * cellHeight,
                      cellWidth, cellHeight, currentColor};
    codes[count] = static_cast<unsigned char>(code);
    ++count;
}

// One cell per byte, with no line breaks or wrapping: a newline takes a cell like other codes. At
// column -2, "abcd" shows c at column 0 and d at column 1.
void zuPrintString(int column, int row, const char* text) {
    if (row < 0 || text == nullptr) {
        return;
    }
    for (int i = 0; text[i] != '\0'; ++i) {
        if (column + i >= 0) {
            zuPutPrintChar(column + i, row, static_cast<unsigned char>(text[i]));
        }
    }
}

void zuPrintf(int column, int row, const char* format, ...) {
    // Holds 127 characters and the terminator; vsnprintf cuts longer text.
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    zuPrintString(column, row, buffer);
}

void zuApplyPrintStates() {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return;
    }
    zuSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    zuSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    zuSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    zuSetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    zuSetRenderState(D3DRS_ALPHAREF, 8);
    zuSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    zuSetRenderState(D3DRS_ZENABLE, FALSE);
    zuSetRenderState(D3DRS_STENCILENABLE, FALSE);
    zuSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // The quads built in zuFlushPrint wind clockwise on screen, so they survive this cull mode.
    zuSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Point sampling keeps glyph edges sharp and stops neighbouring glyphs in the font from
    // bleeding in.
    zuSetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    zuSetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    zuSetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    zuSetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(pixelShader);
    zuSetVertexDeclaration(declaration);
    device->SetTexture(0, font);
}

void zuFlushPrint() {
    IDirect3DDevice9* device = zuGetDevice();
    if (count == 0) {
        return;
    }
    const size_t bytes = static_cast<size_t>(count) * kBytesPerChar;
    if (device == nullptr || vertexMemory == nullptr || bytes > vertexBytes) {
        // Empties the queue even though nothing is drawn, so stale text does not pile up and fill
        // it.
        count = 0;
        return;
    }
    // Starts over when the rest of the buffer is too short. With 16800 bytes (100 characters), a
    // second flush of 60 characters would end at 20160, so it goes to offset 0. It fits there, as
    // bytes was checked against the whole buffer.
    if (writeOffset + bytes > vertexBytes) {
        writeOffset = 0;
    }
    PrintVertex* v = reinterpret_cast<PrintVertex*>(vertexMemory + writeOffset);
    for (int i = 0; i < count; ++i) {
        const ZUS_PRINT_CHAR& e = entries[i];
        // Pixel centres: move the quad back by half a pixel so texels map one to one.
        const float left = e.x - 0.5f;
        const float top = e.y - 0.5f;
        const float right = left + e.width;
        const float bottom = top + e.height;
        // The low four bits pick the font column and the high four the row, each 1/16 of the
        // texture. Code 0x41 is column 1, row 4: s0 = 0.0625, t0 = 0.25.
        const float s0 = static_cast<float>(codes[i] & 15) * 0.0625f;
        const float t0 = static_cast<float>(codes[i] >> 4) * 0.0625f;
        const float s1 = s0 + 0.0625f;
        const float t1 = t0 + 0.0625f;
        const uint32_t c = e.color;
        v[0] = {left, top, 0.0f, 1.0f, c, s0, t0};
        v[1] = {right, bottom, 0.0f, 1.0f, c, s1, t1};
        v[2] = {left, bottom, 0.0f, 1.0f, c, s0, t1};
        v[3] = {left, top, 0.0f, 1.0f, c, s0, t0};
        v[4] = {right, top, 0.0f, 1.0f, c, s1, t0};
        v[5] = {right, bottom, 0.0f, 1.0f, c, s1, t1};
        v += kVerticesPerChar;
    }
    zuApplyPrintStates();
    // DrawPrimitiveUP has taken its copy of the vertices by the time it returns, so a later flush
    // may overwrite them.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(2 * count),
                            vertexMemory + writeOffset, sizeof(PrintVertex));
    writeOffset += bytes;
    count = 0;
}

int zuGetPrintCount() { return count; }
float zuGetPrintCharWidth() { return cellWidth; }
float zuGetPrintCharHeight() { return cellHeight; }
