// The gimmick frame: what every gimmick family shares. The family's model-set
// holder with its build and release, the creation helpers (the object over
// the enemy common work, its model from the set, its motions from resource
// slots, its contact box), the motion change, the contact prologue and
// re-arm, and the short pad pulse.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"
#include "game/stage/gm_stage_build.h"

// Priorities: after the player, or before it for objects that carry it.
constexpr uint16_t GM_GMK_PRIORITY = 0x1500;
constexpr uint16_t GM_GMK_PRIORITY_CARRIER = 0x10F6;

// Depths and distances in FX32 pixels.
constexpr FX32 GM_GMK_PIXEL = 4096;

// ---- the family's model set ----

// A family's holder: the draw records the build queue returned and their
// count; empty until the build step, and again after the release step.
struct GM_GMK_FAMILY {
    const char* name;  // named in the line of a declined creation
    GM_MODEL_SET set;
    bool named;  // the line was given (once per family and build)
};

// Queues the family's set from the archives in two resource slots.
void gmGmkFamilyBuild(GM_GMK_FAMILY* family, int32_t modelSlot, int32_t textureSlot,
                      uint32_t optionB = 0);
// Hands the set back to the queue and clears the holder.
void gmGmkFamilyRelease(GM_GMK_FAMILY* family);
// Draw record n of the set; null (with one line naming the family) when the
// set was not built or has no record n.
const GM_OBJ_MODEL* gmGmkFamilyModel(GM_GMK_FAMILY* family, int32_t n);

// ---- creation ----

// The head of every family work with a model: the common work, then the
// family's model record (then the family's own fields).
struct GM_GMK_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
};

// A creator that makes nothing: the record counts as spawned.
void gmGmkDecline(GM_MAP_EVENT_REC* record);
// The object of a gimmick record with a work of workSize bytes (the family's
// struct, at least a GM_GMK_WORK), model n of the family's set attached into
// the work's model record; null when the set cannot serve model n (the
// record is then marked spawned, with one line) or when no object can be had
// (the record is left untouched).
GM_GMK_WORK* gmGmkCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t workSize,
                         uint16_t priority, GM_GMK_FAMILY* family, int32_t n);
// Node motions (bank 0) or material motions (slot 0) of the object's model
// from a resource slot; nothing for a slot beyond the table or holding no
// data. Two channels give a motion player that blends.
void gmGmkLoadMotion(GM_OBJ_WORK* obj, int32_t resSlot, int twoChannels = 0);
void gmGmkLoadMatMotion(GM_OBJ_WORK* obj, int32_t resSlot);
// Material motions (slot 0) from one member of the archive a resource slot
// holds, so that the model's table takes that member's motions only.
void gmGmkLoadMatMember(GM_OBJ_WORK* obj, int32_t resSlot, int32_t member);
// Move flags 0x2100, display flag 0x400000, z.
void gmGmkSetUsualFlags(GM_OBJ_WORK* obj, FX32 z);
// A contact box: corners (pixels, any order), depth -16..16, offsets 0,
// powers 0, attack mask 0, immunity 0xFFFE, the routine on defence, active;
// contact mode when asked.
void gmGmkSetContactBox(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        GM_HIT_PROC routine, bool contactMode);

// ---- running ----

// Starts motion id on channel 0 at frame 0 (display flags 0x4 and 0x8
// cleared first; 0x4 set after when it loops).
void gmGmkChangeMotion(GM_OBJ_WORK* obj, int32_t motion, bool loop);
// The contact prologue: the player that touches the box, or null when the
// own rectangle has no owner or the other owner is not the player.
GM_OBJ_WORK* gmGmkContactPlayer(GM_HIT_RECT* self, GM_HIT_RECT* other);
// Takes the contact again while the player stays inside.
void gmGmkRearm(GM_HIT_RECT* rect);
// The centre of a rectangle's box, FX32 pixels relative to its owner.
FX32 gmGmkRectCentreX(const GM_HIT_RECT* rect);
FX32 gmGmkRectCentreY(const GM_HIT_RECT* rect);

// The short pad pulse at priority and strength 8192: only while the
// vibration task runs, the option is on and the running pattern's priority
// is at most 8192; the motors start at once for pads 0-3.
void gmPadVibPulse(float frames = 30.0f);
// The same pulse at another strength, which is also its priority; a time
// of -1.0 runs until cleared.
void gmPadVibPulseStrength(uint16_t strength, float frames);
// Clears a running pulse (strength 0, no time) and stops the motors, while
// the task runs and the option is on.
void gmPadVibClear();

// One step of the shared seed (R = R x 1663525 + 1013904223): R >> 16.
uint32_t gmGmkRandStep();
// The zone kind of the current stage (0 beyond the stage table).
int32_t gmGmkZoneKind();

// The screen origin (current and previous) from the camera's place, then the
// camera clamped to the stage: after a camera warp.
struct OBJ_CAMERA_WORK;
void gmGmkViewFromCamera(OBJ_CAMERA_WORK* camera);
