// The world map's life: the archive and its member table, the model rounds,
// the effects and the glow, the cursor and the overlay, the zone entry, the
// two announcements and the release. The drawing is in dm_worldmap_draw.cpp.
#include "game/demo/dm_worldmap.h"

#include <cstdio>

#include "game/demo/dm_tween.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "platform/crt/crt.h"

// Kept outside the class, so neither a release nor a new load resets the counts. Starting at zero
// makes the first update draw a fresh wait for both effects.
int32_t dmWorldMapAmbientCountdown[2] = {0, 0};

namespace {

// The rows of each model round.
constexpr int kRoundEnd[4] = {9, 21, 33, DM_WORLDMAP_MODELS};

constexpr int kHighlightFirst = 21;  // highlight of zone z: 21 + 3z; its pair 22 + 3z, 23 + 3z
constexpr int kFinalZone = 4;
constexpr int kSpecialZone = 5;

// The ends of the announcements' scripts (their flash frames are shared).
constexpr int kFlashInStart = 218, kFlashInEnd = 254;
// Frames 255 to 264 belong to neither ramp, so the flash keeps the full alpha it reached at 254.
constexpr int kFlashOutStart = 265, kFlashOutEnd = 325;
// The script step compares its counter with these for equality, so it has to see every frame
// number on the way.
constexpr int kSpecialEnd = 409, kFinalEnd = 460;

// The cast turns a negative zone into a huge number, so one comparison rejects both ends.
bool isZone(int z) { return static_cast<unsigned>(z) < DM_WORLDMAP_ZONES; }

// An alpha byte from a fraction of 255 (outside 0-255 held at the ends).
int alphaOf(float value) {
    // The cast cuts towards zero: half of 255, 127.5, gives 127.
    const int a = static_cast<int>(value);
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}

}  // namespace

dmWorldMap::dmWorldMap() { kyEffectInit(); }

dmWorldMap::~dmWorldMap() {
    // The request is null again once StepLoadWait has taken its buffer, so this concerns only a
    // load that is still under way.
    if (request != nullptr)
        kyFileRelease(request);
    kyEffectReset();
}

void* dmWorldMap::Entry(int entry, size_t* size) const {
    // An index outside the table and an empty slot give the same answer, null with size zero, so
    // loadModelRow and the effect steps can pass table values on unchecked.
    if (entry < 0 || entry >= DM_WORLDMAP_ENTRIES || entries[entry] == nullptr) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    if (size != nullptr)
        *size = entrySizes[entry];
    return entries[entry];
}

// ---- loading ----

void dmWorldMap::Load() {
    if (!IsFlushed()) {
        std::fprintf(stderr, "%s: the world map is loaded while it holds one; refused\n",
                     DM_WORLDMAP_PATH);
        return;
    }
    KY_FILE_REQUEST* r = kyFileRequest(DM_WORLDMAP_PATH, nullptr, 0);
    request = r != KY_FILE_NO_REQUEST ? r : nullptr;  // asked again until a record is free
    reported_ = 0;
    setStep<&dmWorldMap::StepLoadWait>();
    // Only the two open bits outlive a reload, because StepWaitBuilt reads them to restore the
    // markers. A cursor, zone choice or announcement request left from the previous map is
    // dropped.
    flags = (flags & (DM_WORLDMAP_FINAL_OPEN | DM_WORLDMAP_SPECIAL_OPEN)) | DM_WORLDMAP_LOADED;
}

void dmWorldMap::StepLoadWait() {
    if (request == nullptr) {
        KY_FILE_REQUEST* r = kyFileRequest(DM_WORLDMAP_PATH, nullptr, 0);
        request = r != KY_FILE_NO_REQUEST ? r : nullptr;
        return;
    }
    if (request->state != KY_FILE_STATE_COMPLETE)
        return;
    // The map takes the buffer over: it is detached before the request is released, then held in
    // entries[0] until StepReleaseWait frees it.
    void* data = request->buffer;
    const uint32_t size = request->fileSize;
    request->buffer = nullptr;
    kyFileRelease(request);
    request = nullptr;
    entries[0] = data;
    entrySizes[0] = size;
    // A refused archive (named in one line by the archive code) leaves every
    // member none: the map shows nothing.
    if (data == nullptr || kyArcSetupInBlock(data, size, DM_WORLDMAP_PATH) < 0) {
        if (data == nullptr)
            std::fprintf(stderr, "%s: empty; the world map shows nothing\n", DM_WORLDMAP_PATH);
    } else {
        // Slot 0 is the archive block itself, so the members start at 1. They are looked up in
        // that block and are not freed one by one.
        for (int e = 1; e < DM_WORLDMAP_ENTRIES; ++e) {
            KY_ARC_ENTRY* entry = nullptr;
            entries[e] = kyArcGetByIndex(data, dmWorldMapEntryMember[e], &entry);
            entrySizes[e] = entries[e] != nullptr && entry != nullptr ? entry->size : 0;
            // A member of size zero becomes null, so that pointer and size agree and the loaders
            // see it as missing.
            if (entrySizes[e] == 0)
                entries[e] = nullptr;
        }
    }
    round_ = 0;
    setStep<&dmWorldMap::StepModels>();
}

// Bits below DM_WORLDMAP_MODELS stand for model rows, 40 and 41 for the ambient effects, 42 and 43
// for the sparkles of the final and special announcements. Load clears the mask, so a new load
// reports again.
void dmWorldMap::reportOnce(int bit, int entry) {
    if (reported_ & (uint64_t{1} << bit))
        return;
    reported_ |= uint64_t{1} << bit;
    if (bit < DM_WORLDMAP_MODELS)
        std::fprintf(stderr, "%s: model %d (entry %d) is missing or refused; it is not drawn\n",
                     DM_WORLDMAP_PATH, bit, entry);
    else
        std::fprintf(stderr, "%s: effect entry %d is missing or refused; it is not drawn\n",
                     DM_WORLDMAP_PATH, entry);
}

void dmWorldMap::loadModelRow(int row) {
    const DM_WORLDMAP_MODEL_ROW& r = dmWorldMapModelTable[row];
    size_t modelSize = 0, motionSize = 0, materialSize = 0;
    void* file = Entry(r.model, &modelSize);
    void* motion = Entry(r.motion, &motionSize);
    void* material = Entry(r.material, &materialSize);
    dmScnModel& m = models[row];
    if (!m.Load(file, modelSize, Entry(r.texture), motion, motionSize, material, materialSize,
                r.flagsA, r.flagsB)) {
        // It stays flushed and counts as done.
        reportOnce(row, r.model);
        return;
    }
    // The row gives starting states only; the zone and announcement steps later run, pause, show
    // and hide models themselves. They are applied after a successful load, as a refused model
    // returns above.
    if (!r.runs)
        m.Pause();
    if (!r.shown)
        m.Hide();
    if (!r.loops)
        m.flags |= DM_SCN_MODEL_HOLD_END;
}

void dmWorldMap::StepModels() {
    // Each later round waits for the one before it. The loop may look at every model, because rows
    // not loaded yet are still flushed and do not hold it up.
    if (round_ > 0) {
        for (dmScnModel& m : models) {
            if (!m.IsBuilt() && !m.IsFlushed())
                return;
        }
    }
    // A round starts where the last one ended: round 0 loads rows 0 to 8, round 1 rows 9 to 20,
    // round 2 rows 21 to 32, and round 3 the rest.
    const int first = round_ > 0 ? kRoundEnd[round_ - 1] : 0;
    for (int row = first; row < kRoundEnd[round_]; ++row)
        loadModelRow(row);
    // The step changes in the frame that loads the last round, so the wait for those models falls
    // to StepEffects.
    if (++round_ == 4)
        setStep<&dmWorldMap::StepEffects>();
}

void dmWorldMap::StepEffects() {
    for (dmScnModel& m : models) {
        if (!m.IsBuilt() && !m.IsFlushed())
            return;  // a refused model counts as done
    }
    for (int i = 0; i < 2; ++i) {
        const DM_WORLDMAP_EFFECT_ROW& row = dmWorldMapEffectTable[i];
        dmScnEffect& e = ambient[i];
        if (!e.Load(Entry(row.data), Entry(row.texture), nullptr, 0, 0)) {
            reportOnce(40 + i, row.data);
            continue;
        }
        // Recorded under their keys at once: the map's passes play the keys.
        e.drawValue = row.key;
        e.flags |= DM_SCN_EFFECT_NOW;
        e.SetScale(row.scale);
        e.SetPosition(row.position[0], row.position[1], row.position[2]);
        if (!row.runs)
            e.Pause();
        if (!row.shown)
            e.Hide();
    }
    size_t vsSize = 0, psSize = 0;
    const void* vs = Entry(DM_WORLDMAP_GLOW_VS, &vsSize);
    const void* ps = Entry(DM_WORLDMAP_GLOW_PS, &psSize);
    // Without its shaders the map draws straight to the screen.
    glowRefused_ = !glow.Build(vs, vsSize, ps, psSize);
    setStep<&dmWorldMap::StepWaitBuilt>();
}

void dmWorldMap::StepWaitBuilt() {
    for (dmScnEffect& e : ambient) {
        if (!e.IsBuilt() && !e.IsFlushed())
            return;
    }
    // A glow whose build was refused would never report itself built; without this flag the map
    // would wait here forever.
    if (!glowRefused_ && !glow.IsBuilt())
        return;
    // Zones opened earlier start in the state their announcement leaves behind: models 19 and 33
    // running together from frame 0 for the final stage, model 17 shown and running for the
    // special stages.
    if (flags & DM_WORLDMAP_FINAL_OPEN) {
        models[19].SetFrame(0.0f);
        models[33].SetFrame(0.0f);
        models[19].Show();
        models[19].Run();
        models[33].Run();
    }
    if (flags & DM_WORLDMAP_SPECIAL_OPEN) {
        models[17].Show();
        models[17].Run();
    }
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    shade.Build();
    flash.Build();
    for (int i = 0; i < 4; ++i) {
        shade.SetCorner(i, corners[i][0], corners[i][1], 0x00000000u);
        flash.SetCorner(i, corners[i][0], corners[i][1], 0xFFFFFF00u);
    }
    // Alpha zero is needed besides hiding, since StepSequenceStart shows the flash long before its
    // script first sets an alpha.
    shade.SetAlpha(0);
    flash.SetAlpha(0);
    shade.Hide();
    flash.Hide();
    // The menu data may arrive before or after the map is built. If it came first, the groups are
    // built here; otherwise SetMenuData builds them when it is called.
    if (menuAnim != nullptr) {
        buildCursor();
        buildOverlay();
    }
    flags |= DM_WORLDMAP_BUILT;
    setStep<&dmWorldMap::StepIdle>();
}

// ---- the 2D groups ----

void dmWorldMap::SetMenuData(const void* anim, ZUS_TEXLIST* texList) {
    // The pointers are kept, and the cursor's steps use them again at each opening and burst, so
    // the caller must keep the data alive as long as the cursor can run.
    menuAnim = anim;
    menuTexList = texList;
    if (anim == nullptr || texList == nullptr)
        return;
    buildCursor();
    if (cursor.IsBuilt())
        buildOverlay();
}

void dmWorldMap::buildCursor() {
    cursor.Flush();
    cursor.SetParts(menuAnim, menuTexList, dmWorldMapCursorParts);
    for (dmScnAnim2D& c : cursor.child)
        c.flags &= ~DM_SCN_2D_DRAW_TREE;
    // A plain assignment, so open, burst and close requests left from an earlier cursor vanish
    // together with its parts.
    cursor.flags = DM_SCN_HELD;
    cursor.step.Set<dmWorldMap, &dmWorldMap::CursorClosed>(this);
}

void dmWorldMap::buildOverlay() {
    overlay.Flush();
    // Zero means no fade to wait for, so StepWaitOverlay passes at once unless the overlay has
    // been brought in.
    overlay.fade = 0.0f;
    overlay.BuildChildren(0, menuAnim, menuTexList, dmWorldMapOverlayParts, 9, true);
    overlay.flags = DM_SCN_HELD;
}

void dmWorldMap::CursorClosed() {
    // The cursor goes from closed to open, then back to closed either directly or through a burst.
    // Other methods only set request bits in its flags; these three steps act on them and choose
    // the next step.
    if (!(cursor.flags & DM_SCN_CURSOR_OPEN))
        return;
    cursor.BuildChildren(0, menuAnim, menuTexList, dmWorldMapCursorParts, 4, false);
    // The offset is set after the parts are rebuilt, from the target that Activate or SetCursor
    // stored while the cursor was closed.
    cursor.child[0].offset[0] = cursor.target[0];
    cursor.child[0].offset[1] = cursor.target[1];
    cursor.child[0].offset[2] = 0.0f;
    cursor.step.Set<dmWorldMap, &dmWorldMap::CursorOpen>(this);
}

void dmWorldMap::CursorOpen() {
    // The burst is tested first, so with both requests set the burst plays, and the close bit is
    // cleared at its end.
    if (cursor.flags & DM_SCN_CURSOR_BURST) {
        cursor.BuildChildren(1, menuAnim, menuTexList, dmWorldMapBurstParts, 3, false);
        cursor.child[0].Pause();
        cursor.step.Set<dmWorldMap, &dmWorldMap::CursorBurst>(this);
    } else if (cursor.flags & DM_SCN_CURSOR_CLOSE) {
        cursor.HideAll();
        cursor.flags &= ~(DM_SCN_CURSOR_OPEN | DM_SCN_CURSOR_BURST | DM_SCN_CURSOR_CLOSE);
        cursor.step.Set<dmWorldMap, &dmWorldMap::CursorClosed>(this);
    }
}

void dmWorldMap::CursorBurst() {
    for (dmScnAnim2D& c : cursor.child) {
        // Parts that are not built or are hidden do not count, so a missing part cannot keep the
        // burst from ending.
        if (c.IsBuilt() && !(c.flags & DM_SCN_HIDDEN) && !c.IsEnd())
            return;
    }
    cursor.HideAll();
    // StepZone waits for the open and burst bits to drop before the zone can finish, so all
    // requests are cleared here together.
    cursor.flags &= ~(DM_SCN_CURSOR_OPEN | DM_SCN_CURSOR_BURST | DM_SCN_CURSOR_CLOSE);
    cursor.step.Set<dmWorldMap, &dmWorldMap::CursorClosed>(this);
}

// ---- the calls of the stage select ----

void dmWorldMap::Activate() {
    if (!IsBuilt())
        return;
    // With the map's cursor flag off, this call closes the cursor instead of opening it.
    if (!(flags & DM_WORLDMAP_CURSOR)) {
        cursor.flags |= DM_SCN_CURSOR_CLOSE;
        hideHighlights();
        return;
    }
    if (cursor.flags & DM_SCN_CURSOR_OPEN)
        return;
    cursor.flags |= DM_SCN_CURSOR_OPEN;
    // A close request made while the cursor was already closed is still set, as CursorClosed
    // ignores it. Left in place, it would shut the new cursor on its first open step.
    cursor.flags &= ~(DM_SCN_CURSOR_BURST | DM_SCN_CURSOR_CLOSE);
    if (isZone(zone)) {
        cursor.target[0] = dmWorldMapCursorPosition[zone][0] - dmWorldMapCursorShift[0];
        cursor.target[1] = dmWorldMapCursorPosition[zone][1] - dmWorldMapCursorShift[1];
    }
    highlight(zone);
}

void dmWorldMap::SetCursor(int z) {
    // The highlight restarts only when the zone changes, since highlight() rewinds its material
    // motion. The comparison needs the old zone, so the new one is stored afterwards.
    if (IsBuilt()) {
        if (!(flags & DM_WORLDMAP_CURSOR))
            hideHighlights();
        else if (z != zone)
            highlight(z);
    }
    zone = z;
    if (!isZone(z))
        return;  // the cursor stays where it is
    cursor.target[0] = dmWorldMapCursorPosition[z][0] - dmWorldMapCursorShift[0];
    cursor.target[1] = dmWorldMapCursorPosition[z][1] - dmWorldMapCursorShift[1];
    // An open cursor jumps to the new place at once. A closed one only keeps the target, which
    // CursorClosed applies on opening.
    if ((cursor.flags & DM_SCN_CURSOR_OPEN) && cursor.child[0].IsBuilt()) {
        cursor.child[0].offset[0] = cursor.target[0];
        cursor.child[0].offset[1] = cursor.target[1];
    }
}

void dmWorldMap::ShowOverlay() {
    if (IsBuilt() && overlay.IsBuilt())
        overlay.ShowNow();
}

// ---- zones ----

void dmWorldMap::hideHighlights() {
    // Three models belong to each zone: zone 5 has its highlight at 21 + 15 = 36 and its pair at
    // 37 and 38. The highlights are hidden but not paused.
    for (int z = 0; z < DM_WORLDMAP_ZONES; ++z)
        models[kHighlightFirst + 3 * z].Hide();
}

void dmWorldMap::highlight(int z) {
    // Hiding them all first keeps at most one highlight chosen, and an invalid zone ends up with
    // none.
    hideHighlights();
    if (!isZone(z))
        return;
    dmScnModel& m = models[kHighlightFirst + 3 * z];
    m.SetMaterialFrame(0.0f);
    m.Show();
    m.Run();
}

void dmWorldMap::enterZone(int z) {
    if (!isZone(z))
        return;
    // The pair restarts from frame 0 at each entry, because pairFinished later takes the end of
    // its motion as the end of the zone's entry.
    for (int i = 1; i <= 2; ++i) {
        dmScnModel& m = models[kHighlightFirst + 3 * z + i];
        m.SetFrame(0.0f);
        m.Show();
        m.Run();
    }
    // A negative value marks an unused slot. The extras stay hidden until showExtras brings the
    // same list back.
    for (int8_t extra : dmWorldMapZoneExtras[z]) {
        if (extra >= 0)
            models[extra].Hide();
    }
    // Model 19's root position feeds placeMarkers. It and model 33 stay paused until showExtras
    // runs them again, so the two methods must name the same models.
    if (z == kFinalZone) {
        models[19].Pause();
        models[33].Pause();
    }
}

bool dmWorldMap::pairFinished(int z) const {
    // An invalid zone has no pair to wait for; counting it as finished keeps StepZone from
    // stalling.
    if (!isZone(z))
        return true;
    return !models[kHighlightFirst + 3 * z + 1].IsPlaying() &&
           !models[kHighlightFirst + 3 * z + 2].IsPlaying();
}

void dmWorldMap::showExtras(int z) {
    if (!isZone(z))
        return;
    for (int8_t extra : dmWorldMapZoneExtras[z]) {
        if (extra >= 0)
            models[extra].Show();
    }
    if (z == kFinalZone) {
        models[19].Run();
        models[33].Run();
    }
}

void dmWorldMap::leaveZone(int z) {
    if (!isZone(z))
        return;
    for (int i = 1; i <= 2; ++i) {
        models[kHighlightFirst + 3 * z + i].Hide();
        models[kHighlightFirst + 3 * z + i].Pause();
    }
}

// The markers of the final stage (zone 4) and the special stages (zone 5)
// follow the poses of other models: model 34's world matrix moves by model
// 19's root position less the root positions of models 34 and 35, model
// 17's scales about its root position by the root scales of models 37 and
// 38. Each matrix takes both results of its zone in turn, so the second
// holds.
void dmWorldMap::placeMarkers() {
    ZUS_NODE_TRANSFORM a, b;
    if (zone == kFinalZone) {
        // Without model 19's pose there is nothing to follow, so the matrix keeps its last value.
        if (!models[19].GetRootPose(&a))
            return;
        for (int m : {34, 35}) {
            if (models[m].GetRootPose(&b))
                zuMakeTranslateMatrix(&models[34].world, a.translation.x - b.translation.x,
                                      a.translation.y - b.translation.y,
                                      a.translation.z - b.translation.z);
        }
    } else if (zone == kSpecialZone) {
        if (!models[17].GetRootPose(&a))
            return;
        for (int m : {37, 38}) {
            if (!models[m].GetRootPose(&b))
                continue;
            // Into the root's frame, scaled, and back.
            ZUS_MATRIX in, scale, out;
            zuMakeTranslateMatrix(&in, -a.translation.x, -a.translation.y, -a.translation.z);
            zuMakeScaleMatrix(&scale, b.scale.x, b.scale.y, b.scale.z);
            zuMakeTranslateMatrix(&out, a.translation.x, a.translation.y, a.translation.z);
            // For a root at x 10 and a scale of 2, a point at x 13 becomes 3, then 6, then 16: the
            // root itself stays put. Swapping the factors would move it.
            zuMultiplyMatrix(&scale, &scale, &in);
            zuMultiplyMatrix(&models[17].world, &out, &scale);
        }
    }
}

// ---- the steps after the build ----

void dmWorldMap::StepIdle() {
    // The map rests here until the cursor flag is raised. Clearing the fade-in request lets the
    // overlay go before anything can be chosen.
    if (!(flags & DM_WORLDMAP_CURSOR))
        return;
    overlay.flags &= ~DM_SCN_FADE_IN;
    setStep<&dmWorldMap::StepWaitOverlay>();
}

void dmWorldMap::StepWaitOverlay() {
    // An overlay that was not built does not hold the map up; one that was must bring its fade to
    // exactly zero.
    if (overlay.IsBuilt() && overlay.fade != 0.0f)
        return;
    setStep<&dmWorldMap::StepChoose>();
}

void dmWorldMap::StepChoose() {
    // Announcements go ahead of a zone choice. StepSequenceFadeOut returns here, so a choice made
    // in the meantime is still taken up afterwards.
    if (flags & (DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL)) {
        setStep<&dmWorldMap::StepSequenceStart>();
        return;
    }
    if (!(flags & DM_WORLDMAP_ZONE_CHOSEN))
        return;
    if (cursor.IsBuilt())
        cursor.flags |= DM_SCN_CURSOR_BURST;
    hideHighlights();
    enterZone(zone);
    setStep<&dmWorldMap::StepZone>();
    // StepZone runs only from the next update on, so the markers are placed here for the zone's
    // first frame.
    placeMarkers();
}

void dmWorldMap::StepZone() {
    placeMarkers();
    // Two waits in turn: first the cursor has to finish its burst, then the zone's pair its
    // motion.
    if (cursor.IsBuilt() && (cursor.flags & (DM_SCN_CURSOR_OPEN | DM_SCN_CURSOR_BURST)))
        return;
    if (!pairFinished(zone))
        return;
    showExtras(zone);
    // Dropping both bits makes StepIdle wait for a new cursor request; the overlay fades in
    // meanwhile and is sent away when that request comes.
    flags &= ~(DM_WORLDMAP_CURSOR | DM_WORLDMAP_ZONE_CHOSEN);
    overlay.flags |= DM_SCN_FADE_IN;
    setStep<&dmWorldMap::StepLeave>();
}

void dmWorldMap::StepLeave() {
    // The pair goes one step after showExtras has brought the extras back, so there is no frame
    // without either.
    leaveZone(zone);
    setStep<&dmWorldMap::StepIdle>();
}

// ---- the announcements ----

void dmWorldMap::StepSequenceStart() {
    // Update() does not step the sparkle, so each announcement step has to do it, and a new step
    // must as well.
    sparkle.Update();
    // The final stage's is tested first: with both bits only it plays.
    sequence_ = (flags & DM_WORLDMAP_PLAY_FINAL) ? 0 : 1;
    // Only the special announcement dims the map. The fade steps set the shade's alpha in both
    // cases, but for the final one it stays hidden.
    if (sequence_ == 0)
        shade.Hide();
    else
        shade.Show();
    flash.Show();
    const uint8_t data = sequence_ == 0 ? DM_WORLDMAP_SPARKLE_FINAL : DM_WORLDMAP_SPARKLE_SPECIAL;
    if (sparkle.Load(Entry(data), Entry(DM_WORLDMAP_EFFECT_TEXTURES), nullptr, 0, 0)) {
        sparkle.drawValue = DM_WORLDMAP_LAYER_SPARKLE;
        // Loaded hidden and paused, so it cannot appear while it builds; StepSequenceFadeIn places
        // it before showing and running it.
        sparkle.flags |= DM_SCN_EFFECT_NOW | DM_SCN_HIDDEN | DM_SCN_PAUSED;
    } else {
        reportOnce(40 + 2 + sequence_, data);
    }
    setStep<&dmWorldMap::StepSequenceFadeIn>();
}

void dmWorldMap::StepSequenceFadeIn() {
    sparkle.Update();
    // The shade rises to half strength: frame 15 gives 63.75, cut to 63, and frame 30 gives 127.
    // It stays there if the sparkle needs longer to build.
    if (counter <= 30)
        shade.SetAlpha(alphaOf(255.0f * 0.5f * (static_cast<float>(counter) / 30.0f)));
    // A sparkle that is missing counts as ready: the announcement goes on.
    if (counter < 30 || (!sparkle.IsBuilt() && !sparkle.IsFlushed()))
        return;
    const float* at = dmWorldMapSparklePosition[sequence_];
    sparkle.SetPosition(at[0], at[1], at[2]);
    gsSoundPlaySe(nullptr, sequence_ == 0 ? "WorldMap1" : "WorldMap3");
    sparkle.SetScale(1.0f);
    sparkle.Show();
    sparkle.Run();
    setStep<&dmWorldMap::StepSequenceScript>();
}

void dmWorldMap::StepSequenceScript() {
    sparkle.Update();
    const int f = counter;
    // With no modifiers added, the tween is a straight line: at frame 236 the flash is 18/36 of
    // the way up, alpha 127.
    dmTween tween;
    if (f >= kFlashInStart && f <= kFlashInEnd)
        flash.SetAlpha(
            alphaOf(255.0f * dmTweenEvaluate(&tween, 0.0f, 1.0f,
                                             static_cast<float>(f - kFlashInStart) /
                                                 static_cast<float>(kFlashInEnd - kFlashInStart))));
    if (f >= kFlashOutStart && f <= kFlashOutEnd)
        flash.SetAlpha(alphaOf(
            255.0f * dmTweenEvaluate(&tween, 1.0f, 0.0f,
                                     static_cast<float>(f - kFlashOutStart) /
                                         static_cast<float>(kFlashOutEnd - kFlashOutStart))));
    if (sequence_ == 1) {
        if (f == 235)
            models[18].Run();
        // Model 18 has been running unseen since frame 235. Its appearance and the shade's removal
        // at 262 fall where the flash holds full alpha, between the two ramps.
        if (f == 262) {
            models[18].Show();
            shade.Hide();
        }
        // Model 18 gives way to model 17, the marker that stays, and StepWaitBuilt shows the same
        // one when the stages are already open.
        if (f == 355) {
            models[18].Hide();
            models[18].Pause();
            models[17].Show();
            models[17].Run();
        }
        if (f == kSpecialEnd) {
            sparkle.Flush();
            setStep<&dmWorldMap::StepSequenceFadeOut>();
        }
        return;
    }
    if (f == 262) {
        models[20].Show();
        models[20].Run();
    }
    if (f == 342) {
        models[20].Hide();
        models[20].Pause();
        models[19].Show();
        models[19].Run();
        // Both models are set to frame 0 in the same update, so they run in step from here on, as
        // they do after a load with the final stage open.
        models[19].SetFrame(0.0f);
        models[33].SetFrame(0.0f);
        models[33].Run();
    }
    if (f == kFinalEnd) {
        sparkle.Flush();
        setStep<&dmWorldMap::StepSequenceFadeOut>();
    }
}

void dmWorldMap::StepSequenceFadeOut() {
    sparkle.Update();
    // Falls from half strength to nothing in 30 frames. If the sparkle takes longer to release,
    // the value goes negative and alphaOf holds it at 0.
    shade.SetAlpha(alphaOf(255.0f * (0.5f - 0.5f * static_cast<float>(counter) / 30.0f)));
    if (counter < 30 || !sparkle.IsFlushed())
        return;
    // Both requests are cleared, so a special announcement asked for together with the final one
    // is dropped, not played next.
    flags &= ~(DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL);
    shade.Hide();
    flash.Hide();
    setStep<&dmWorldMap::StepChoose>();
}

// ---- every frame ----

void dmWorldMap::countAmbient(int i) {
    // Each time the count runs out the effect changes over: a playing one is told to stop, and a
    // stopped one that has finished starts again. One still dying away stays stopped for another
    // wait.
    int32_t& countdown = dmWorldMapAmbientCountdown[i];
    if (countdown == 0) {
        const float r = static_cast<float>(rand()) / 32768.0f;
        // For r from 0 up to 1 the wait is 120 to 599 frames; r 0.5 gives 360.
        countdown = static_cast<int32_t>(120.0f + 480.0f * r);
        dmScnEffect& e = ambient[i];
        if (!e.IsBuilt())
            e.flags &= ~DM_SCN_EFFECT_STOP;
        else if ((e.flags & DM_SCN_EFFECT_STOP) && e.HasFinished())
            e.flags &= ~DM_SCN_EFFECT_STOP;  // it starts again
        else
            e.flags |= DM_SCN_EFFECT_STOP;
    }
    --countdown;
}

void dmWorldMap::Update() {
    if (IsFlushed())
        return;
    ++counter;
    // The step runs before the scene objects, so what it shows, moves or rewinds reaches their
    // updates in the same frame.
    step.Run();
    countAmbient(0);
    countAmbient(1);
    for (dmScnModel& m : models)
        m.Update();
    ambient[0].Update();
    ambient[1].Update();
    cursor.Update();
    overlay.Update();
    // The glow follows the overlay: a fade of 8 gives strength 0.5, and no overlay gives none.
    glow.strength = overlay.IsBuilt() ? overlay.fade / 16.0f : 0.0f;
    kyEffectCollect();
}

// ---- the release ----

void dmWorldMap::Flush() {
    // A map that is still loading ignores this call, so the caller has to ask again once it is
    // built. Update must then keep running, since StepReleaseWait finishes the release and clears
    // the loaded bit.
    if (!IsBuilt())
        return;
    overlay.Flush();
    cursor.Flush();
    ambient[0].Flush();
    ambient[1].Flush();
    for (dmScnModel& m : models)
        m.Flush();
    glow.Flush();
    // An announcement cut short leaves the sparkle held: it goes too.
    sparkle.Flush();
    setStep<&dmWorldMap::StepReleaseWait>();
    flags &= ~DM_WORLDMAP_BUILT;
}

void dmWorldMap::ReleaseNow() {
    // This covers the scene objects and the glow only; the archive block stays until
    // StepReleaseWait frees it.
    for (dmScnModel& m : models)
        m.ReleaseNow();
    ambient[0].ReleaseNow();
    ambient[1].ReleaseNow();
    sparkle.ReleaseNow();
    glow.ReleaseNow();
}

void dmWorldMap::StepReleaseWait() {
    // The sequences step the sparkle; here the release does.
    sparkle.Flush();
    sparkle.Update();
    for (dmScnModel& m : models) {
        if (!m.IsFlushed())
            return;
    }
    if (!ambient[0].IsFlushed() || !ambient[1].IsFlushed() || !sparkle.IsFlushed() ||
        !glow.IsFlushed())
        return;
    // The callbacks read the map in place: no list that holds one may be left.
    if (lastDrawSerial_ != 0 && !kyDrawIsPastSerial(lastDrawSerial_))
        return;
    // One free covers all members, as they lie in this block; their slots are only cleared. It
    // comes last because models, effects and draw lists may still read from it.
    kyHeapFree(entries[0]);
    for (int e = 0; e < DM_WORLDMAP_ENTRIES; ++e) {
        entries[e] = nullptr;
        entrySizes[e] = 0;
    }
    lastDrawSerial_ = 0;
    step.Clear();
    // Clearing this bit marks the end of the release, after the step is gone and the slots are
    // empty, so that a new Load starts from nothing.
    flags &= ~DM_WORLDMAP_LOADED;
}
