// The enemy fixture with the later zones' kinds: their datakit files and the
// enemy effect archives of their rows in their slots, their sets built, a
// player stand-in that can be hurt, and the objects of a category counted.
#pragma once

#include <initializer_list>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/stage/gm_evt.h"
#include "tests/game/enemy/enemy_kind_fixture.h"

class ZoneKindTest : public EnemyKindTest {
protected:
    void SetUp() override {
        EnemyKindTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const int32_t kind : kinds_)
            registerKindFiles(kind);
        registerArchive(10, "G_COM/EFF/EFF_E007.KYB");
        registerArchive(11, "G_COM/EFF/EFF_E010.KYB");
        registerArchive(12, "G_COM/EFF/EFF_E013.KYB");
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        gmEneTirnRelease();
        gmEneZoprimRelease();
        gmEneZopzopRelease();
        gmEneVoshRelease();
        gmEneVordelRelease();
        gmEneWepaRelease();
        gmEneNuskRelease();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        EnemyKindTest::TearDown();
    }
    void buildZoneKinds() {
        gmEneTirnBuild();
        gmEneZoprimBuild();
        gmEneZopzopBuild();
        gmEneVoshBuild();
        gmEneVordelBuild();
        gmEneWepaBuild();
        gmEneNuskBuild();
        finishBuilds();
    }
    // Every object released (the object manager keeps running, unlike after
    // objKillAll) and the player forgotten.
    static void clearObjects() {
        for (const uint16_t category : {1, 2, 3, 5})
            for (GM_OBJ_WORK* o = objFindByCategory(nullptr, category); o != nullptr;
                 o = objFindByCategory(o, category))
                o->objFlags |= GM_OBJ_DEAD;
        runFrames(3);
        gmMainWork.player = nullptr;
    }
    // The live objects whose parent is `body` (spikes, shards, sickles).
    static std::vector<GM_OBJ_WORK*> childrenOf(const GM_OBJ_WORK* body) {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o = objFindByCategory(nullptr, GM_ENE_CLASS_ENEMY); o != nullptr;
             o = objFindByCategory(o, GM_ENE_CLASS_ENEMY))
            if (o->parent == body && !(o->objFlags & GM_OBJ_DEAD))
                out.push_back(o);
        return out;
    }
    static int countCategory(uint16_t category, bool withDead = false) {
        int n = 0;
        for (GM_OBJ_WORK* o = objFindByCategory(nullptr, category); o != nullptr;
             o = objFindByCategory(o, category))
            if (withDead || !(o->objFlags & GM_OBJ_DEAD))
                ++n;
        return n;
    }
    // A player stand-in whose box attacks with bit 0x2 at `power` and can be
    // hurt (counted in hurts_).
    GM_PLY_WORK* hurtablePlayer(int32_t x, int32_t y, int16_t power = 1) {
        GM_PLY_WORK* p = player(x, y, power);
        GM_HIT_RECT& box = p->rects[0];
        box.immuneBits = 0;
        box.onDefend = [](GM_HIT_RECT*, GM_HIT_RECT*) { ++hurts_; };
        objHitRectSetGroup(&box, 0, 0x2);
        hurts_ = 0;
        return p;
    }
    static inline int hurts_ = 0;

private:
    static constexpr std::initializer_list<int32_t> kinds_ = {
        GM_ENE_KIND_TIRN,   GM_ENE_KIND_ZOPRIM, GM_ENE_KIND_ZOPZOP, GM_ENE_KIND_VOSH,
        GM_ENE_KIND_VORDEL, GM_ENE_KIND_WEPA,   GM_ENE_KIND_NUSK};
};
