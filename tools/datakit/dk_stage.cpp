// The stage writer: every file of a stage's load lists, from the loader's
// own tables.
#include "tools/datakit/dk_stage.h"
#include "tools/datakit/dk_staff.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_asset.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss1.h"
#include "tools/datakit/dk_boss2.h"
#include "tools/datakit/dk_boss4.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_cockpit.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_deco.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_enemy.h"
#include "tools/datakit/dk_gear.h"
#include "tools/datakit/dk_gimmick.h"
#include "tools/datakit/dk_kya.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_pause.h"
#include "tools/datakit/dk_player.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Produces sample files for everything a stage loads, driven by the loader's own asset tables.
// Records are gathered for the stage and reduced to distinct relative paths, then dkStageFile
// makes the bytes for each path and dkWriteStageFiles stores them under the root. dkStageFile
// tries its sources in a fixed order and the first match wins; a path that none claims gets an
// empty archive. Effect archives take their member numbers from the game's effect tables, so they
// follow changes made there.
constexpr int kStageFinal = 16;
constexpr const char* kRingModels = "G_COM/RING/RING_MDL.KYB";
constexpr const char* kRingTextures = "G_COM/RING/RING_TEX.KYB";
constexpr const char* kCockpit = "G_COM/CPIT/CPIT_MAIN.KYB";
constexpr const char* kLanguages[] = {"JP", "US", "FR", "IT", "GE", "SP"};

DkTexEntry textureEntry(const std::string& name) {
    DkTexEntry entry;
    entry.name = name;
    entry.minCode = 1;
    entry.magCode = 1;
    return entry;
}

// A texture archive: its TXB bundle first, then the image it names.
DkBytes textureArchive(const std::string& stem) {
    // One string names both the bundle's entry and the image member, which keeps the reference and
    // its target equal. quadModel builds the same name from its stem, so a change to this pattern
    // must be made there too.
    const std::string image = stem + ".GBX";
    return dkWriteKyb({{stem + ".TXB", dkWriteTxb({textureEntry(image)})},
                       {image, dkWriteSolidGbix(0xFF, 0xD0, 0x40)}});
}

// The common set's shared texture archive: the particles' image, then the
// player trails' white ribbon as the last texture of its list.
DkBytes sharedWithTrail(const std::string& stem) {
    const std::string image = stem + ".GBX";
    const std::string trail = stem + "_TRAIL.GBX";
    return dkWriteKyb({{stem + ".TXB", dkWriteTxb({textureEntry(image), textureEntry(trail)})},
                       {image, dkWriteSolidGbix(0xFF, 0xD0, 0x40)},
                       {trail, dkWriteSolidGbix(0xFF, 0xFF, 0xFF)}});
}

// A model file of one textured quad naming the image of textureArchive(stem).
DkBytes quadModel(const std::string& stem) {
    return dkWriteModelFile(dkQuadModel(), {textureEntry(stem + ".GBX")});
}

// A short burst of billboards that ends, so every effect made from it dies.
DkBytes shortEffect() {
    DkKyeEmitter e;
    e.life = 10.0f;
    e.speedMin = 10.0f;
    e.maximum = 8.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    p.life = 20.0f;
    p.halfWidth[0] = p.halfHeight[0] = 2.0f;
    p.halfWidth[1] = p.halfHeight[1] = 1.0f;
    p.color[1] = {255, 255, 255, 0};
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    particle.flags = 0x1;
    // The child is copied into the emitter here, so its id and flags have to be set before this
    // line.
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

// What a numbered member of an effect archive is filled with. effectArchive uses Effect for a
// number its map does not name, and a new kind needs a case in the switch there.
enum class Member { Effect, TextureArchive, TrailTextures, Model };

// An effect archive: effect data in every member not named otherwise; a
// model names the image of its texture member (its own stem without one).
DkBytes effectArchive(const std::map<int32_t, Member>& kinds, int32_t count,
                      const std::map<int32_t, int32_t>& modelTextures = {}) {
    // Raises the count to take in the highest member named. A count of 10 with a kind given for
    // member 12 yields 13 members, 0 to 12.
    for (const auto& [index, kind] : kinds)
        count = std::max(count, index + 1);
    const DkBytes effect = shortEffect();
    std::vector<DkArcMember> members;
    for (int32_t i = 0; i < count; ++i) {
        // A number without a kind is still written, as effect data. Skipping it would move the
        // members after it to lower positions than the tables give.
        const auto found = kinds.find(i);
        const Member kind = found != kinds.end() ? found->second : Member::Effect;
        const std::string stem = "EFF_" + std::to_string(i);
        switch (kind) {
            case Member::Effect: members.push_back({stem + ".KYE", effect}); break;
            case Member::TextureArchive:
                members.push_back({stem + ".KYB", textureArchive(stem)});
                break;
            case Member::TrailTextures:
                members.push_back({stem + ".KYB", sharedWithTrail(stem)});
                break;
            case Member::Model: {
                const auto texture = modelTextures.find(i);
                // The model must name the image that its texture member holds. If model 5 uses
                // texture member 6, it names "EFF_6.GBX", the very image textureArchive("EFF_6")
                // writes.
                const std::string image = texture != modelTextures.end()
                                              ? "EFF_" + std::to_string(texture->second)
                                              : stem;
                members.push_back({stem + ".ZNO", quadModel(image)});
                break;
            }
        }
    }
    return dkWriteKyb(members);
}

// A set with models: its rows' effect data, the shared texture archive after
// them, the particle models and their texture archives.
DkBytes setArchive(const GM_EFF_SET_DESC& set) {
    // Recognised by address, not by content, so the set has to be passed as a reference to the
    // table itself. A copy of the common set would get the plain texture archive without the
    // trail.
    const bool common = &set == &gmEffCommonSet;
    // Rows fill members 0 to rowCount - 1, which puts the shared textures at rowCount. Naming that
    // member here also makes effectArchive extend the count past the rows.
    std::map<int32_t, Member> kinds = {
        {set.rowCount, common ? Member::TrailTextures : Member::TextureArchive}};
    std::map<int32_t, int32_t> modelTextures;
    for (int32_t k = 0; k < set.modelCount; ++k) {
        kinds[set.models[k].modelMember] = Member::Model;
        kinds[set.models[k].textureMember] = Member::TextureArchive;
        modelTextures[set.models[k].modelMember] = set.models[k].textureMember;
    }
    return effectArchive(kinds, set.rowCount, modelTextures);
}

// An enemy effect archive: the data and texture members its rows name.
DkBytes enemyArchive(int32_t slot) {
    std::map<int32_t, Member> kinds;
    for (const GM_EFF_ENEMY_ROW& row : gmEffEnemyTable) {
        if (row.archiveSlot != slot)
            continue;
        // emplace leaves an existing entry alone while the assignment below overwrites it. A
        // member named as both data and texture therefore ends as a texture archive, in whatever
        // order the rows come.
        kinds.emplace(row.row.dataIndex, Member::Effect);
        kinds[row.textureMember] = Member::TextureArchive;
    }
    // The count starts at 0, so the highest member named alone sets the size. A slot that no row
    // uses gives an archive without members.
    return effectArchive(kinds, 0);
}

// The record's slot picks the builder. Only zone archives also need the path, since all zones
// share one slot; a slot not tested here is looked up in the enemy table.
DkBytes effectFile(const GM_STAGE_ASSET_REC& record) {
    const std::string path = record.path;
    if (record.slot == GM_EFF_SLOT_COMMON_ARCHIVE)
        return setArchive(gmEffCommonSet);
    if (record.slot == GM_EFF_SLOT_BOSS_ARCHIVE)
        return setArchive(gmEffBossCommonSet);
    if (record.slot == GM_EFF_SLOT_ZONE_ARCHIVE) {
        // G_ZONE1-4, then the final zone's and the special stages'.
        const char* zones[] = {"EFF_ZONE1", "EFF_ZONE2", "EFF_ZONE3",
                               "EFF_ZONE4", "EFF_ZONE5", "EFF_ZONESS"};
        // Names and gmEffZoneSets are read with the same index, so both must keep the same order,
        // and the name list needs at least GM_EFF_ZONE_COUNT entries.
        for (int z = 0; z < GM_EFF_ZONE_COUNT; ++z)
            if (path.find(std::string(zones[z]) + ".KYB") != std::string::npos)
                return setArchive(gmEffZoneSets[z]);
    }
    return enemyArchive(record.slot);
}

// Collects pointers into the loader's tables, not copies of the records.
void addList(std::vector<const GM_STAGE_ASSET_REC*>& out, const GM_STAGE_ASSET_LIST& list) {
    for (int32_t i = 0; i < list.count; ++i)
        out.push_back(&list.records[i]);
}

// Uses the stage as an array index without a check, so callers must have tested its range. Paths
// may occur more than once in the result; dkStageFilePaths removes the repeats.
std::vector<const GM_STAGE_ASSET_REC*> stageRecords(int stage) {
    std::vector<const GM_STAGE_ASSET_REC*> records;
    addList(records, gmStageAssetCommon);
    for (const GM_STAGE_ASSET_LIST& row : gmStageAssetPlayer)
        addList(records, row);
    addList(records, gmStageAssetMap[stage]);
    addList(records, gmStageAssetEffect[stage]);
    addList(records, gmStageAssetEnemy[stage]);
    // The final stage loads the boss-data rows of every boss.
    if (stage == kStageFinal)
        for (uint16_t bossStage : gmBossStageTable)
            addList(records, gmStageAssetEnemy[bossStage]);
    addList(records, gmStageAssetGimmickCommon);
    addList(records, gmStageAssetGimmickPad[stage]);
    addList(records, gmStageAssetGimmickKey[stage]);
    return records;
}

// The data root is where the game reads: a leading '/' names it too.
std::string relative(const char* path) {
    // Drops every leading slash, so "//G_COM/A" becomes "G_COM/A".
    while (*path == '/')
        ++path;
    return path;
}

// Searches the effect lists of all stages, because dkStageFile is given a path and no stage
// number. The path must already be without leading slashes, and when several stages list it, the
// first record found decides the slot.
const GM_STAGE_ASSET_REC* effectRecord(const std::string& path) {
    for (int stage = 0; stage < GM_STAGE_COUNT; ++stage) {
        const GM_STAGE_ASSET_LIST& list = gmStageAssetEffect[stage];
        for (int32_t i = 0; i < list.count; ++i)
            if (relative(list.records[i].path) == path)
                return &list.records[i];
    }
    return nullptr;
}

// The block files every zone shares the sample's blocks for: "_ATTR" (the
// collision tables), "_M", "_T", "_M_M" and "_M_V" (the block models).
std::optional<DkBytes> zoneBlockFile(const std::string& path) {
    // Whole paths are compared, so "_M.KYB" cannot catch "_M_M.KYB" by accident. A further zone
    // needs only its stem in this list.
    for (const char* zone : {"G_ZONE1/MAP/ZONE1", "G_ZONE2/MAP/ZONE2", "G_ZONE3/MAP/ZONE3",
                             "G_ZONE4/MAP/ZONE4", "G_ZONEF/MAP/ZONEF", "G_SS/MAP/SS"}) {
        const std::string stem = zone;
        if (path == stem + "_ATTR.KYB")
            return dkSampleActAttrArchive();
        if (path == stem + "_M.KYB")
            return dkWriteBlockModelArchive(dkSampleBlockModels());
        if (path == stem + "_T.KYB")
            return dkWriteBlockTextureArchive(dkSampleBlockModels());
        // Both motion files come from one writer; the flag is true for "_M_V" and false for
        // "_M_M".
        if (path == stem + "_M_M.KYB" || path == stem + "_M_V.KYB")
            return dkWriteBlockMotionArchive(dkSampleBlockModels(), path == stem + "_M_V.KYB");
    }
    return std::nullopt;
}

}  // namespace

// Keeps the order of first appearance while dropping repeats, which the shared lists can cause. A
// stage out of range gives an empty list, before any table is indexed.
std::vector<std::string> dkStageFilePaths(int stage) {
    std::vector<std::string> paths;
    if (stage < 0 || stage >= GM_STAGE_COUNT)
        return paths;
    for (const GM_STAGE_ASSET_REC* record : stageRecords(stage)) {
        const std::string path = relative(record->path);
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    return paths;
}

// Seven fixed names and two for each of the six languages, 19 paths in all. They are kept apart
// from the stage's records, and dkWriteStageFiles adds them for every stage.
std::vector<std::string> dkPauseFilePaths() {
    std::vector<std::string> paths;
    for (const char* name : {"G_PAUSE.KYA", "G_PAUSE.KYB", "G_PAUSE_L.KYA", "G_PAUSE_P.KYA",
                             "G_PAUSE_P.KYB", "G_PAUSE_P_L.KYA", "G_PAUSE_WIN.KYB"})
        paths.push_back(std::string("G_COM/MENU/") + name);
    for (const char* language : kLanguages) {
        paths.push_back(std::string("G_COM/MENU/G_PAUSE_") + language + ".KYB");
        paths.push_back(std::string("G_COM/MENU/G_PAUSE_P_") + language + ".KYB");
    }
    return paths;
}

// Tries the sources from top to bottom and returns at the first that knows the path, so moving a
// test can change which writer serves a file. The path is expected in the relative form
// dkStageFilePaths returns.
DkBytes dkStageFile(const std::string& path) {
    if (path == kCockpit)
        return dkWriteCockpitArchive();
    if (path == kRingModels)
        return dkWriteKyb({{"RING.ZNO", quadModel("RING")}});
    if (path == kRingTextures)
        return textureArchive("RING");
    // The acts' map archives (from their act files), the zones' block and
    // collision files, the far backgrounds.
    if (std::optional<DkBytes> act = dkActFile(path))
        return *act;
    if (std::optional<DkBytes> blocks = zoneBlockFile(path))
        return *blocks;
    if (std::optional<DkBytes> far = dkFarFile(path))
        return *far;
    if (std::optional<DkBytes> gear = dkGearFile(path))
        return *gear;
    if (DkBytes deco; dkDecoStageFile(path, &deco))
        return deco;
    // This source reports "not mine" by empty bytes, where its neighbours use an optional or a
    // bool.
    if (DkBytes player = dkPlayerFile(path); !player.empty())
        return player;
    if (DkBytes pause; dkPauseFile(path, &pause))
        return pause;
    for (int archive = 0; archive < DK_MENU_ARCHIVES; ++archive)
        if (path == dkMenuArchivePath(archive))
            return dkWriteMenuArchive(archive);
    // Any path in a stage's effect list that is still unclaimed ends here, so the staff, gimmick,
    // enemy, boss and ending sources below never see it.
    if (const GM_STAGE_ASSET_REC* record = effectRecord(path))
        return effectFile(*record);
    if (DkBytes staff; dkStaffStageFile(path, &staff))
        return staff;
    if (std::optional<DkBytes> gimmick = dkGimmickFile(path))
        return *gimmick;
    if (std::optional<DkBytes> enemy = dkEnemyFile(path))
        return *enemy;
    if (std::optional<DkBytes> boss = dkBoss1File(path))
        return *boss;
    if (std::optional<DkBytes> boss = dkBoss2File(path))
        return *boss;
    if (std::optional<DkBytes> boss4 = dkBoss4File(path))
        return *boss4;
    if (std::optional<DkBytes> boss = dkBossFinalFile(path))
        return *boss;
    if (std::optional<DkBytes> ending = dkEndingFile(path))
        return *ending;
    // The length test comes first because size() - 4 would wrap round for a shorter path.
    // Unclaimed ".KYA" files get an empty KYA, and all others an empty KYB archive, so each listed
    // path has a file.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".KYA") == 0)
        return dkWriteKya(DkKya{});
    return dkWriteKyb({});
}

bool dkWriteStageFiles(const std::string& root, int stage) {
    // Tested here as well as in dkStageFilePaths, whose empty list would otherwise let a wrong
    // stage number write only the pause files and report success.
    if (stage < 0 || stage >= GM_STAGE_COUNT) {
        std::fprintf(stderr, "datakit: there is no stage %d\n", stage);
        return false;
    }
    bool ok = true;
    std::vector<std::string> paths = dkStageFilePaths(stage);
    // Added without a search for repeats; a path already in the stage's list would simply be
    // written twice.
    for (const std::string& path : dkPauseFilePaths())
        paths.push_back(path);
    for (const std::string& path : paths)
        ok = dkWriteFile(root + path, dkStageFile(path)) && ok;
    return ok;
}
