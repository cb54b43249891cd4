/*
 * Defines the object system's one shared record, zero before anything sets it.
 */
#include "game/system/gm_object.h"

GM_OBJ_SYS gmObjSys;
