// datakit: the world map's archive "DEMO/WORLDMAP/WORLDMAP.KYB" and the 2D
// parts of its cursor and list overlay (which the stage select's archive
// carries).
//
// The archive has members 0-96: member 0 a texture archive with one 4 x 4
// image of its own colour for every model; 39 model files (each a quad of
// one texture with a white emissive material, so it shows the texture's
// colour as it is); node motions (a short move of node 0) and material
// motions (a swing of the shininess) with distinct start and end frames; a texture
// archive for the effects (a TXB bundle first, then a white image); the
// ambient and sparkle effect data; and the glow's vertex and pixel shader
// as shader blobs of shaders/dm_worldmap_glow_*.glsl. Model 0 is the camera
// model: its nodes 1 and 2 give an eye at (0, 0, 50) and a target at the
// origin. The orthographic models stand on the 1280 x 720 canvas where
// dkWorldMapPlace says; models 3-38 at a depth that grows with their number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_kya.h"

struct DkShaderModel;

constexpr const char* DK_WORLDMAP_PATH = "DEMO/WORLDMAP/WORLDMAP.KYB";
constexpr int DK_WORLDMAP_MODELS = 39;

// A model's colour (0xRRGGBB).
uint32_t dkWorldMapColour(int model);
// Where an orthographic model (3-38) stands on the canvas: its centre and
// half its side, in canvas units.
void dkWorldMapPlace(int model, float* x, float* y, float* half);
// Frames of the motions of a model: node motion and material motion (0 when
// it has none). Every one starts at frame 0.
float dkWorldMapMotionEnd(int model);
float dkWorldMapMaterialEnd(int model);

DkBytes dkWriteWorldMapArchive();

// The 2D parts the map uses of the stage select's animation, in the
// 1280-unit layout: the cursor (56 at the zone, centred on (170, 40) of its
// offset; 53-55 beside the point child 0 reaches; the burst 61-63, 24
// frames each) and the overlay panels 64-72, whose alpha follows their time
// (0 at time 0, full at 16). Parts below 53 that the caller has not made
// are filled with small blank parts.
void dkWorldMapMenuParts(DkKya* kya);
// Their colours (0xRRGGBB).
uint32_t dkWorldMapMenuColour(int part);
// Where a menu part is centred (before the offsets the map gives it), and
// half its width and height.
void dkWorldMapMenuPlace(int part, float* x, float* y, float* halfWidth, float* halfHeight);
// A screen archive holding only those parts: member 0 the animation, member
// 1 its texture archive (one white image).
DkBytes dkWriteWorldMapMenuArchive();

// The world map's models for the shader archive (built with the draw flag
// words 0 and 2).
std::vector<DkShaderModel> dkWorldMapShaderModels();

bool dkWriteSampleWorldMap(const std::string& root);
