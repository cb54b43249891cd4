// Writes the shader archive: the library's requests made without a device,
// each pending profile compiled from the standard shader's source.
#include "tools/datakit/dk_shader.h"
#include "tools/datakit/dk_deco.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_enemy.h"
#include "tools/datakit/dk_gimmick.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_player.h"
#include "tools/datakit/dk_texture.h"
#include "tools/datakit/dk_worldmap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/flow/gs_app.h"
#include "game/include/gm_obj_sys.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_shader.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

constexpr int kCacheCapacity = 512;  // as the game's cache
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// One stage of a profile, or empty when it does not compile.
DkBytes compileStage(const D3DXMACRO* defines, int stage) {
    UINT length = 0;
    const char* source = zuGetStdShaderSource(stage, &length);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const char* profile = stage == 0 ? zuGetVertexShaderProfile() : zuGetPixelShaderProfile();
    DkBytes out;
    if (SUCCEEDED(D3DXCompileShader(source, length, defines, nullptr, "main", profile, 0, &code,
                                    &errors, nullptr))) {
        const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
        out.assign(bytes, bytes + code->GetBufferSize());
    }
    if (code != nullptr)
        code->Release();
    if (errors != nullptr)
        errors->Release();
    return out;
}

}  // namespace

std::string dkShaderKeyName(const ZUS_SHADER_KEY& key) {
    // The 128 bits as 3 + 25 x 5, from bit 127 down.
    std::string name;
    int top = 127;
    for (int digit = 0; digit < 26; ++digit) {
        const int width = digit == 0 ? 3 : 5;
        uint32_t value = 0;
        for (int bit = top; bit > top - width; --bit)
            value = (value << 1) | ((key.word[bit / 32] >> (bit % 32)) & 1u);
        name += kDigits[value];
        top -= width;
    }
    return name;
}

DkBytes dkWriteShaderArchive(const std::vector<DkShaderModel>& models) {
    ZUS_SHADER_SETTINGS settings;
    gsShaderSettings(&settings);
    std::vector<uint8_t> storage(zuCalcShaderCacheSize(kCacheCapacity));
    zuInitShaderCache(&settings, storage.data(), kCacheCapacity);
    for (const DkShaderModel& m : models) {
        if (zuRequestObjectShaders(m.object, m.flagsA, m.flagsB) < 0) {
            std::fprintf(stderr, "datakit: a model's shader programs cannot be requested\n");
            return {};
        }
    }

    std::vector<DkArcMember> members;
    ZUS_SHADER_PROFILE profile;
    const ZUS_SHADER_OBJECTS none{0, nullptr, nullptr, nullptr, nullptr};
    while (zuGetPendingShaderProfile(&profile) > 0) {
        D3DXMACRO defines[ZU_SHADER_DEFINE_COUNT + 1];
        char text[ZU_SHADER_DEFINE_TEXT_SIZE];
        zuMakeShaderDefines(defines, text, sizeof text, &profile);
        ZUS_SHADER_KEY key;
        zuMakeShaderKey(&key, &profile);
        const std::string name = dkShaderKeyName(key);
        DkBytes vertex = compileStage(defines, 0), pixel = compileStage(defines, 1);
        if (vertex.empty() || pixel.empty()) {
            std::fprintf(stderr, "datakit: the standard shader does not compile for %s\n",
                         name.c_str());
            return {};
        }
        members.emplace_back(name + ".VSH", std::move(vertex));
        members.emplace_back(name + ".PSH", std::move(pixel));
        // Marks the key as served, so the next pending one comes up.
        zuSetShaderProgram(&none, &profile);
    }
    return dkWriteKyb(members);
}

namespace {

// A model file prepared in place as the game loads it, kept for the life of
// the program (the prepared object points into it).
ZUS_OBJECT* prepareInPlace(const DkBytes& file) {
    auto* block = static_cast<uint8_t*>(::operator new(file.size(), std::align_val_t(64)));
    std::memcpy(block, file.data(), file.size());
    ZUS_OBJECT* prepared = nullptr;
    kyModelParse(&prepared, nullptr, block, file.size());
    return prepared;
}

ZUS_OBJECT* sampleQuadObject() {
    static ZUS_OBJECT* object = [] {
        DkTexEntry texture;
        texture.name = "QUAD.GBX";
        texture.minCode = 1;
        texture.magCode = 1;
        return prepareInPlace(dkWriteModelFile(dkQuadModel(), {texture}));
    }();
    return object;
}

}  // namespace

std::vector<DkShaderModel> dkSampleShaderModels() {
    // The quad of the sample model archive, built with no option words, and
    // as the object system builds the stage's quads (the particle models of
    // the effect sets).
    std::vector<DkShaderModel> models;
    if (ZUS_OBJECT* quad = sampleQuadObject()) {
        models.push_back({quad, 0, 0});
        models.push_back({quad, GM_OBJ_MODEL_OPT_A, GM_OBJ_MODEL_OPT_B});
    }
    // The stage's block and far models, as the object system builds them;
    // never destroyed, so the prepared files stay reachable to the end.
    static const auto* map = [] {
        auto* list = new std::vector<DkShaderModel>;
        for (const DkMapModelFile& m : dkSampleMapModelFiles()) {
            if (ZUS_OBJECT* object = prepareInPlace(m.file))
                list->push_back({object, GM_OBJ_MODEL_OPT_A, GM_OBJ_MODEL_OPT_B | m.optionB});
        }
        const auto add = [list](const DkBytes& file, uint32_t optionB) {
            if (ZUS_OBJECT* object = prepareInPlace(file))
                list->push_back({object, GM_OBJ_MODEL_OPT_A, GM_OBJ_MODEL_OPT_B | optionB});
        };
        for (const DkDecoModelFile& m : dkSampleDecoModelFiles())
            add(m.file, m.optionB);
        for (const DkGimmickModelFile& m : dkGimmickShaderModelFiles())
            add(m.file, m.optionB);
        for (const DkBytes& file : dkEnemyShaderModelFiles())
            add(file, DK_ENEMY_OPTION_B);
        for (const DkBytes& file : dkEnemyGlassShaderModelFiles())
            add(file, DK_ENEMY_GLASS_OPTION_B);
        for (const DkBytes& file : dkEndingShaderModelFiles())
            add(file, DK_ENDING_OPTION_B);
        return list;
    }();
    models.insert(models.end(), map->begin(), map->end());
    // The player's models, as the object system builds them.
    static const auto* player = [] {
        auto* list = new std::vector<DkShaderModel>;
        for (const DkBytes& file : dkPlayerModelFiles()) {
            if (ZUS_OBJECT* object = prepareInPlace(file))
                list->push_back({object, GM_OBJ_MODEL_OPT_A, GM_OBJ_MODEL_OPT_B});
        }
        return list;
    }();
    models.insert(models.end(), player->begin(), player->end());
    for (const DkShaderModel& m : dkWorldMapShaderModels())
        models.push_back(m);
    return models;
}
