// datakit: the special-stage sample act on the sample map (floor top y 384,
// the pit at x 640-767, the wall at x 1408-1471) with a maze of the special
// stages' blocks, items, arrows, a ring gate, the emerald and the goal.
#include "tools/datakit/dk_sstage_gmk.h"

#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

// Supplies the sample act of one stage as text records, and answers lookups for that stage's map
// files. The records form one raw string with a record per line and '#' before a remark, so
// objects are added or moved by editing the text alone. dkSsStageFile hands that string to the map
// archive writer; its other files come from the shared sample blocks and far background.
std::string dkSsSampleActObjects() {
    return R"(# the start position, made when the act starts
event 64 368 80 0x8000
# rings enough for the first gate (35)
rings 96 360 12 0 20
rings 96 330 12 0 20
# a maze of squares over the floor with a running light (flash 1-8)
event 200 200 192 0x0 1 0 0 0
event 224 200 192 0x1 2 0 0 0
event 248 200 192 0x2 3 0 0 0
event 272 200 192 0x3 4 0 0 0
event 296 200 192 0x0 5 0 0 0
event 320 200 192 0x1 6 0 0 0
event 344 200 192 0x2 7 0 0 0
event 368 200 192 0x3 8 0 0 0
event 176 224 192 0x0 0 0 0 0
event 176 248 192 0x0 0 0 0 0
event 392 224 192 0x1 0 0 0 0
event 392 248 192 0x1 0 0 0 0
# oblongs, level and upright
event 460 200 292 0x0
event 520 224 292 0x1
# an endurance block of each count (4, 3, 2, 1 touches)
event 580 300 196 0x0
event 604 300 196 0x1
event 628 300 196 0x2
event 652 300 196 0x3
# a turning circle; a faint circle group 2 and its trigger before it
event 700 300 193 0x0
event 800 300 194 0x2
event 824 300 194 0x2
event 760 340 195 0x2 -16 -16 32 32
# time items of the three variants
event 880 340 199 0x0
event 910 340 199 0x1
event 940 340 199 0x2
# arrows of three groups pointing right, up and left
event 1000 250 291 0x0 0 0 0 0
event 1030 250 291 0x0 1 0 64 0
event 1060 250 291 0x0 2 0 128 0
# a ring gate of 35 rings with its labels, and a bobbin
event 1120 340 200 0x0 0 0 0 0
event 1180 300 168 0x0 0 0 0 0
# the emerald and the goal
event 1280 340 198 0x0
event 1360 360 197 0x0
)";
}

// Compares whole paths and builds the archive anew on each call. An unknown path gives nullopt
// instead of an empty archive, which lets a caller tell "not mine" from a file with no members.
std::optional<DkBytes> dkSsStageFile(const std::string& path) {
    if (path == "G_SS/MAP/SS1_MAP.KYB")
        return dkSampleActMapArchiveWith(dkSsSampleActObjects());
    if (path == "G_SS/MAP/SS_ATTR.KYB")
        return dkSampleActAttrArchive();
    // Models here and textures below both start from dkSampleBlockModels(), so the two archives
    // describe the same blocks. Feeding only one of them another list would break that match.
    if (path == "G_SS/MAP/SS_M.KYB")
        return dkWriteBlockModelArchive(dkSampleBlockModels());
    if (path == "G_SS/MAP/SS_T.KYB")
        return dkWriteBlockTextureArchive(dkSampleBlockModels());
    if (path == "G_SS/MAPFAR/SS01_MAPFAR.KYB")
        return dkSampleFarArchive();
    return std::nullopt;
}
