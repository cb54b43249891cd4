// Object drawing on the null device: the object transform, the model
// command's payload, the handlers' lights and colour uniforms, the layer
// plan and its per-frame copy of the environment, the effect record's
// release steps and the colour-fade objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_draw_cmd.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_uniform.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tests/morwell/kya_fixture.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_texture.h"

namespace {

::testing::AssertionResult sameMatrix(const ZUS_MATRIX& a, const ZUS_MATRIX& b) {
    // An absolute tolerance, applied element by element. It is tight for the translations: near
    // 100 neighbouring floats are about 7.6e-6 apart, so 1e-5 leaves room for a single rounding
    // step there.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f)
                return ::testing::AssertionFailure() << "differ at [" << r << "][" << c
                                                     << "]: " << a.m[r][c] << " and " << b.m[r][c];
        }
    }
    return ::testing::AssertionSuccess();
}

// loadModel() stores this key in the model, so a test that draws such a model must play the same
// layer to see its commands.
constexpr uint32_t kModelLayer = 0x40;

// The model commands played back, as their handlers would see them.
std::vector<std::pair<int32_t, GM_OBJ_MODEL_CMD>> played;
// The payload is copied by value, so a test can inspect it after the playback. The cast does not
// look at the handler number: a layer that also holds other commands has to be filtered first, as
// the material motion test does with its view command.
void capture(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    played.emplace_back(cmd->handler, *static_cast<const GM_OBJ_MODEL_CMD*>(cmd->data));
}

// What the handler had set up while the mesh drew.
struct DrawSeen {
    // Counts the pre-draw calls since the last reset, so a test can tell one draw from none or
    // two.
    int preDraws = 0;
    // -1 means that no pre-draw call came, which a count of 0 lights could not tell apart.
    int litDuringDraw = -1;
    // Gets one entry per material set-up, in step with uniforms, so index 0 of both belongs to the
    // same call.
    std::vector<uint32_t> flagsB;
    std::vector<std::vector<float>> uniforms;  // user uniforms 0 and 1
};
DrawSeen seen;
// The parallel light count has to be sampled here, in the middle of the draw. Once the handler
// returns, the model's own lights have been replaced by the environment's again.
void notePreDraw(uintptr_t) {
    ++seen.preDraws;
    seen.litDuringDraw = zuGetLightUpload()->litParallel;
}
// Also checks that the model's material word arrives unchanged, so a model using this callback
// must have materialWord set to 0x1234.
int noteMaterial(ZUS_DRAW_CONTEXT* context, uintptr_t word) {
    EXPECT_EQ(word, 0x1234u);
    seen.flagsB.push_back(context->drawFlags2);
    std::vector<float> u;
    // Two uniforms of four floats are laid end to end: indices 0 to 3 are uniform 0 and 4 to 7 are
    // uniform 1, so index 7 is the weight of uniform 1.
    for (int i = 0; i < 2; ++i)
        u.insert(u.end(), zuGetUserUniform(i), zuGetUserUniform(i) + 4);
    seen.uniforms.push_back(u);
    return 0;  // nothing is drawn
}

// The environment copy the end-of-frame callback of the list being drawn carries.
const GM_OBJ_FRAME_ENV* recordedFrameEnv() {
    // Needs a list that has been swapped and acquired, since it looks at the drawing slot. The
    // result points at the copy the command refers to, not at a new one, and is null if the list
    // holds no such callback.
    const KY_DRAW_LIST* list = kyDrawGetList(kyDrawGetDrawingSlot());
    const auto* base = reinterpret_cast<const unsigned char*>(list->commands);
    // The commands start after the list header and the reserved bytes behind it, then follow at a
    // fixed stride. The loop condition asks for room for a whole command, so a list without
    // commands ends the loop at once.
    const size_t first = sizeof(KY_DRAW_LIST_HEADER) + list->commands->reservedSize;
    for (size_t at = first; at + sizeof(KY_DRAW_CMD) <= size_t(list->commandBytes);
         at += sizeof(KY_DRAW_CMD)) {
        const auto* cmd = reinterpret_cast<const KY_DRAW_CMD*>(base + at);
        // The cast alone reads nothing. The payload is looked at after the key has matched,
        // because commands of other layers carry other types.
        const auto* callback = static_cast<const KY_DRAW_CALLBACK*>(cmd->data);
        if (cmd->key == KY_LAYER_CALLBACK && callback->proc == objFrameEndCallback)
            return reinterpret_cast<const GM_OBJ_FRAME_ENV*>(callback->data[0]);
    }
    return nullptr;
}

// Adds to the resource fixture a sample model archive, a load and release pair for models, and a
// way to play one recorded layer through a chosen handler. The usual path of a test is
// loadModel(), draw requests, playLayer(), checks on played or seen, then releaseModel().
class ObjDrawTest : public ObjResTest {
protected:
    void SetUp() override {
        ObjResTest::SetUp();
        // The recorders and the matrix stack are globals that outlive a fixture object, so what an
        // earlier test left in them is dropped here.
        played.clear();
        seen = DrawSeen{};
        kyMatrixReset();
    }
    // A ready model of the sample archive.
    void loadModel(GM_OBJ_MODEL* model) {
        // The archive is set up before the model looks into it. The model's requests are carried
        // out by frame(), so it is ready after that call and not straight after objModelSetup().
        ASSERT_EQ(1, kyArcSetupInBlock(archive_.data(), archive_.size()));
        objModelSetup(model, 0, archive_.data(), archive_.data(), 0, 0);
        frame();
        ASSERT_EQ(1, objModelIsReady(model));
        model->layerKey = kModelLayer;
    }
    // Release takes two steps with a frame between them: the first queues the requests, the frame
    // carries them out, and the second frees what is then no longer in use.
    void releaseModel(GM_OBJ_MODEL* model) {
        objModelStartRelease(model);
        frame();
        objModelRelease(model);
    }
    // Plays the layer of the list recorded last through the handler.
    static void playLayer(uint32_t key, KY_DRAW_HANDLER handler, uint32_t a = 0, uint32_t b = 0) {
        // The handler is installed before anything is played. The swap ends the recording and the
        // acquire makes that list the one being drawn, so whatever is recorded after this call
        // belongs to the next list.
        kyDrawSetAppProcs(handler, objSortedDispatch);
        kyDrawListSwap();
        kyDrawListAcquire();
        kyDrawRunLayer(key, a, b);
    }
    // A member rather than a shared constant: gtest builds a new fixture object for each test, so
    // the set-up in place starts from fresh bytes.
    ExactBlock archive_{dkWriteSampleModelArchive()};
};

}  // namespace

// Runs objModelTransform() over the display flags one at a time, then checks the rotation sign and
// the order in which the model's own matrices apply. Positions and scales are fixed point with
// 4096 as one; angles count 0x10000 to the full turn.
TEST_F(ObjDrawTest, TheObjectTransform) {
    struct Case {
        const char* what;
        uint32_t dispFlags;
        GM_OBJ_VEC pos;
        FX32 globalScale;
        // A function rather than a matrix, so that a case can build its expectation with the
        // library's own calls. The lambdas capture nothing and therefore convert to this pointer.
        ZUS_MATRIX (*expected)();
    };
    const Case cases[] = {
        {"facing right turns by 0x4000 about y",
         0,
         {0, 0, 0},
         4096,
         [] {
             ZUS_MATRIX m;
             return *zuMakeRotateYMatrix(&m, 0x4000);
         }},
        {"facing left turns by 0xC000 about y",
         GM_DISP_MIRROR_X,
         {0, 0, 0},
         4096,
         [] {
             ZUS_MATRIX m;
             return *zuMakeRotateYMatrix(&m, 0xC000);
         }},
        {"half turns about x and y",
         GM_DISP_HALF_TURN_FACING | GM_DISP_MIRROR_X | GM_DISP_MIRROR_Y,
         {0, 0, 0},
         4096,
         [] {
             // A half turn about x negates y and z, and one about y negates x and z. Together z is
             // restored and x and y are negated, which is a half turn about z.
             ZUS_MATRIX m;
             return *zuMakeRotateZMatrix(&m, 0x8000);
         }},
        {"global scale 2048 halves the position and the size",
         GM_DISP_NO_FACING,
         {100 * 4096, 10 * 4096, 0},
         2048,
         [] {
             ZUS_MATRIX m;
             zuMakeScaleMatrix(&m, 0.5f, 0.5f, 0.5f);
             // The global scale is 2048 / 4096 = 0.5, so x is 100 * 0.5 = 50. Without the raw axes
             // flag y also changes sign: 10 becomes -10 * 0.5 = -5.
             const ZUS_VECTOR at = {50.0f, -5.0f, 0.0f};
             zuSetMatrixTranslation(&m, &at);
             return m;
         }},
        {"raw axes keep y",
         GM_DISP_NO_FACING | GM_DISP_RAW_AXES,
         {0, 10 * 4096, 0},
         4096,
         [] {
             ZUS_MATRIX m;
             return *zuMakeTranslateMatrix(&m, 0.0f, 10.0f, 0.0f);
         }},
        {"no global scale",
         GM_DISP_NO_FACING | GM_DISP_NO_GLOBAL_SCALE,
         {100 * 4096, 0, 0},
         2048,
         [] {
             // The case sets the same 2048 as the one above, yet x stays 100 and the size stays 1,
             // because the flag leaves the global scale out of both.
             ZUS_MATRIX m;
             return *zuMakeTranslateMatrix(&m, 100.0f, 0.0f, 0.0f);
         }},
    };
    GM_OBJ_MODEL model{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scales are globals read by the transform, so they are set again for each case. The
        // world scale stays at one to keep it out of the results.
        gmObjSys.globalScale = GM_OBJ_VEC{c.globalScale, c.globalScale, c.globalScale};
        gmObjSys.worldScale = GM_OBJ_VEC{4096, 4096, 4096};
        const GM_OBJ_VEC scale = {4096, 4096, 4096};
        ZUS_MATRIX m;
        objModelTransform(&m, &scale, &model, &c.pos, nullptr, c.dispFlags);
        EXPECT_TRUE(sameMatrix(m, c.expected()));
    }

    // Rotations turn x and z the other way unless the axes are raw; the
    // matrix B turns the model in its own frame before the transform, A
    // places the transformed model.
    gmObjSys.globalScale = GM_OBJ_VEC{4096, 4096, 4096};
    // Without raw axes the quarter turn is expected as 0x10000 - 0x4000 = 0xC000, the same angle
    // the other way; with raw axes it stays 0x4000.
    const GM_OBJ_ANGLE rot = {0, 0, 0x4000};
    ZUS_MATRIX m, expected;
    objModelTransform(&m, nullptr, &model, nullptr, &rot, GM_DISP_NO_FACING);
    EXPECT_TRUE(sameMatrix(m, *zuMakeRotateZMatrix(&expected, 0xC000)));
    objModelTransform(&m, nullptr, &model, nullptr, &rot, GM_DISP_NO_FACING | GM_DISP_RAW_AXES);
    EXPECT_TRUE(sameMatrix(m, *zuMakeRotateZMatrix(&expected, 0x4000)));
    zuMakeTranslateMatrix(&model.matA, 0.0f, 0.0f, 5.0f);
    zuMakeRotateZMatrix(&model.matB, 0x4000);
    const GM_OBJ_VEC pos = {4096, 0, 0};
    objModelTransform(&m, nullptr, &model, &pos, nullptr,
                      GM_DISP_NO_FACING | GM_DISP_MATRIX_A | GM_DISP_MATRIX_B);
    // Traced for the corner (1, 0, 0): B's quarter turn gives (0, 1, 0), the position adds 1 to x
    // for (1, 1, 0), and A adds 5 to z for (1, 1, 5). Turning after the move would give (0, 2, 5)
    // instead.
    const ZUS_VECTOR corner = {1.0f, 0.0f, 0.0f};
    ZUS_VECTOR moved;
    zuTransformPoint(&moved, &m, &corner);
    EXPECT_NEAR(1.0f, moved.x, 1e-6f) << "B turns about the model's origin";
    EXPECT_NEAR(1.0f, moved.y, 1e-6f) << "before the transform moves it";
    EXPECT_NEAR(5.0f, moved.z, 1e-6f) << "and A moves it last";
}

// Gives the model a distinct value in each input the command should carry, records one draw and
// compares the captured payload. A field that was mixed up with its neighbour would show up as the
// wrong number.
TEST_F(ObjDrawTest, AModelCommandCarriesTheModelsDrawInputs) {
    GM_OBJ_MODEL model{};
    loadModel(&model);
    model.drawFlagsA = 0x100;
    model.drawFlagsB = 0x4;
    model.drawOpt = 0x2;
    model.lightMask = 0x5;
    model.colour2[3] = 0.25f;
    model.materialProc = noteMaterial;
    model.materialWord = 0x1234;
    model.preDrawProc = notePreDraw;
    model.drawState.alpha = 0.5f;
    gmObjSys.globalScale = gmObjSys.worldScale = GM_OBJ_VEC{4096, 4096, 4096};
    const GM_OBJ_VEC pos = {8 * 4096, 0, 0};
    // The own-state flag is what makes the command carry a draw state; the alpha set above is then
    // expected in the command's own copy of it.
    uint32_t disp = GM_DISP_NO_FACING | GM_DISP_OWN_DRAW_STATE;
    objDrawModel(nullptr, &model, &pos, nullptr, &disp);
    disp = GM_DISP_HIDDEN;
    objDrawModel(nullptr, &model, &pos, nullptr, &disp);  // hidden: nothing recorded
    playLayer(kModelLayer, capture);
    // Two draws were requested, so a count of one also shows that the hidden one left no command
    // in this layer.
    ASSERT_EQ(1u, played.size());
    const GM_OBJ_MODEL_CMD& cmd = played[0].second;
    EXPECT_EQ(GM_CMD_MODEL_STATIC, played[0].first) << "no motions: the rest pose";
    EXPECT_EQ(model.zuObj, cmd.object);
    EXPECT_EQ(model.texList, cmd.texList);
    EXPECT_EQ(0x100u, cmd.flagsA);
    EXPECT_EQ(0x4u, cmd.flagsB);
    EXPECT_EQ(0x2u, cmd.drawOpt);
    EXPECT_EQ(0x5u, cmd.lightMask);
    EXPECT_EQ(1.0f, cmd.colour[0]);
    EXPECT_EQ(0.25f, cmd.add[3]);
    EXPECT_EQ(1.0f, cmd.depthScale);
    EXPECT_EQ(noteMaterial, cmd.materialProc);
    EXPECT_EQ(notePreDraw, cmd.preDrawProc);
    ASSERT_NE(nullptr, cmd.drawState);
    EXPECT_EQ(0.5f, cmd.stateCopy.alpha);
    ZUS_MATRIX at;
    EXPECT_TRUE(sameMatrix(cmd.matrixCopy, *zuMakeTranslateMatrix(&at, 8.0f, 0.0f, 0.0f)));
    // SetUp() reset the stack, so a depth of 0 means that the draw request popped what it pushed,
    // and the next object starts from the same matrix.
    EXPECT_EQ(0, kyMatrixGetStack()->depth) << "the transform was popped";
    releaseModel(&model);
}

// Plays model commands through the real dispatch and looks at the state in the middle of the draw,
// through the pre-draw and material callbacks, and again after it. What the handler changes for
// one model must not reach the next.
TEST_F(ObjDrawTest, LightMasksAndTheColourAddRule) {
    GM_OBJ_MODEL model{};
    loadModel(&model);
    model.materialProc = noteMaterial;
    model.materialWord = 0x1234;
    model.preDrawProc = notePreDraw;
    model.colour[0] = 0.5f;
    struct Case {
        uint32_t lightMask;
        float addWeight;
        int lit;          // parallel lights while the mesh draws
        uint32_t flagsB;  // as the material set-up sees it
        float uniform1w;  // user uniform 1's weight
    };
    // The mask has one bit per light slot: 0x1 lights one parallel light and 0x3 lights two. The
    // third case changes the add weight alone, so its different flags come from the weight and not
    // from the lights.
    const Case cases[] = {
        {0x1, 0.0f, 1, 0x4, 0.0f},  // the environment's mask: lights untouched
        {0x3, 0.0f, 2, 0x4, 0.0f},  // slots 0 and 1 for this draw only
        {0x1, 0.5f, 1, 0x8, 0.5f},  // an add weight: uniform 1 and 0x4 becomes 0x8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightMask);
        model.lightMask = c.lightMask;
        model.colour2[3] = c.addWeight;
        model.drawFlagsB = 0x4;
        // Uniform 1 and the lights are global state. Clearing both before a case means that the
        // values seen later were put there by this draw.
        zuSetUserUniform(1, 0, 0, 0, 0);
        objLightsRestore();
        seen = DrawSeen{};
        uint32_t disp = 0;
        // The default camera looks at the model from 50 units.
        objPushViewProjection(0, nullptr, kModelLayer);
        objDrawModel(nullptr, &model, nullptr, nullptr, &disp);
        // The view command was recorded in the same layer ahead of the model, so playing the one
        // layer sets the camera first and then draws.
        playLayer(kModelLayer, objDrawDispatch);
        EXPECT_EQ(1, seen.preDraws);
        EXPECT_EQ(c.lit, seen.litDuringDraw);
        ASSERT_FALSE(seen.flagsB.empty());
        // The mask 0xC keeps the two flags the rule exchanges and ignores whatever else the
        // context has set.
        EXPECT_EQ(c.flagsB, seen.flagsB[0] & 0xC);
        EXPECT_EQ(0.5f, seen.uniforms[0][0]) << "user uniform 0 = the colour multiply";
        EXPECT_EQ(c.uniform1w, seen.uniforms[0][7]);
        EXPECT_EQ(1, zuGetLightUpload()->litParallel) << "the lights are restored";
        EXPECT_EQ(nullptr, zuGetMaterialCallback());
    }
    releaseModel(&model);
}

TEST_F(ObjDrawTest, TheLayerPlanPlaysInOrderAndFlushesWhereMarked) {
    // Static so that the lambdas below can append to it without a capture; cleared because a
    // static keeps its content when the test is repeated in one process.
    static std::vector<std::string> calls;
    calls.clear();
    objSetLayerPlan(1, 0x10, 0);
    objSetLayerPlan(2, 0x20, 1);
    objSetLayerPlan(5, 0x50, 0);
    objSetLayerPlan(16, 0x160, 1);
    objSetLayerPlan(17, 0x170, 1);  // no such entry
    gmObjSys.runFlagsA = 0x10000;
    gmObjSys.runFlagsB = 2;
    objPushFrameEnd();
    // The game thread's later changes do not reach this frame's copy.
    objSetLayerPlan(1, -1, 0);
    gmObjSys.env.ambient[0] = 0.1f;
    gmObjSys.env.lightMask = 0x7;
    gmObjSys.runFlagsA = 0;

    kyDrawListSwap();
    kyDrawListAcquire();
    const GM_OBJ_FRAME_ENV* frame = recordedFrameEnv();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0.8f, frame->env.ambient[0]);
    EXPECT_EQ(1u, frame->env.lightMask);
    EXPECT_EQ(0x10000u, frame->runFlagsA);
    objPlayLayerPlan(
        frame,
        [](uint32_t key, uint32_t a, uint32_t b) {
            // The longest possible text, with both hex values at eight digits and b at ten, is 41
            // characters, so 48 holds it with its terminator.
            char text[48];
            std::snprintf(text, sizeof text, "layer 0x%X (0x%X, %u)", key, a, b);
            calls.emplace_back(text);
        },
        [] { calls.emplace_back("flush"); });
    // Entry 0 is not set by this test and plays layer 0 with a flush. The entries left unset
    // between 2 and 16 play nothing. A flush follows the layer it is marked on, and the two
    // numbers are the run flags from before they were changed.
    EXPECT_EQ(calls, (std::vector<std::string>{"layer 0x0 (0x10000, 2)", "flush",
                                               "layer 0x10 (0x10000, 2)", "layer 0x20 (0x10000, 2)",
                                               "flush", "layer 0x50 (0x10000, 2)",
                                               "layer 0x160 (0x10000, 2)", "flush"}));

    // Played for real, it sets this frame's ambient and lights.
    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    // Running the callback layer comes first and running the draw tasks second; the ambient colour
    // and the lights are checked after both.
    kyDrawRunTasks();
    EXPECT_EQ(0.8f, zuGetAmbientLight()[0]);
    EXPECT_EQ(1, zuGetLightUpload()->litParallel);
    // The live environment now holds 0.1, so 0.8 shows that this call does not read it once the
    // plan has finished.
    EXPECT_EQ(0.8f, objDrawGetFrameEnv()->env.ambient[0]) << "outside it, the defaults";
}

// Follows the reference counts of two slots from loading to the last release. Every holder starts
// and then finishes its release, but the memory goes away with the last holder, and only after a
// frame has carried out the request.
TEST_F(ObjDrawTest, AnEffectsTextureListAndMeshReleaseInTwoSteps) {
    // A texture list and a mesh model in slots, as the stage's effect sets make them.
    DkTexEntry entry;
    entry.name = "T.GBX";
    ExactBlock textures(dkWriteKyb({{"T.TXB", dkWriteTxb({entry})},
                                    {"T.GBX", dkWriteGbix(0x7006, 4, 4, 1, DkBytes(64, 0x10))}}));
    ASSERT_EQ(1, kyArcRelocateInBlock(textures.data(), textures.size()));
    GM_RES_SLOT texSlot{};
    void* memory = nullptr;
    // Hands the list's memory back through the pointer, which the test later compares with the
    // effect's texture list to see that the slot's data is shared and not loaded again.
    objResLoadTexList(&texSlot, textures.data(), &memory);
    ExactBlock meshFile(dkWriteModelFile(dkQuadModel(), {}));
    GM_RES_SLOT meshSlot{};
    objResLoadModel(&meshSlot, meshFile.data(), static_cast<uint32_t>(meshFile.size()));
    frame();

    GM_OBJ_WORK obj{};
    GM_OBJ_EFFECT effect{};
    obj.effect = &effect;
    GM_RES_SLOT empty{};
    objEffectSetMeshModel(&obj, &empty);
    EXPECT_EQ(nullptr, effect.mesh) << "an empty slot gives no mesh";
    EXPECT_EQ(nullptr, effect.meshSlot);
    objEffectSetTexListFromSlot(&obj, &texSlot);
    objEffectSetMeshModel(&obj, &meshSlot);
    EXPECT_EQ(memory, effect.texList);
    EXPECT_EQ(meshSlot.data, effect.mesh);
    // One reference was there from loading the slot and the effect added the second, so two
    // releases are needed before the data can go.
    EXPECT_EQ(2, texSlot.refs);
    EXPECT_EQ(2, meshSlot.refs);

    // The first user's release only counts down; the last one's waits for its request.
    GM_OBJ_EFFECT other = effect;
    // The copied record plays the second holder. Its start returns 0 because the count drops from
    // 2 to 1 and nothing is queued, so its finish can succeed without a frame.
    EXPECT_EQ(0, objEffectStartTexRelease(&other));
    EXPECT_EQ(0, objEffectStartMeshRelease(&other));
    EXPECT_EQ(1, objEffectFinishTexRelease(&other));
    EXPECT_EQ(1, texSlot.refs);
    // This is the last reference, so a release is queued and the start returns 1. The finish has
    // to be asked again until it returns 1; here it gives 0 before the frame and 1 after it.
    EXPECT_EQ(1, objEffectStartTexRelease(&effect));
    EXPECT_EQ(1, objEffectStartMeshRelease(&effect));
    EXPECT_EQ(0, objEffectIsReady(&effect));
    EXPECT_EQ(0, objEffectFinishTexRelease(&effect));
    EXPECT_EQ(0, objEffectFinishMeshRelease(&effect));
    frame();
    EXPECT_EQ(1, objEffectFinishTexRelease(&effect));
    EXPECT_EQ(1, objEffectFinishMeshRelease(&effect));
    EXPECT_EQ(nullptr, texSlot.data);
    EXPECT_EQ(nullptr, meshSlot.data);
    EXPECT_EQ(nullptr, effect.texList);
    EXPECT_EQ(nullptr, effect.mesh);
    EXPECT_EQ(0u, effect.flags);
    // Both slots and the effect are already cleared at this point, so a block still held would be
    // memory that no record points to any more.
    EXPECT_EQ(0, heapBlocksHeld());
}

// Draws one effect twice, first with its motion off and then held, and tells the two apart by
// whether the instance has lost its new mark. The recorded commands are checked after that, and
// the teardown runs from instance to pool to data.
TEST_F(ObjDrawTest, AnEffectRecordsItsViewAndMatrixAndStepsUnlessItsMotionIsOff) {
    ExactBlock effects(dkWriteSampleEffects());
    ASSERT_EQ(1, kyArcRelocateInBlock(effects.data(), effects.size()));
    kyEffectInit();
    GM_RES_SLOT slot{};
    GM_OBJ_EFFECT effect{};
    objResLoadEffect(&effect, effects.data(), &slot, 0);
    ASSERT_NE(nullptr, effect.inst);
    EXPECT_EQ(GM_EFFECT_DATA_ARCHIVE, effect.flags);
    // One reference with the 0x8000 bit set beside it; freeing the effect's members at the end has
    // to bring the whole word to 0, bit included.
    EXPECT_EQ(0x8001, slot.refs);
    EXPECT_EQ(1.0f, effect.timeScale);
    GM_OBJ_EFFECT none{};
    objResLoadEffect(&none, archive_.data(), nullptr, 0);  // a model file, no effect data
    EXPECT_EQ(nullptr, none.inst);
    EXPECT_EQ(0u, none.flags);

    effect.layerKey = 0x30;
    effect.camIndex = -1;
    static std::vector<int32_t> handlers;
    handlers.clear();
    uint32_t disp = GM_DISP_NO_MOTION;
    const GM_OBJ_VEC pos = {4096, 0, 0};
    objDrawEffect(nullptr, nullptr, &effect, &pos, &disp);
    // With the motion off the effect is recorded but its step is left out, so the instance still
    // counts as new. Holding, below, does run the step, with no time passing.
    EXPECT_EQ(1, effect.inst->isNew) << "not stepped";
    disp = GM_DISP_HOLD;
    objDrawEffect(nullptr, nullptr, &effect, &pos, &disp);
    EXPECT_EQ(0, effect.inst->isNew) << "held: stepped by no time";
    EXPECT_EQ(1.0f, kyEffectGetTimeScale()) << "the time factor is set back";
    playLayer(0x30, [](KY_DRAW_CMD* cmd, uint32_t, uint32_t) { handlers.push_back(cmd->handler); });
    // Each drawing: the view, the matrix pushed, (the particles,) the matrix popped.
    ASSERT_GE(handlers.size(), 6u);
    EXPECT_EQ(GM_CMD_VIEW_PROJECTION, handlers[0]);
    EXPECT_EQ(GM_CMD_CALL, handlers[1]);
    EXPECT_EQ(GM_CMD_CALL, handlers[2]);
    // The second drawing begins at index 3, so the first one recorded exactly three commands: an
    // effect that has not been stepped has no particles to add between push and pop.
    EXPECT_EQ(GM_CMD_VIEW_PROJECTION, handlers[3]);

    objEffectKillInst(&effect);
    EXPECT_EQ(nullptr, effect.inst);
    // The collect comes between killing the instance and counting the pool; the count of 0 is
    // expected after both.
    kyEffectCollect();
    EXPECT_EQ(0, kyEffectPoolUsed(0));
    objEffectFreeMembers(&effect);
    EXPECT_EQ(0, slot.refs);
    EXPECT_EQ(nullptr, effect.data);
}

namespace {

// An archive of one animation: a still part at (10, 20) lasting 3 frames.
DkBytes spriteArchive() {
    return dkWriteKyb({{"S.KYA", dkWriteKya(kyaOfParts({kyaStill(10, 20, 8, 4, 3)}))}});
}

}  // namespace

// Draws a three-frame looping animation eight times and writes down when the end flag shows.
// Placement, holding, hiding and the balance of the compose stack are checked on the same sprite.
TEST_F(ObjDrawTest, ALoopingSpriteReportsItsEndOnceAndStartsAgain) {
    kyAnim2DInit();
    // The type has to be registered before the archive is relocated, so that the animation file
    // inside is relocated with it.
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    ExactBlock archive(spriteArchive());
    ASSERT_EQ(1, kyArcRelocateInBlock(archive.data(), archive.size()));
    GM_OBJ_WORK obj{};
    obj.scale = GM_OBJ_VEC{4096, 4096, 4096};
    obj.pos = GM_OBJ_VEC{100 * 4096, 50 * 4096, 0};
    GM_OBJ_SPRITE* sprite = objAttachSprite(&obj, nullptr, archive.data(), 0, nullptr, 0, 0);
    ASSERT_NE(nullptr, sprite);
    EXPECT_TRUE(obj.objFlags & GM_OBJ_OWN_SPRITE);
    EXPECT_EQ(1, objSpriteIsReady(sprite));
    ASSERT_NE(nullptr, sprite->anim);
    EXPECT_EQ(-1, sprite->word0);

    obj.dispFlags = GM_DISP_LOOP;
    std::string ends;
    // The flags are set once before the loop, so the drawing itself must clear the end flag again.
    // The end shows at draws 3 and 7: the restart takes a draw of its own, which makes the cycle
    // four draws and not three.
    for (int f = 0; f < 8; ++f) {
        objDrawSpriteAt(&obj, sprite);
        ends += (obj.dispFlags & GM_DISP_MOTION_END) ? 'E' : '.';
    }
    EXPECT_EQ("..E...E.", ends);
    const KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    ASSERT_EQ(8, list->count);
    // The part's own (10, 20) is added to the object's (100, 50), giving (110, 70). Unlike in the
    // model transform, y keeps its sign here.
    EXPECT_EQ(110.0f, list->base[0].part->x) << "placed at the object";
    EXPECT_EQ(70.0f, list->base[0].part->y);

    // Held, the time stays; hidden, nothing is queued.
    const float time = sprite->time;
    obj.dispFlags = GM_DISP_HOLD | GM_DISP_NO_MOTION | GM_DISP_HIDDEN;
    objDrawSpriteAt(&obj, sprite);
    EXPECT_EQ(time, sprite->time);
    EXPECT_EQ(8, list->count);
    EXPECT_EQ(1, kyAnim2DComposeDepth()) << "the compose entry was popped";

    // The queued entries point at parts, so the list is emptied before the animation goes. The
    // object is a local that no manager will destroy, so the sprite attached to it is freed by
    // hand.
    kyAnim2DClearDrawList();
    objSpriteFreeAnim(sprite);
    kyHeapFree(sprite);
    kyAnim2DTerm();
}

// Takes a sprite through its waiting state by hand: load, wait a frame, become ready, draw, then
// release in two steps with a frame between them.
TEST_F(ObjDrawTest, ASpriteWaitingForItsTexturesIsBuiltWhenTheyExist) {
    kyAnim2DInit();
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    ExactBlock archive(spriteArchive());
    ASSERT_EQ(1, kyArcRelocateInBlock(archive.data(), archive.size()));
    DkTexEntry entry;
    entry.name = "T.GBX";
    ExactBlock textures(dkWriteKyb({{"T.TXB", dkWriteTxb({entry})},
                                    {"T.GBX", dkWriteGbix(0x7006, 4, 4, 1, DkBytes(64, 0x10))}}));
    ASSERT_EQ(1, kyArcSetupInBlock(textures.data(), textures.size()));

    GM_OBJ_SPRITE sprite;
    objSpriteSetup(&sprite, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(0, objSpriteIsReady(&sprite)) << "no data";
    objSpriteSetup(&sprite, archive.data(), 0, nullptr, 0, 0);
    // With data and no textures the set-up does not wait. The animation is freed here so that the
    // waiting state can be arranged, with the loader started and the flag set, and the later build
    // can be noticed.
    objSpriteFreeAnim(&sprite);
    kyTxbListInit(&sprite.loader, textures.data());
    kyTxbListLoad(&sprite.loader);
    sprite.flags = GM_SPRITE_WAITING;
    EXPECT_EQ(0, objSpriteIsReady(&sprite));
    EXPECT_EQ(nullptr, sprite.anim);
    frame();
    // Asking is what moves the sprite on: once the textures exist, this call takes over the
    // loader's list, builds the animation and sets the ready flag. Code that waits for a sprite
    // must therefore keep calling it.
    EXPECT_EQ(1, objSpriteIsReady(&sprite));
    EXPECT_EQ(GM_SPRITE_READY, sprite.flags);
    EXPECT_EQ(sprite.loader.list, sprite.texList);
    ASSERT_NE(nullptr, sprite.anim);
    uint32_t disp = 0;
    objDrawSprite(nullptr, nullptr, &sprite, nullptr, &disp);
    EXPECT_EQ(sprite.texList, sprite.anim->part->texList) << "the parts draw with its textures";
    kyAnim2DClearDrawList();

    EXPECT_EQ(1, objSpriteStartRelease(&sprite));
    EXPECT_EQ(0, objSpriteFinishRelease(&sprite));
    frame();
    EXPECT_EQ(1, objSpriteFinishRelease(&sprite));
    EXPECT_EQ(0, objSpriteStartRelease(&sprite)) << "nothing left to release";
    // The texture release leaves the animation alone, so it is freed separately; the heap check
    // below covers both.
    objSpriteFreeAnim(&sprite);
    kyAnim2DTerm();
    EXPECT_EQ(0, heapBlocksHeld());
}

namespace {

std::string drawOrder;
// Names the model by its material word: upper case drawn at once, lower
// case in the sorted pass.
int noteOrder(ZUS_DRAW_CONTEXT* context, uintptr_t word) {
    // The word must be an upper case letter. For 'B' the sorted pass adds 'B' - 'A' + 'a' = 'b',
    // so one string shows both the model and the pass it was drawn in.
    const char c = static_cast<char>(word);
    drawOrder += (context->subobjectMask & 0x4) ? c : static_cast<char>(c - 'A' + 'a');
    return 0;
}

}  // namespace

// Draws four models with transparent parts in four layers, with a flush marked after the second
// and the fourth, and reads the order of both passes from one string.
TEST_F(ObjDrawTest, TransparentPartsDrawAtTheNextFlushOfTheLayerPlan) {
    DkModel quad = dkQuadModel();
    quad.flags = 0x2;  // transparent parts
    ExactBlock archive(dkWriteKyb({{"QUAD.ZNO", dkWriteModelFile(quad, {})}}));
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    GM_OBJ_MODEL model{};
    objModelSetup(&model, 0, archive.data(), nullptr, 0, 0);
    frame();
    ASSERT_EQ(1, objModelIsReady(&model));
    model.materialProc = noteOrder;
    const uint32_t keys[] = {0x40, 0x41, 0x42, 0x43};
    // Takes entry 0 out of the plan, so that the flushes seen are the two marked below.
    objSetLayerPlan(0, -1, 0);
    for (int i = 0; i < 4; ++i) {
        objSetLayerPlan(i + 1, static_cast<int32_t>(keys[i]), i == 1 || i == 3);
        objPushViewProjection(0, nullptr, keys[i]);
        // The copy ends with this turn of the loop, long before playback, so the command must hold
        // the key and the word itself. The copies share the model's resources, which is why the
        // original alone is released.
        GM_OBJ_MODEL copy = model;
        copy.layerKey = keys[i];
        copy.materialWord = static_cast<uintptr_t>('A' + i);
        uint32_t disp = 0;
        objDrawModel(nullptr, &copy, nullptr, nullptr, &disp);
    }
    objPushFrameEnd();
    drawOrder.clear();
    kyDrawListSwap();
    kyDrawListAcquire();
    kyDrawFrameReset();
    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    // Layers 0x40 and 0x41 draw A and B at once and queue their transparent parts; the flush after
    // 0x41 gives b, a. Layers 0x42 and 0x43 then do the same for C, D and d, c. Without the first
    // flush, a and b would come after D.
    kyDrawRunTasks();
    // Equal depths: the later item first.
    EXPECT_EQ("ABbaCDdc", drawOrder);
    releaseModel(&model);
}

namespace {

// The file holds one motion whose length is end - start: 0 to 60 gives 60 frames, and 10 to 10
// gives none.
DkBytes motionFile(float start, float end) {
    DkMotion motion;
    motion.start = start;
    motion.end = end;
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(motion)}});
}

// The upper 16 bits are the bank, so 0x10000 is a motion of bank 1. The numbers have to follow the
// order in which SetUp() loads the files into banks 0, 1 and 2.
constexpr int32_t kWalk = 0x00000;  // 60 frames
constexpr int32_t kRun = 0x10000;   // 30 frames from 100
constexpr int32_t kFlat = 0x20000;  // no length

}  // namespace

// Adds to the drawing fixture a ready model with three motion banks: one starting at 0, one
// starting at 100 and one without length. The model is loaded before its motions, and the teardown
// undoes this in reverse.
class ObjMotionTest : public ObjDrawTest {
protected:
    void SetUp() override {
        ObjDrawTest::SetUp();
        ASSERT_EQ(1, kyArcSetupInBlock(motions_.data(), motions_.size()));
        loadModel(&model);
        const char* names[] = {"WALK.MOT", "RUN.MOT", "FLAT.MOT"};
        for (int bank = 0; bank < 3; ++bank)
            objModelLoadMotion(nullptr, &model, bank, 1, names[bank], 0, motions_.data(), 64, 16);
        ASSERT_NE(nullptr, model.motion);
        // The flat motion is in the last bank, so finding it shows that the loop got through to
        // the end.
        ASSERT_NE(nullptr, kyMotionFind(model.motion, kFlat));
    }
    void TearDown() override {
        // The motions go before the model they were loaded for, and the base class tears down last
        // because the releases still need its frame().
        objModelFreeMotions(&model);
        releaseModel(&model);
        ObjDrawTest::TearDown();
    }
    ExactBlock motions_{dkWriteKyb({{"WALK.MOT", motionFile(0, 60)},
                                    {"RUN.MOT", motionFile(100, 130)},
                                    {"FLAT.MOT", motionFile(10, 10)}})};
    GM_OBJ_MODEL model{};
};

// Steps one motion once per case. curFrame counts from the motion's own beginning, while the
// channel's frame is in the file's numbering, so both are checked.
TEST_F(ObjMotionTest, NodeMotionsLoopOrClampByTheFrameStep) {
    struct Case {
        const char* what;
        int32_t motion;
        uint32_t dispFlags;
        FX32 frameStep;
        float from;
        float to;
        bool ended;
    };
    // A step is frameStep / 4096 frames. With 60 frames, 59.5 + 1 = 60.5 wraps to 0.5 in a loop
    // and is cut to 59 without one. The run has 30 frames, so 29.5 + 1 wraps to 0.5 and its
    // channel stands at 100.5. No length means no wrap and no end, just frame 0.
    const Case cases[] = {
        {"a loop wraps", kWalk, GM_DISP_LOOP, 4096, 59.5f, 0.5f, true},
        {"no loop stops at the last frame", kWalk, 0, 4096, 59.5f, 59.0f, true},
        {"and reports its end every frame", kWalk, 0, 4096, 59.0f, 59.0f, true},
        {"half speed", kWalk, GM_DISP_LOOP, 2048, 10.0f, 10.5f, false},
        {"held", kWalk, GM_DISP_LOOP | GM_DISP_HOLD, 4096, 59.5f, 59.5f, false},
        {"a motion that does not start at 0", kRun, GM_DISP_LOOP, 4096, 29.5f, 0.5f, true},
        {"a motion without length stays at its start", kFlat, GM_DISP_LOOP, 4096, 3.0f, 0.0f,
         false},
        {"also when it does not loop", kFlat, 0, 4096, 3.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gmObjSys.frameStep = c.frameStep;
        objSetChannelMotion(&model, 0, c.motion);
        model.curFrame = c.from;
        const uint32_t bits = objModelStepMotion(&model, c.dispFlags);
        EXPECT_EQ(c.to, model.curFrame);
        EXPECT_EQ(c.ended ? GM_DISP_MOTION_END : 0u, bits);
        EXPECT_EQ(kyMotionGetStartFrame(model.motion, c.motion) + c.to,
                  model.motion->channels[0].frame);
    }
}

// Starts a blend from the walk at frame 12 to the run and follows it over four draws, first in the
// model's fields and then in the commands those draws recorded.
TEST_F(ObjMotionTest, ABlendShowsTheNewMotionAloneAfterFourFrames) {
    objSetChannelMotion(&model, 0, kWalk);
    model.curFrame = 12.0f;
    objBlendModelMotion(&model, kRun);
    EXPECT_EQ(kWalk, model.prevMotion);
    EXPECT_EQ(12.0f, model.prevFrame);
    EXPECT_EQ(kRun, model.curMotion);
    EXPECT_EQ(1.0f, model.blend);
    // The blend is the weight of the previous motion and falls by 0.25 per draw. objDrawModel()
    // steps before it records, so the first draw already shows 0.75 and the new motion at frame 1.
    const float blends[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int f = 0; f < 4; ++f) {
        uint32_t disp = GM_DISP_LOOP;
        objDrawModel(nullptr, &model, nullptr, nullptr, &disp);
        EXPECT_EQ(blends[f], model.blend);
        EXPECT_EQ(f + 1.0f, model.curFrame);
        EXPECT_EQ(12.0f, model.prevFrame) << "the previous motion is held while blending";
    }
    EXPECT_FALSE(model.flags & GM_MODEL_BLENDING);
    playLayer(kModelLayer, capture);
    ASSERT_EQ(4u, played.size());
    // Blended poses while both show, then the new motion alone at its frame.
    EXPECT_EQ(GM_CMD_MODEL_POSE, played[0].first);
    EXPECT_NE(nullptr, played[0].second.pose);
    EXPECT_EQ(GM_CMD_MODEL_POSE, played[2].first);
    EXPECT_EQ(GM_CMD_MODEL_MOTION, played[3].first);
    EXPECT_EQ(kyMotionFind(model.motion, kRun), played[3].second.motion);
    // The command carries the file's numbering: the run starts at 100 and has advanced four
    // frames.
    EXPECT_EQ(104.0f, played[3].second.frame);
}

// A damaged model can give a motion instance without nodes: a blend then
// draws without a pose instead of copying one to nowhere.
TEST_F(ObjMotionTest, AModelWithoutNodesBlendsWithoutAPose) {
    // The count is kept so that it can be put back straight after the draw: the teardown frees the
    // motions from this same instance and should find it as it was loaded.
    const int32_t nodes = model.motion->nodeCount;
    model.motion->nodeCount = 0;
    objSetChannelMotion(&model, 0, kWalk);
    objBlendModelMotion(&model, kRun);
    uint32_t disp = GM_DISP_LOOP;
    objDrawModel(nullptr, &model, nullptr, nullptr, &disp);
    model.motion->nodeCount = nodes;
    playLayer(kModelLayer, capture);
    ASSERT_EQ(1u, played.size());
    EXPECT_EQ(GM_CMD_MODEL_POSE, played[0].first);
    EXPECT_EQ(nullptr, played[0].second.pose);
}

// Steps a material motion by hand, then through a draw, and plays the recorded command twice: once
// to look at the payload and once through the real handler.
TEST_F(ObjMotionTest, AMaterialMotionWrapsAndTheModelDrawsWithItsMaterialCopy) {
    objModelLoadMatMotion(motions_.data(), &model, 0, nullptr, "WALK.MOT", 0, 64, 16);
    ASSERT_NE(nullptr, model.motion->materialCopy);
    objSetModelMatMotion(&model, 0);
    model.matFrame = 59.5f;
    // 59.5 + 1 = 60.5 wraps to 0.5 over 60 frames and reports the end. The next step gives 1.5 and
    // no end, so the bit marks just the step that wrapped.
    EXPECT_EQ(GM_DISP_MAT_MOTION_END, objModelStepMatMotion(&model, GM_DISP_LOOP));
    EXPECT_EQ(0.5f, model.matFrame);
    EXPECT_EQ(0u, objModelStepMatMotion(&model, GM_DISP_LOOP));
    EXPECT_EQ(1.5f, model.matFrame);

    model.materialProc = noteMaterial;
    model.materialWord = 0x1234;
    uint32_t disp = 0;
    objPushViewProjection(0, nullptr, kModelLayer);
    objDrawModel(nullptr, &model, nullptr, nullptr, &disp);
    // The view command shares the layer, and capture() would read its payload as a model command,
    // so it is left out.
    playLayer(kModelLayer, [](KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
        if (cmd->handler != GM_CMD_VIEW_PROJECTION)
            capture(cmd, a, b);
    });
    ASSERT_EQ(1u, played.size());
    EXPECT_EQ(GM_CMD_MODEL_POSE_MATERIAL, played[0].first);
    EXPECT_EQ(kyMotionGetMaterial(model.motion), played[0].second.matMotion);
    // Drawing steps the material motion as well: 1.5 from the steps above plus 1.
    EXPECT_EQ(2.5f, played[0].second.matFrame);
    void* room = played[0].second.matCopy;
    ASSERT_NE(nullptr, room) << "room for the draw thread's copy";

    // Played by the handler, the copy is laid in that room and drawn.
    kyDrawSetAppProcs(objDrawDispatch, objSortedDispatch);
    // Plays the list acquired above a second time, with no new swap, so the room pointer taken
    // from the payload is the one this handler fills.
    kyDrawRunLayer(kModelLayer, 0, 0);
    // The first playback merely copied payloads, so the one material call comes from this one.
    EXPECT_EQ(1u, seen.flagsB.size());
    EXPECT_NE(nullptr, zuGetMaterialCopy(static_cast<ZUS_OBJECT*>(room)));
}

// Covers the fade object's size check, the fields a new fade resets or keeps, drawing while held
// or hidden, and the end of the fade, where elapsed time stops at its length.
TEST_F(ObjDrawTest, AColourFadeStepsWhileShownAndIsDoneAtItsLength) {
    EXPECT_EQ(nullptr, gmCreateFadeObject(sizeof(GM_OBJ_WORK), 9)) << "no room for the fade";

    GM_OBJ_FADE_WORK work{};
    GM_OBJ_WORK* obj = &work.obj;
    work.fade.priority = 0xEFFF;
    work.fade.layer = 9;
    work.fade.elapsed = 7.0f;
    // Fades from opaque black to white with no alpha over 4 frames. The values put in the record
    // before show which fields the call leaves alone, priority and layer, and which it resets, the
    // elapsed time.
    objSetColorFade(obj, 0, 0, 0, 255, 255, 255, 255, 0, 4.0f, 0);
    EXPECT_EQ(0xEFFF, work.fade.priority) << "the record's own priority and layer";
    EXPECT_EQ(9, work.fade.layer);
    EXPECT_EQ(0.0f, work.fade.elapsed);
    EXPECT_EQ(255.0f, work.fade.from[3]);

    // Bytes recorded by one draw of the fade.
    auto recorded = [&] {
        // The list being recorded grows with each command, so the difference tells whether this
        // draw added anything, whatever was in the list before.
        const int before = kyDrawGetList(kyDrawGetRecordingSlot())->commandBytes;
        objFadeDraw(obj);
        return kyDrawGetList(kyDrawGetRecordingSlot())->commandBytes - before;
    };
    obj->dispFlags = GM_DISP_HOLD;
    EXPECT_GT(recorded(), 0) << "a held fade is drawn";
    obj->dispFlags = GM_DISP_NO_MOTION | GM_DISP_HIDDEN;
    EXPECT_EQ(0, recorded()) << "a hidden fade is not";
    EXPECT_EQ(0.0f, work.fade.elapsed) << "and neither advanced";

    obj->dispFlags = 0;
    for (int f = 1; f <= 4; ++f) {
        // Asked before the draw: ahead of the fourth one 3 of the 4 frames have passed, so the
        // fade is not yet done. The fourth draw brings it to its length.
        EXPECT_EQ(0, objFadeIsDone(obj)) << "frame " << f;
        objFadeDraw(obj);
    }
    EXPECT_EQ(1, objFadeIsDone(obj));
    EXPECT_EQ(0.0f, work.fade.cur[3]) << "at the end colour";
    objFadeDraw(obj);
    EXPECT_EQ(4.0f, work.fade.elapsed) << "it stays at its length";

    // Kept: the record is not cleared, so a fade set on it again keeps its flags.
    work.fade.flags |= UR_FADE_HOLD;
    // The fade had finished, so a 0 from objFadeIsDone() afterwards shows that the new one starts
    // its time again although the flag set above survives.
    objSetColorFade(obj, 255, 0, 0, 255, 0, 0, 0, 255, 2.0f, 1);
    EXPECT_TRUE(work.fade.flags & UR_FADE_HOLD);
    EXPECT_EQ(0, objFadeIsDone(obj));
}
