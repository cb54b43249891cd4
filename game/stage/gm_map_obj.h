// Object terrain response: keeps moving objects out of walls, floors and
// ceilings.
#pragma once

struct GM_OBJ_WORK;

// One collision step at the object's present position: clears its
// collResult, moves it out of what it penetrates and sets the contact bits of
// moveFlags and the result bits of collResult.
void gmMapObjectCollide(GM_OBJ_WORK* obj);
