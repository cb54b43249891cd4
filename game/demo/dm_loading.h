// The loading screen "LOADING_MAIN": a small animated picture that covers a
// stage load. Its archive "DEMO/LOADING/D_LOADING.KYB" (member 0 the
// animation, member 1 its textures) is built once by the boot and stays.
// The stage loader starts the screen, sets the done flag when the stage is
// ready and waits until the screen has faded to white and ended.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;
struct KY_FILE_REQUEST;

// Takes the archive out of the request (the screen keeps it), prepares
// members 0 and 1 and queues the textures of member 1. A refused archive
// leaves the screen without pictures, with one line; a request without a
// buffer (a missing file, named by the file layer) without a further line.
void dmLoadingBuild(KY_FILE_REQUEST* request);
// 1 once the textures queued by the build exist (or none were queued).
int dmLoadingIsBuildDone();
void dmLoadingStart();
void dmLoadingSetDone();
int dmLoadingIsDone();
// 1 before the first start and after the screen has ended.
int dmLoadingIsEnded();
void dmLoadingKill();

// At shutdown, with the device held: the textures of the build go.
void dmLoadingReleaseTextures();

// The running screen's task, or null.
GS_TASK_HEADER* dmLoadingGetTask();
