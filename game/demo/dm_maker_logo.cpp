// The maker logo's additions to the start-up pattern: its files, the hero's
// model set and the effect textures, the 3D scene and sound set-up, the
// timeline of the two dashes, their trails and effect objects, and what the
// wind-down and flush give back.
#include "game/demo/dm_maker_logo.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/demo/dm_screen.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_loadlist.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_matrix.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_texture.h"

namespace {

constexpr float kViewScale = 0.29972595f;
// The scene is laid out in its own units: positions, the trail's widths and
// depth are in them, and the screen is 480 of them from top to bottom. The
// scale words (4096 x 4096 / 480) take the hero's model units to scene units
// (sizes only); the view words (480) take scene units to camera 0's units,
// whose orthographic projection frames 720 x 0.078125 = 56.25 of them, that
// is 480 scene units.
constexpr FX32 kScaleWord = 34952;
constexpr FX32 kViewWord = 480;
constexpr int kSceneProjection = 1;  // camera 0's orthographic projection
constexpr float kViewFactor = 0.8f;
constexpr FX32 kStartX = 608 << 12;
constexpr FX32 kDashStep = 121 << 12;
constexpr int32_t kPause1 = 11, kPause2 = 26, kCueDelay = 11, kHold = 180;
constexpr int32_t kMotionFirst = 70, kMotionSecond = 9;
// The player's motion archive holds more motions than an object's usual table.
constexpr int kHeroMotionTable = 256;
constexpr int kHeroMatMotionTable = 16;
constexpr uint16_t kTrailGroup = 1;

enum { kHeroModels, kHeroTextures, kHeroMotions, kEffects, kFiles };
constexpr const char* kPaths[kFiles] = {"G_COM/PLY/VEL_MDL.KYB", "G_COM/PLY/VEL_TEX.KYB",
                                        "G_COM/PLY/VEL_MTN.KYB", "G_COM/EFF/EFF_CMN.KYB"};
constexpr int32_t kEffectTextureMember = 111;
// The dashes' effect models, members of the common effect archive, textured
// from the texture member above.
constexpr int32_t kEffectModelMembers[2] = {106, 107};

// Module state: the files, the hero's model set, the effects' texture loader
// and the sound bank, kept across visits with the pattern's built flag.
GM_ACT_ARCHIVE files[kFiles];
int32_t loaded[kFiles];
GM_OBJ_MODEL* heroModels = nullptr;
int32_t heroModelCount = 0;
// The hero's motion archive, lent to its model while the screen runs.
GM_RES_SLOT heroMotions = {};
GM_ACT_TEX effectTex;
DM_SCREEN_LET_GO effectTexLetGo;
GM_OBJ_MODEL effectModels[2];
DM_MAKER_LOGO_STATE st;
DM_LOAD_PAIR pairs[kFiles];

template <int File>
void onLoad(DM_LOAD_ENTRY* entry) {
    KY_FILE_REQUEST* request = entry->request;
    files[File] = GM_ACT_ARCHIVE{kPaths[File], request->buffer, request->fileSize, 0};
    request->buffer = nullptr;
    loaded[File] = 1;
}
constexpr DM_LOAD_PROC kOnLoad[kFiles] = {onLoad<0>, onLoad<1>, onLoad<2>, onLoad<3>};

const char* path() {
    return gsGetRegion() == GS_REGION_JAPAN ? "DEMO/LOGO/D_LOGO_DOVA_JP.KYB"
                                            : "DEMO/LOGO/D_LOGO_DOVA_US_EU.KYB";
}

void start() { gsCurrentPad = -1; }

void addFiles(GS_TASK_HEADER* loadList) {
    for (int i = 0; i < kFiles; ++i) {
        loaded[i] = 0;
        pairs[i] = DM_LOAD_PAIR{kPaths[i], kOnLoad[i]};
    }
    dmLoadListAdd(loadList, pairs, kFiles);
}

int filesPresent() {
    for (int32_t l : loaded)
        if (!l)
            return 0;
    return 1;
}

void build() {
    // The models are built before the object system starts (which sets these
    // words as well). A model's build requests its shader programs for its
    // option words, and the object pass looks them up by its draw words:
    // built without the words, no program matches and the models draw
    // without a vertex transform.
    gmObjSys.modelOptA = GM_OBJ_MODEL_OPT_A;
    gmObjSys.modelOptB = GM_OBJ_MODEL_OPT_B;
    // The hero's archives are used in place, relocated once within their sizes.
    for (int f : {kHeroModels, kHeroTextures}) {
        GM_ACT_ARCHIVE& a = files[f];
        if (a.data != nullptr && !kyArcIsRelocated(a.data))
            kyArcRelocateInBlock(a.data, a.size, a.name);
    }
    void* models = files[kHeroModels].data;
    void* textures = files[kHeroTextures].data;
    heroModelCount = gmStageArchiveCount(models);
    heroModels =
        heroModelCount > 0 ? gmStageQueueModelBuild(models, textures, 0, 0, nullptr) : nullptr;
    if (heroModels == nullptr)
        heroModelCount = 0;
    std::memset(&effectTex, 0, sizeof effectTex);
    effectTexLetGo = {};
    gmActTexLoad(&effectTex, &files[kEffects], kEffectTextureMember);
    // The effect models come from the archive gmActTexLoad prepared; a missing
    // member leaves its record empty, and that dash's effect without a model.
    void* effects = effectTex.member != nullptr ? files[kEffects].data : nullptr;
    for (int i = 0; i < 2; ++i) {
        effectModels[i] = GM_OBJ_MODEL{};
        effectModels[i].request = -1;
        KY_ARC_ENTRY* entry = nullptr;
        if (effects != nullptr &&
            kyArcGetByIndex(effects, kEffectModelMembers[i], &entry) != nullptr)
            objModelSetup(&effectModels[i], kEffectModelMembers[i], effects, effectTex.member, 0,
                          0);
    }
}

bool effectModelUsed(const GM_OBJ_MODEL& m) {
    return (m.flags & (GM_MODEL_LOADING | GM_MODEL_READY)) != 0;
}

int built() {
    for (GM_OBJ_MODEL& m : effectModels)
        if (effectModelUsed(m) && !objModelIsReady(&m))
            return 0;
    return gmStageStepModelBuilds() && gmActTexIsReady(&effectTex) ? 1 : 0;
}

// ---- objects ----

// The hero: the set's first model record with the motion archive as bank 0,
// its nodes lowered by 48 scene units for each unit of its own scale (the
// offset is divided by the scale words that its size is multiplied by);
// without a built set it is an object without a model.
GM_OBJ_WORK* createHero() {
    GM_OBJ_WORK* hero = objCreate(0, 0x2000, 0, sizeof(GM_OBJ_WORK));
    if (hero == nullptr)
        return nullptr;
    hero->category = 1;
    hero->scale = GM_OBJ_VEC{2 << 12, 2 << 12, 2 << 12};
    hero->pos = GM_OBJ_VEC{kStartX, 0, 0};
    hero->drawProc = objDrawStandard;
    if (heroModels != nullptr && objAttachModel(hero, nullptr, &heroModels[0]) != nullptr) {
        const GM_ACT_ARCHIVE& motions = files[kHeroMotions];
        heroMotions = GM_RES_SLOT{motions.data, motions.size, GM_RES_ARCHIVE_OWNED};
        if (heroMotions.data != nullptr)
            objModelLoadMotion(&heroMotions, hero->model, 0, 0, nullptr, 0, nullptr,
                               kHeroMotionTable, kHeroMatMotionTable);
        const float scaleY = static_cast<float>(kScaleWord) / 4096.0f;
        zuMakeTranslateMatrix(&hero->model->matB, 0.0f, -48.0f / scaleY, 0.0f);
        hero->dispFlags |= GM_DISP_MATRIX_B;
    }
    return hero;
}

// The effect object follows the hero (scene units): 20 behind it, 100 lower
// and 100 nearer the eye.
void placeEffect() {
    GM_OBJ_WORK* e = st.effect;
    if (e == nullptr || st.hero == nullptr)
        return;
    const bool mirrored = (st.hero->dispFlags & GM_DISP_MIRROR_X) != 0;
    e->pos.x = st.hero->pos.x + (mirrored ? (20 << 12) : -(20 << 12));
    e->pos.y = st.hero->pos.y + (100 << 12);
    e->pos.z = st.hero->pos.z + (100 << 12);
    e->dispFlags = (e->dispFlags & ~GM_DISP_MIRROR_X) | (st.hero->dispFlags & GM_DISP_MIRROR_X);
    e->scale = GM_OBJ_VEC{static_cast<FX32>((int64_t{st.hero->scale.x} * kScaleWord) >> 12),
                          static_cast<FX32>((int64_t{st.hero->scale.y} * kScaleWord) >> 12),
                          static_cast<FX32>((int64_t{st.hero->scale.z} * kScaleWord) >> 12)};
}

void createEffect() {
    st.effect = objCreate(0, 0x3000, 0, sizeof(GM_OBJ_WORK));
    if (st.effect == nullptr)
        return;
    st.effect->category = 2;
    st.effect->parent = st.hero;
    const GM_OBJ_MODEL& model = effectModels[st.dash == 2 ? 1 : 0];
    if (effectModelUsed(model) && objAttachModel(st.effect, nullptr, &model) != nullptr)
        st.effect->drawProc = objDrawStandard;
    placeEffect();
}

void startTrail() {
    KY_TRAIL_PARAM& p = st.trailParam;
    std::memset(&p, 0, sizeof p);
    const float first[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float second[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(p.color1, first, sizeof p.color1);
    std::memcpy(p.color2, second, sizeof p.color2);
    p.headHalfWidth = p.tailHalfWidth = 88.0f;
    p.source = st.hero != nullptr ? &st.hero->pos : nullptr;
    const ZUS_TEXLIST* list =
        dmLogoModule(DM_LOGO_MAKER) != nullptr
            ? gmActTexList(const_cast<GM_ACT_TEX*>(&dmLogoModule(DM_LOGO_MAKER)->arc.tex))
            : nullptr;
    p.texIndex = list != nullptr && list->count > 0 ? list->count - 1 : -1;
    p.recordTime = 35.0f;
    p.fadeTime = 10.0f;
    p.sourceZ = -65536.0f;
    p.maxPoints = 63;
    p.depthTest = 1;
    st.trail = p.source != nullptr ? kyTrailCreate(&p, kTrailGroup, 1) : nullptr;
}

void dash(int32_t which) {
    st.dash = which;
    if (st.hero == nullptr)
        return;
    if (which == 1) {
        st.hero->pos.x = kStartX;
        st.hero->dispFlags |= GM_DISP_MIRROR_X;
    } else {
        st.hero->pos.x = -kStartX;
        st.hero->dispFlags &= ~GM_DISP_MIRROR_X;
    }
    gsSeqTrace("maker logo: dash %d", which);
    // From the motion's first frame, looping.
    if (st.hero->model != nullptr)
        objChangeMotion(st.hero, which == 1 ? kMotionFirst : kMotionSecond, 1, 0);
    startTrail();
}

// ---- the main task's states ----

void stepDash() {
    if (st.hero == nullptr || st.dash == 0)
        return;
    st.hero->pos.x += st.dash == 1 ? -kDashStep : kDashStep;
}

void state(DM_LOGO_WORK* work) {
    ++st.counter;
    switch (st.state) {
        case DM_MAKER_WAIT_SOUND:
            if (!gsSoundBankIsSeReady(&st.bank))
                break;
            urFadeEnd();
            st.counter = 0;
            dash(1);
            st.flags |= DM_MAKER_LOGO_RUNNING;
            createEffect();
            st.state = DM_MAKER_PAUSE1;
            break;
        case DM_MAKER_PAUSE1:
            if (st.counter < kPause1)
                break;
            if (st.effect != nullptr)
                st.effect->objFlags |= GM_OBJ_KILL;
            st.effect = nullptr;
            st.counter = 0;
            st.state = DM_MAKER_PAUSE2;
            break;
        case DM_MAKER_PAUSE2:
            if (st.counter < kPause2)
                break;
            dash(2);
            createEffect();
            st.counter = 0;
            st.state = DM_MAKER_CUE;
            break;
        case DM_MAKER_CUE:
            if (st.counter < kCueDelay)
                break;
            gsSoundPlaySe(st.se, "Dova_Logo");
            st.counter = 0;
            st.state = DM_MAKER_HOLD;
            break;
        case DM_MAKER_HOLD:
            if (st.counter < kHold)
                break;
            urFadeStart(0, 0, 255, 255, 255, 0, 255, 255, 255, 255, 60.0f);
            st.state = DM_MAKER_WAIT_FADE;
            break;
        case DM_MAKER_WAIT_FADE:
            if (urFadeIsDone())
                dmLogoFinish(work);
            break;
    }
    stepDash();
    placeEffect();
}

// Camera 0's view of the scene: scene units go through the view words'
// scale first. The objects draw in the same view (the object pass pushes
// none of its own), so the trail lies on the hero's path. The trails' eye
// is the camera's position in scene units.
void pushSceneView(const OBJ_CAMERA_WORK* camera) {
    OBJ_CAMERA_WORK scene = *camera;
    const float k = static_cast<float>(kViewWord) / 4096.0f;
    ZUS_MATRIX scale;
    zuMakeScaleMatrix(&scale, k, k, k);
    zuMultiplyMatrix(&scene.view, &camera->view, &scale);
    objPushViewProjection(kSceneProjection, &scene, 0);
    const ZUS_VECTOR eye = {camera->pos.x / k, camera->pos.y / k, camera->pos.z / k};
    kyEffectSetEyePosition(&eye);
}

// The object manager's frame begins with the same view, so the objects
// draw in it whatever ran before them in the frame.
void pushObjectView() {
    if (const OBJ_CAMERA_WORK* camera = objCameraGet(0))
        pushSceneView(camera);
}

void setClearWhite(void*) {
    const uint8_t white[4] = {255, 255, 255, 255};
    kyDrawSetClearColor(white);
}

// "DM_LDOVA_TRI": the trails run and draw in camera 0's view of the scene.
// The white clear goes into every frame's list, not only the set-up frame's:
// set once, a loaded run was seen drawing the screen on the black clear.
void trailMain(GS_TASK_HEADER*) {
    objDrawPushCallback(0, setClearWhite, nullptr, 0);
    kyTrailRunGroup(kTrailGroup);
    if (const OBJ_CAMERA_WORK* camera = objCameraGet(0))
        pushSceneView(camera);
    dmLogoPushWhiteMaterial();
    const DM_LOGO_MODULE* m = dmLogoModule(DM_LOGO_MAKER);
    kyTrailDrawGroup(kTrailGroup, gmActTexList(const_cast<GM_ACT_TEX*>(&m->arc.tex)), 0);
}

void trailRelease(GS_TASK_HEADER* header) {
    if (st.trailTask == header)
        st.trailTask = nullptr;
}

void setUp(DM_LOGO_WORK* work) {
    const float screenW = gsGameStatus.screenW;
    const float screenH = gsGameStatus.screenH;
    objSystemInit(static_cast<int16_t>(screenH * kViewScale),
                  static_cast<int16_t>(screenW * kViewScale), screenH, screenH);
    if (gmObjSys.resTable == nullptr)
        objResTableCreate(10);
    kyTrailInit();
    kyEffObjInit();
    kyEffectInit();
    objEffectServerCreate(5);
    gmObjSys.worldScale = GM_OBJ_VEC{kScaleWord, kScaleWord, kScaleWord};
    for (int i = 3; i < 6; ++i)
        gmObjSys.spareScales[i] = kViewWord;
    for (float& f : gmObjSys.viewFactors)
        f = kViewFactor;
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float d = -0.57735026f;  // (-1, -1, -1) normalised
    const float dir[3] = {d, d, d};
    objSetLight(0, kWhite, 1.0f, dir);
    objCameraCreate(0, ZUS_VECTOR{0.0f, 0.0f, 50.0f}, 0, 0x1800);
    objCameraSetupProjection(0);
    gmObjSys.hookFrameBegin = pushObjectView;
    objDrawPushCallback(0, setClearWhite, nullptr, 0);

    // The object system's set-up records 2D into the game's layer 6, which
    // this scene's plan never runs: the logo parts draw as their own batches.
    kyAnim2DLayerMode = 0;

    std::memset(&st, 0, sizeof st);
    gsSoundReset();
    gsSoundCreateTask(3, 0x7FFF, 0);
    gsSoundBankLoadSe(&st.bank, 0);
    st.se = gsSoundAllocSe();
    st.trailTask = gsTaskCreate("DM_LDOVA_TRI", 0, trailMain, trailRelease, 0, 0, 0x4000, 0);
    st.hero = createHero();
    st.state = DM_MAKER_WAIT_SOUND;
    work->state = state;
}

int partsRun(const DM_LOGO_WORK*) { return (st.flags & DM_MAKER_LOGO_RUNNING) ? 1 : 0; }

void finish(DM_LOGO_WORK*) {
    kyTrailKillGroup(kTrailGroup);
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
        obj->drawProc = nullptr;
    st.dash = 0;
}

void windDown(DM_LOGO_WORK*) {
    objEffectServerKill();
    if (st.se != nullptr) {
        gsSoundStopSe(st.se, 0);
        gsSoundReleaseSe(st.se);
        st.se = nullptr;
    }
    gsSoundStopAll();
    gsSoundKillTask();
    gsSoundReset();
    gsSoundBankRelease(&st.bank);
    st.bank = GS_SOUND_BANK{};
    if (st.trailTask != nullptr)
        gsTaskKill(st.trailTask);
    st.hero = st.effect = nullptr;
    st.trail = nullptr;
}

int canFlush() { return gmObjManagerHeader == nullptr ? 1 : 0; }

void flush() {
    // Recorded lists may still draw the effects with these textures.
    dmScreenLetGoNote(&effectTexLetGo);
    for (GM_OBJ_MODEL& m : effectModels)
        if (effectModelUsed(m))
            objModelStartRelease(&m);
    if (heroModels != nullptr)
        gmStageQueueModelRelease(heroModels, heroModelCount);
    heroModels = nullptr;
    heroModelCount = 0;
    heroMotions = GM_RES_SLOT{};
}

int flushed() {
    if (dmScreenLetGoIsDue(&effectTexLetGo))
        gmActTexRelease(&effectTex);
    if (effectTexLetGo.pending)
        return 0;
    for (GM_OBJ_MODEL& m : effectModels)
        if (effectModelUsed(m) && !objModelRelease(&m))
            return 0;
    return gmStageStepModelReleases() && gmActTexFree(&effectTex) ? 1 : 0;
}

void freeFiles() {
    for (int i = 0; i < kFiles; ++i) {
        if (files[i].data != nullptr)
            kyHeapFree(files[i].data);
        files[i] = GM_ACT_ARCHIVE{};
        loaded[i] = 0;
    }
}

}  // namespace

const DM_LOGO_HOOKS dmMakerLogoHooks = {path,     start, addFiles, filesPresent, build,
                                        built,    setUp, partsRun, finish,       windDown,
                                        canFlush, flush, flushed,  freeFiles};

void dmMakerLogoStart(void*) { dmLogoStart(DM_LOGO_MAKER); }

const DM_MAKER_LOGO_STATE* dmMakerLogoState() { return &st; }

void dmMakerLogoReleaseTexturesNow() { gmActTexReleaseAllNow(&effectTex, 1); }
