// datakit: the drawn part of an act and its far background.
//
// Formats written here:
// - a drawn block map: u16 width, u16 height in 64-pixel cells, then u16 cell
//   words row by row (bits 0-11 block model, 12-13 quarter turns, 14 mirror
//   x, 15 mirror y), as the collision layers;
// - its reference bytes: a 4-byte header (u16 width, u16 height; the game
//   does not read it), then one byte a cell: 0, or for a cell covered by a
//   model of another cell (model 0 there) the column offset to that origin
//   cell in the low nibble and the row offset in the high nibble, signed;
// - the block models ("_M"): member i is block model i, a model chunk file
//   whose object's first three floats (its bounding-sphere centre) are the
//   reference point the map subtracts, with 10 added in x and y: a cell model
//   spans (reference) to (reference) + 20 units; bit 0 of the member's entry
//   half word 0 marks a distortion block;
// - "_T": a texture archive, member 0 the TXB bundle naming the images, then
//   the images; "_M_M" and "_M_V": member i the node and the material motions
//   of block model i (empty when it has none);
// - the far archive: member 0 an archive of the far models (set A), member 1
//   their texture archive, member 2 an archive of material motions, member 3
//   an archive of the second set (set B).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_objgrid.h"

// A block model of the sample: its name in the text grids, the cells it
// covers to the right and down from its origin, its colour and its kind.
struct DkBlockModel {
    std::string name;
    int cellsW = 1;
    int cellsH = 1;
    uint8_t r = 0, g = 0, b = 0;
    bool distortion = false;
    bool motions = false;  // a node motion and a material motion
};

// The sample's block models in model order: 0 none, then one drawn from each
// collision tile's shape under the tile's name (1-6), then "big" (2 x 2
// cells), "glass" (a distortion block) and "bob" (with motions).
std::vector<DkBlockModel> dkSampleBlockModels();

// A drawn map and its reference bytes from a text grid of block model names
// (the collision grids' syntax). A model wider or higher than a cell is named
// at its origin cell; the cells it covers must be "." and get reference
// bytes. Empty (with a message) on an unknown name or a covered cell in use.
struct DkDrawnMap {
    DkBlockMap map;
    DkBytes refs;  // header and one byte a cell
};
DkDrawnMap dkParseDrawnMap(const std::string& grid, const std::vector<DkBlockModel>& models);

// The archives of the block models: "_M", "_T", "_M_M", "_M_V".
DkBytes dkWriteBlockModelArchive(const std::vector<DkBlockModel>& models);
DkBytes dkWriteBlockTextureArchive(const std::vector<DkBlockModel>& models);
DkBytes dkWriteBlockMotionArchive(const std::vector<DkBlockModel>& models, bool material);

// An act's map archive: the drawn front and back maps (members 0-3), the
// collision layers (4, 5), the object grids (6-8, dk_objgrid.h) and the
// drawn layers (9 + 2j, 10 + 2j). The collision width and height must be
// multiples of 4 blocks (one grid block is 4 x 4 map blocks); empty (with a
// message) otherwise or when an object lies outside the map.
DkBytes dkWriteActMapArchive(const DkBlockMap& layer0, const DkBlockMap& layer1,
                             const DkDrawnMap& front, const DkDrawnMap& back,
                             const std::vector<DkDrawnMap>& layers,
                             const DkMapObjects& objects = {});

// The sample act's map archive ("G_ZONE1/MAP/ZONE11_MAP.KYB", written from
// the act file zone11.act).
DkBytes dkSampleActMapArchive();
// The sample act's map and "_ATTR" archives written under root (false, with
// a message, when one is not written).
bool dkWriteSampleAct(const std::string& root);
// A grid of `widthBlocks` x 8 blocks (the test worlds' plain floor): the
// floor (rows 6 and 7, y 384 px) over the whole width, walls of full blocks
// in rows 0-5 at the given columns.
std::string dkFlatActGrid(int widthBlocks, const std::vector<int>& wallColumns = {});

// The far background of the first zone (zone kind 0): set A of nine models,
// their textures, three material motions and set B of one model.
DkBytes dkSampleFarArchive();
constexpr int DK_SAMPLE_FAR_SET_A = 9;
// The far background of a zone kind (0 first zone, 1 second, 2 water zone,
// 4 final zone, 5 special stages) with the models, motions and textures its
// far objects take: kind 1 five models, node motions in member 1 and
// textures in member 3; kinds 2 and 4 one and four models, textures in
// member 1; kinds 0 and 5 the first zone's. And the far archive of a stage
// path ("G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB" and the like), else none.
DkBytes dkFarArchive(int zoneKind);
std::optional<DkBytes> dkFarFile(const std::string& path);

// The sample's block and far model files, with the option word B each is
// built with, for the shader requests of the sample data.
struct DkMapModelFile {
    DkBytes file;
    uint32_t optionB;
};
std::vector<DkMapModelFile> dkSampleMapModelFiles();

// Pieces the other sample writers share: a flat two-faced panel model (width
// x height units, centred in x, standing on y 0) showing the image of that
// name, the node motion that bobs node 0, and a material motion of material
// 0's red.
DkBytes dkPanelModelFile(const std::string& image, float width, float height);
DkBytes dkSampleBobMotion();
DkMotion dkSampleBob();  // the bob as a motion record, for files of several motions
DkBytes dkSampleColourMotion(float low, float frames);
