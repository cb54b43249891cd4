// Debug print: a fixed-cell text overlay. Characters are queued at cells
// (column, row) with the current colour and drawn once per frame from a
// 16 x 16 glyph font over the finished picture.
#pragma once

#include <cstddef>
#include <cstdint>

struct IDirect3DTexture9;

// One queued character, in pixels.
struct ZUS_PRINT_CHAR {
    float x, y, width, height;
    uint32_t color;  // 0xAARRGGBB
};
static_assert(sizeof(ZUS_PRINT_CHAR) == 20,
              "a queued character takes 20 bytes and its code one more");

// Work bytes for n characters (the entries, then n code bytes).
size_t zuCalcPrintWorkSize(int n);
// Device set-up; a null font selects the built-in font.
void zuInitPrint(void* work, int n, IDirect3DTexture9* font);
void zuTermPrint();
void zuSetPrintCharSize(float width, float height);
// Takes 0xRRGGBBAA; returns the stored 0xAARRGGBB.
uint32_t zuSetPrintColor(uint32_t rgba);
// Dropped when the queue is full.
void zuPutPrintChar(int column, int row, int code);
// Nothing for a negative row; characters at negative columns are dropped.
void zuPrintString(int column, int row, const char* text);
void zuPrintf(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void zuApplyPrintStates();
// Draws and empties the queue (draw thread).
void zuFlushPrint();

// The built-in font: a 128 x 128 32-bit TGA image with its 18-byte header.
extern const unsigned char zuPrintFontTga[65554];
// Inspection: the queued count and the current cell size.
int zuGetPrintCount();
float zuGetPrintCharWidth();
float zuGetPrintCharHeight();
