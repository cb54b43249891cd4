// The world map behind the stage select: a fixed camera over a map of 39
// models, two ambient particle effects, a zone cursor and a list overlay of
// 2D parts, and two scripted announcements (the final stage, the special
// stages) with a white flash, a cue and a sparkle effect. The stage select
// holds one dmWorldMap in its work and drives it through the flag bits and
// the calls below; it flushes the map and waits for IsFlushed before it
// destroys it.
//
// Drawing: Draw records two draw-thread callbacks (the camera passes with
// the glow filter behind the list overlay, and the late pass of the shade
// quad, the sparkle and the flash). Everything those read that the game
// thread changes is copied into their payload (DM_WORLDMAP_FRAME).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/demo/dm_scn.h"

struct KY_FILE_REQUEST;
struct ZUS_TEXLIST;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

// ---- flags ----
constexpr uint32_t DM_WORLDMAP_LOADED = 0x1;      // load started (resources held)
constexpr uint32_t DM_WORLDMAP_BUILT = 0x2;       // built
constexpr uint32_t DM_WORLDMAP_CURSOR = 0x4;      // cursor active: the stage select is in map mode
constexpr uint32_t DM_WORLDMAP_FINAL_OPEN = 0x8;  // final stage open and already announced
constexpr uint32_t DM_WORLDMAP_SPECIAL_OPEN = 0x10;  // special stages open and already announced
constexpr uint32_t DM_WORLDMAP_ZONE_CHOSEN = 0x20;   // a zone was chosen
constexpr uint32_t DM_WORLDMAP_PLAY_FINAL = 0x40;    // play the final-stage announcement
constexpr uint32_t DM_WORLDMAP_PLAY_SPECIAL = 0x80;  // play the special-stage announcement

// ---- tables (dm_worldmap_table.cpp) ----

constexpr const char* DM_WORLDMAP_PATH = "DEMO/WORLDMAP/WORLDMAP.KYB";
constexpr int DM_WORLDMAP_ENTRIES = 98;  // entry 0 the archive, the others members
constexpr int DM_WORLDMAP_MEMBERS = 97;
constexpr int DM_WORLDMAP_MODELS = 39;
constexpr int DM_WORLDMAP_ZONES = 6;      // 0-3 the zones, 4 the final stage, 5 the special stages
constexpr uint8_t DM_WORLDMAP_NONE = 99;  // any entry of 98 or more is none
constexpr int DM_WORLDMAP_NO_ZONE = 7;

// Entries of the effects and the glow's shaders.
constexpr uint8_t DM_WORLDMAP_EFFECT_TEXTURES = 91;
constexpr uint8_t DM_WORLDMAP_SPARKLE_SPECIAL = 92;
constexpr uint8_t DM_WORLDMAP_SPARKLE_FINAL = 93;
constexpr uint8_t DM_WORLDMAP_GLOW_VS = 96;
constexpr uint8_t DM_WORLDMAP_GLOW_PS = 97;

// Layer keys the map's passes run.
constexpr uint32_t DM_WORLDMAP_LAYER_CURSOR = 0x10001001;
constexpr uint32_t DM_WORLDMAP_LAYER_OVERLAY = 0x10001002;
constexpr uint32_t DM_WORLDMAP_LAYER_AMBIENT1 = 0x10001003;
constexpr uint32_t DM_WORLDMAP_LAYER_AMBIENT0 = 0x10001004;
constexpr uint32_t DM_WORLDMAP_LAYER_SPARKLE = 0x10001005;

struct DM_WORLDMAP_MODEL_ROW {
    uint8_t model;  // entries
    uint8_t texture;
    uint8_t motion;
    uint8_t material;
    uint32_t flagsA;  // the draw flag words
    uint32_t flagsB;
    uint8_t runs;   // 0: paused
    uint8_t shown;  // 0: hidden
    uint8_t loops;  // 0: holds at its end
};

struct DM_WORLDMAP_EFFECT_ROW {
    uint8_t data;  // entries
    uint8_t texture;
    uint32_t key;
    float scale;
    float position[3];
    uint8_t runs;
    uint8_t shown;
};

// Archive member of each entry (entry 0, the archive itself: -1).
extern const int8_t dmWorldMapEntryMember[DM_WORLDMAP_ENTRIES];
extern const DM_WORLDMAP_MODEL_ROW dmWorldMapModelTable[DM_WORLDMAP_MODELS];
extern const DM_WORLDMAP_EFFECT_ROW dmWorldMapEffectTable[2];
// The cursor's zone positions on the 1280 x 720 canvas; it is placed at the
// position minus dmWorldMapCursorShift.
extern const float dmWorldMapCursorPosition[DM_WORLDMAP_ZONES][2];
extern const float dmWorldMapCursorShift[2];
// The sparkle's positions: final stage, special stages.
extern const float dmWorldMapSparklePosition[2][3];
// The models shown once a zone's pair has finished (-1 ends a row).
extern const int8_t dmWorldMapZoneExtras[DM_WORLDMAP_ZONES][3];
// 2D parts of the cursor (opening, then the burst of children 1-3) and the overlay.
extern const int32_t dmWorldMapCursorParts[4];
extern const int32_t dmWorldMapBurstParts[3];
extern const int32_t dmWorldMapOverlayParts[9];

// The two ambient countdowns, kept from one visit of the screen to the next.
extern int32_t dmWorldMapAmbientCountdown[2];

// What the draw-thread callbacks read, copied when the map is drawn.
struct DM_WORLDMAP_FRAME {
    class dmWorldMap* map;
    uint32_t flags;
    float strength;
    uint8_t glowBuilt;
    uint8_t cameraValid;  // model 0 is built: eye and target from its nodes
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    float eye[3];
    float target[3];
    DM_SCN_MODEL_DRAW models[DM_WORLDMAP_MODELS];
    DM_SCN_QUAD_DRAW shade;
    DM_SCN_QUAD_DRAW flash;
};

class dmWorldMap : public dmScnComponent {
public:
    dmWorldMap();
    ~dmWorldMap() override;
    dmWorldMap(const dmWorldMap&) = delete;
    dmWorldMap& operator=(const dmWorldMap&) = delete;

    // Requests the archive; keeps bits 3 and 4 and sets bit 0.
    void Load();
    // The 2D data and texture list of the cursor and the overlay; with both,
    // both groups are built.
    void SetMenuData(const void* anim, ZUS_TEXLIST* texList);
    void Activate();
    void SetCursor(int zone);
    void ShowOverlay();

    void Flush() override;
    // At shutdown, the caller holding the device: the built models' and
    // effects' device objects go at once.
    void ReleaseNow();
    void Update() override;
    void Draw() override;

    // A member's data and size by entry (null for none).
    void* Entry(int entry, size_t* size = nullptr) const;
    // The draw copy of the map as it stands (the draw thread's Draw uses it).
    void GetFrame(DM_WORLDMAP_FRAME* out);
    // Draw thread: the camera passes, the glow and the overlay (callback A),
    // and the late pass (callback B).
    void DrawPasses(const DM_WORLDMAP_FRAME& frame);
    void DrawLate(const DM_WORLDMAP_FRAME& frame);

    // The steps.
    void StepLoadWait();
    void StepModels();
    void StepEffects();
    void StepWaitBuilt();
    void StepIdle();
    void StepWaitOverlay();
    void StepChoose();
    void StepZone();
    void StepLeave();
    void StepSequenceStart();
    void StepSequenceFadeIn();
    void StepSequenceScript();
    void StepSequenceFadeOut();
    void StepReleaseWait();
    // The cursor group's own steps.
    void CursorClosed();
    void CursorOpen();
    void CursorBurst();

    int32_t counter = -1;  // frames in the current step
    int32_t zone = DM_WORLDMAP_NO_ZONE;
    const void* menuAnim = nullptr;
    ZUS_TEXLIST* menuTexList = nullptr;
    KY_FILE_REQUEST* request = nullptr;
    void* entries[DM_WORLDMAP_ENTRIES] = {};
    uint32_t entrySizes[DM_WORLDMAP_ENTRIES] = {};
    dmScnModel models[DM_WORLDMAP_MODELS];
    dmScnEffect ambient[2];
    dmScnGroup4 cursor;
    dmScnGroup9 overlay;
    dmScnEffect sparkle;
    dmScnQuad shade;
    dmScnQuad flash;
    dmScnRenderPass glow;

private:
    template <void (dmWorldMap::*Fn)()>
    void setStep() {
        step.Set<dmWorldMap, Fn>(this);
        counter = -1;
    }
    void loadModelRow(int row);
    void buildCursor();
    void buildOverlay();
    void highlight(int z);
    void hideHighlights();
    void enterZone(int z);
    bool pairFinished(int z) const;
    void showExtras(int z);
    void leaveZone(int z);
    void placeMarkers();
    void countAmbient(int i);
    void reportOnce(int model, int entry);
    void drawGlow(const DM_WORLDMAP_FRAME& frame, float latched);

    int round_ = 0;     // the model round being loaded
    int sequence_ = 0;  // 0 the final stage's, 1 the special stages'
    bool glowRefused_ = false;
    uint64_t reported_ = 0;  // models (bits 0-38) and the sparkles (bits 40, 41) told of
    uint32_t lastDrawSerial_ = 0;
};
