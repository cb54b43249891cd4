// Recording doubles of what the object system calls outside itself, and a
// fixture with a real framework heap, task list and object system.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/include/gm_obj_camera.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

// The records the object system only points at. A release or readiness that
// takes polls reports done once its count reaches 0.
struct GM_OBJ_MODEL {
    int readyPolls;
    int releasePolls;
};
struct GM_OBJ_SPRITE {
    int readyPolls;
    int hasTexList;
    int releasePolls;
};
struct GM_OBJ_EFFECT {
    int hasTexList;
    int hasMesh;
    int releasePolls;
};

struct ObjectDoubles {
    std::vector<std::string> events;      // calls to the object records, in order
    std::vector<std::string> drawEvents;  // the manager's draw-side calls, in order
    std::vector<GM_OBJ_VEC> collidePositions;
    std::function<void(GM_OBJ_WORK*)> collide;  // the terrain's answer, or none
    int commits = 0;
    OBJ_CAMERA_WORK* camera = nullptr;  // what objCameraGet gives for any slot
    struct ViewPush {
        int mode;
        OBJ_CAMERA_WORK* camera;
        uint32_t layerKey;
    };
    std::vector<ViewPush> viewPushes;
};
extern ObjectDoubles doubles;

// A block from the framework heap, as the kinds allocate their records.
template <typename T>
T* heapNew() {
    T* p = static_cast<T*>(kyHeapAlloc(sizeof(T), KY_HEAP_MODE_HIGH));
    *p = T{};
    return p;
}

class ObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One pass of the main task list: every object, then the manager.
    void frame() { kyTaskListExecute(kyTaskGetMainList()); }
    GM_OBJ_WORK* create(uint16_t priority = 0x1500, size_t size = sizeof(GM_OBJ_WORK));
    // True while the object's task has not ended.
    static bool alive(GM_OBJ_WORK* obj);

    int allocsBefore = 0;
};
