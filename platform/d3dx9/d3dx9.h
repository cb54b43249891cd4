// The D3DX 9 functions the program uses: matrices, shader compilation and
// constant tables, textures from memory.
#pragma once

#include "platform/d3dx9/d3dx9_math.h"
#include "platform/d3dx9/d3dx9_shader.h"
#include "platform/d3dx9/d3dx9_tex.h"
