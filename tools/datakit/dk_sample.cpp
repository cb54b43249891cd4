// `datakit sample DIR`: the configuration and a small but valid data tree.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "game/stage/gm_stage_zone.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_cockpit.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_logo.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_option.h"
#include "tools/datakit/dk_rank.h"
#include "tools/datakit/dk_shader.h"
#include "tools/datakit/dk_staff.h"
#include "tools/datakit/dk_stage.h"
#include "tools/datakit/dk_stgslct.h"
#include "tools/datakit/dk_texture.h"
#include "tools/datakit/dk_title.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

// Every stage's files (the acts' map archives and "_ATTR" tables hold their
// collision), and with them the pause menu's. Most files are shared between
// stages (the common set, the players, a zone's blocks): each is written once.
bool writeEveryStage(const std::string& root) {
    std::set<std::string> written;
    bool ok = true;
    auto write = [&](const std::string& path) {
        if (written.insert(path).second)
            ok = dkWriteFile(root + path, dkStageFile(path)) && ok;
    };
    for (int stage = 0; stage < GM_STAGE_COUNT; ++stage)
        for (const std::string& path : dkStageFilePaths(stage))
            write(path);
    for (const std::string& path : dkPauseFilePaths())
        write(path);
    return ok;
}

}  // namespace

bool dkWriteSample(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "datakit: cannot create %s\n", dir.c_str());
        return false;
    }
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    bool ok = dkWriteFile(root + "main.conf", dkWriteMainConf(DkMainConf{}));
    ok = dkWriteFile(root + "SAMPLE/MODEL.KYB", dkWriteSampleModelArchive()) && ok;
    const DkBytes shaders = dkWriteShaderArchive(dkSampleShaderModels());
    if (shaders.empty() || !dkWriteFile(root + DK_SHADER_ARCHIVE_PATH, shaders)) {
        std::fprintf(stderr, "datakit: the shader archive was not written\n");
        ok = false;
    }
    // The boot: the loading screen's and the title card's archives.
    if (!dkWriteSampleBoot(root)) {
        std::fprintf(stderr, "datakit: the boot archives were not written\n");
        ok = false;
    }
    if (!dkWriteSampleSound(root)) {
        std::fprintf(stderr, "datakit: the sample sound files were not written\n");
        ok = false;
    }
    ok = dkWriteSampleEffectFiles(root) && ok;
    ok = dkWriteSampleCockpit(root) && ok;
    // The front end's common menu archives.
    ok = dkWriteSampleMenus(root) && ok;
    ok = dkWriteSampleOptions(root) && ok;
    // The ranking screen's archives.
    ok = dkWriteSampleRank(root) && ok;
    ok = dkWriteSampleWorldMap(root) && ok;
    // The start-up screens' archives.
    ok = dkWriteSampleLogos(root) && ok;
    ok = dkWriteSampleStaff(root) && ok;
    // The stage select's archives (with the map's cursor and overlay parts).
    ok = dkWriteSampleStgSlct(root) && ok;
    ok = dkWriteSampleTitle(root) && ok;
    ok = writeEveryStage(root) && ok;
    return ok;
}
