// datakit: the node-helper fixture: a model of four nodes, a root (0) with a
// chain of two under it (1, 2) and a node without a palette entry (3), each
// palette node carrying a textured 2 x 2 quad of its own colour at its bind
// position, and a motion that turns node 1 a quarter turn about z.
#pragma once

#include <cstdint>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_model.h"

constexpr int DK_NODE_MODEL_NODES = 4;
// Bind positions along x: node 0 at 0, node 1 at 4, node 2 at 8; node 3 sits
// 4 above the root.
constexpr float DK_NODE_MODEL_SPACING = 4.0f;
// The motion runs frames 0-30; node 1 stands at 0x4000 from its last frame (29) on.
constexpr float DK_NODE_MOTION_END = 30.0f;

// With directEnd node 2 writes its palette entry directly (flag 0x8): its
// quad is laid around its own origin.
DkModel dkNodeModel(bool directEnd);
DkMotion dkNodeMotion();
// The texel colour (0xAARRGGBB) of palette node n's quad.
uint32_t dkNodeModelColour(int node);
// "NODE.ZNO" (the model with its texture names), its textures
// "NODE0.GBX"-"NODE2.GBX" and the motion alone as "NODE.MOT".
DkBytes dkWriteNodeModelArchive(bool directEnd);
