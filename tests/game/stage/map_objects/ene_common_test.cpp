// The enemy common object: what creation sets, hits and defeats with what
// they call, the release rules (left the range: the record spawns again;
// defeated: it does not) and the removal range by type.
#include <gtest/gtest.h>

#include "tests/game/stage/map_objects/map_objects_fixture.h"

namespace {

class EnemyCommon : public MapObjectsTest {
protected:
    // An attacker of the class given (1 is the player's).
    GM_HIT_RECT* attacker(uint16_t category) {
        attackerObj_ = GM_OBJ_WORK{};
        attackerObj_.category = category;
        attackerRect_ = GM_HIT_RECT{};
        attackerRect_.owner = &attackerObj_;
        return &attackerRect_;
    }
    // The object of a map record of the type at (x, y) pixels.
    GM_ENE_COM_WORK* spawnOne(uint16_t type, int32_t x = 100, int32_t y = 100, uint16_t flags = 0) {
        endObjects();  // they point into the copies the load replaces
        loadGrids(events({event(x, y, type, flags)}));
        gmEvtSpawnInView(0);
        return objectOfType(type);
    }

    GM_OBJ_WORK attackerObj_{};
    GM_HIT_RECT attackerRect_{};
};

TEST_F(EnemyCommon, CreationSetsTheDefaults) {
    GM_ENE_COM_WORK* w = spawnOne(0, 300, 120);
    ASSERT_NE(w, nullptr);
    const GM_OBJ_WORK& o = w->obj;
    EXPECT_EQ(w->mapRec, eventRecord(1, 0));
    EXPECT_EQ(w->mapRecX, 300 - 256);
    EXPECT_EQ(w->mapRec->x, 0xFF);
    EXPECT_EQ(o.category, GM_ENE_CLASS_ENEMY);
    EXPECT_EQ(o.viewMargin, 128 + 192);
    EXPECT_EQ(o.rangeProc, objDefaultRangeCheck);
    EXPECT_EQ(o.pos.x, 300 * kPx);
    EXPECT_EQ(w->spawnY, 120 * kPx);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_LIMITS_SOLID);
    EXPECT_TRUE(o.objFlags & GM_OBJ_COLL_LAYER1);
    EXPECT_EQ(o.gravity, 672);
    EXPECT_EQ(o.fallLimit, 0xF000);
    EXPECT_EQ(o.moveProc, gmEneMoveDefault);
    EXPECT_EQ(o.postProc, gmEnePostStateDefault);
    EXPECT_EQ(o.collBlock, &w->collBlock);
    EXPECT_EQ(o.rects, &w->rectDef);
    EXPECT_EQ(o.rectCount, 3u);
    struct Rect {
        const GM_HIT_RECT& r;
        uint16_t atk, immune;
        uint32_t flags;
    };
    for (const Rect& r :
         {Rect{w->rectDef, 0, 0xFFFD, GM_RECT_NO_DEF_MARK}, Rect{w->rectAtk, 0x2, 0xFFFF, 0},
          Rect{w->rectTouch, 0x1, 0xFFFE,
               GM_RECT_STAYS | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK}}) {
        EXPECT_EQ(r.r.atkBits, r.atk);
        EXPECT_EQ(r.r.immuneBits, r.immune);
        EXPECT_EQ(r.r.flags, r.flags) << "inactive, with its own flags";
        EXPECT_EQ(r.r.atkPower, 1);
        EXPECT_EQ(r.r.defPower, 0);
        EXPECT_EQ(r.r.group, 1);
        EXPECT_EQ(r.r.targets, 1);
        EXPECT_EQ(r.r.owner, &o);
    }
    EXPECT_EQ(w->rectDef.onDefend, gmEneDamage);

    // A gimmick type, a record that keeps its object, and no record.
    GM_ENE_COM_WORK* spring = spawnOne(70, 100, 100, GM_EVT_KEEP_ALIVE);
    EXPECT_EQ(spring->obj.category, GM_ENE_CLASS_GIMMICK);
    EXPECT_EQ(spring->obj.viewMargin, 32 + 192);
    EXPECT_TRUE(spring->obj.objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(objectOfType(70), spring);
    GM_ENE_COM_WORK* bare = gmEneCreate(0x1500, nullptr, 0, 0, 16);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->obj.category, GM_ENE_CLASS_ENEMY);
    EXPECT_EQ(bare->mapRec, nullptr);
}

// Hits and defeats as one table: what each hit leaves and what it calls.
TEST_F(EnemyCommon, HitsAndDefeats) {
    struct Case {
        const char* what;
        uint16_t type;
        uint8_t hitPoints;
        uint16_t attackerClass;
        uint32_t moveFlags;
        bool vibration;
        std::vector<std::vector<std::string>> calls;  // by hit
        bool destroyed;
    };
    const std::vector<std::string> enemyDefeat = {"cue Enemy",
                                                  "effect 41",
                                                  "defeat burst 0,-8",
                                                  "animal",
                                                  "vibration 1 8192 8192 8192 30",
                                                  "score 300,104",
                                                  "kill counted",
                                                  "rebound"};
    const Case cases[] = {
        {"hit points 2: defeated by the third hit",
         0,
         2,
         1,
         0,
         true,
         {{"rebound"}, {"rebound"}, enemyDefeat},
         true},
        {"a gimmick is defeated silently", 63, 0, 1, 0, true, {{"rebound"}}, true},
        {"move flag 0x1000 keeps an enemy respawnable",
         0,
         0,
         1,
         GM_MOVE_NO_MAP,
         true,
         {enemyDefeat},
         false},
        {"a non-player attacker: no score, no rebound",
         0,
         0,
         2,
         0,
         true,
         {{"cue Enemy", "effect 41", "defeat burst 0,-8", "animal", "vibration 1 8192 8192 8192 30",
           "kill counted"}},
         true},
        {"no vibration task",
         0,
         0,
         1,
         0,
         false,
         {{"cue Enemy", "effect 41", "defeat burst 0,-8", "animal", "score 300,104", "kill counted",
           "rebound"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mapCalls.padVibration = c.vibration;
        GM_ENE_COM_WORK* w = spawnOne(c.type, 300, 120);
        ASSERT_NE(w, nullptr);
        w->hitPoints = c.hitPoints;
        w->obj.moveFlags |= c.moveFlags;
        objHitRectSet2DActive(&w->rectDef, -8, -16, 8, 0);
        for (size_t hit = 0; hit < c.calls.size(); ++hit) {
            SCOPED_TRACE(testing::Message() << "hit " << hit + 1);
            mapCalls.calls.clear();
            w->rectAtk.atkPower = 1;
            gmEneDamage(&w->rectDef, attacker(c.attackerClass));
            EXPECT_EQ(mapCalls.calls, c.calls[hit]);
            const bool last = hit + 1 == c.calls.size();
            if (!last) {
                EXPECT_EQ(w->damageTimer, 60 * kPx);
                EXPECT_EQ(w->rectAtk.atkPower, 0);
                EXPECT_EQ(gmEvtRecLastByte(w->mapRec), hit + 1) << "the record counts the hits";
                EXPECT_FALSE(w->obj.objFlags & GM_OBJ_KILL);
            }
        }
        EXPECT_TRUE(w->obj.objFlags & GM_OBJ_KILL);
        EXPECT_TRUE(w->obj.objFlags & GM_OBJ_NO_HIT_RECTS);
        for (const GM_HIT_RECT* r : {&w->rectDef, &w->rectAtk, &w->rectTouch})
            EXPECT_TRUE(r->flags & GM_RECT_DISABLED);
        EXPECT_EQ((w->eneFlag & GM_ENE_DESTROYED) != 0, c.destroyed);
        if (c.type == 0) {
            // Effect 41 at the object, offset to the box's centre, z 10.
            EXPECT_EQ(mapCalls.effectPos.x, 300 * kPx);
            EXPECT_EQ(mapCalls.effectOffset.y, -8 * kPx);
            EXPECT_EQ(mapCalls.effectOffset.z, 10 * kPx);
        }
        GM_MAP_EVENT_REC* record = w->mapRec;
        frames(3);
        EXPECT_EQ(objectOfType(c.type), nullptr) << "killed";
        EXPECT_EQ(record->x == 0xFF, c.destroyed) << "the record given back or not";
        endObjects();
    }
}

// A hit on an object made without a record touches no record.
TEST_F(EnemyCommon, AHitWithoutARecord) {
    GM_ENE_COM_WORK* w = gmEneCreate(0x1500, nullptr, 0, 0, sizeof(GM_ENE_COM_WORK));
    ASSERT_NE(w, nullptr);
    w->hitPoints = 1;
    gmEneDamage(&w->rectDef, attacker(1));
    EXPECT_EQ(w->hitPoints, 0);
    EXPECT_EQ(mapCalls.calls, std::vector<std::string>{"rebound"});
}

// An enemy pushed out of the view by the camera goes, gives its record
// back, and comes again from it with its initial state when the view
// returns; a defeated one stays gone.
TEST_F(EnemyCommon, LeavingTheRangeRespawnsADefeatDoesNot) {
    view(0, 0);
    loadGrids(events({event(200, 100, 1), event(300, 100, 2)}));
    gmEvtMgrCreate();
    gmEvtSpawnStart();
    gmEvtSpawnInView(1);
    GM_ENE_COM_WORK* walker = objectOfType(1);
    ASSERT_NE(walker, nullptr);
    walker->obj.pos.x += 40 * kPx;  // its state moves on
    walker->hitPoints = 5;
    GM_ENE_COM_WORK* other = objectOfType(2);
    gmEneDamage(&other->rectDef, attacker(1));
    frames(2);
    ASSERT_EQ(objectOfType(2), nullptr);
    for (int x = 0; x <= 1600; x += 8) {
        view(x, 0);
        frame();
    }
    EXPECT_EQ(objectOfType(1), nullptr);
    EXPECT_EQ(eventRecord(0, 0)->x, 200) << "given back";
    EXPECT_EQ(eventRecord(1, 0)->x, 0xFF) << "destroyed";
    for (int x = 1600; x >= 0; x -= 8) {
        view(x, 0);
        frame();
    }
    walker = objectOfType(1);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->obj.pos.x, 200 * kPx) << "at its record, afresh";
    EXPECT_EQ(walker->hitPoints, 0);
    EXPECT_EQ(objectOfType(2), nullptr);
}

// The range check removes an object only once it lies more than its size +
// 192 pixels outside the view: 692 for a goal panel, 224 for a spring.
TEST_F(EnemyCommon, RemovalRangeByType) {
    struct Case {
        uint16_t type;
        int32_t range;
    };
    for (const Case c : {Case{123, 692}, Case{70, 224}}) {
        for (const int32_t beyond : {c.range, c.range + 1}) {
            SCOPED_TRACE(testing::Message() << c.type << " at " << beyond);
            view(0, 0);
            GM_ENE_COM_WORK* w = spawnOne(c.type, 100, 100);
            ASSERT_NE(w, nullptr);
            view(100 + beyond, 0);
            frames(2);
            EXPECT_EQ(objectOfType(c.type) != nullptr, beyond == c.range);
            endObjects();
        }
    }
}

}  // namespace
