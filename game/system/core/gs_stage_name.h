// Stage display names and the kill report "data.txt": a text file in the
// working directory that keeps, per stage, the enemy-defeat counter as it
// stood when that stage was last left, and their sum. The last unload step of
// every play rewrites it.
#pragma once

struct GS_GAME_STATUS;

constexpr int GS_STAGE_ID_COUNT = 30;
// Lines of the report are read up to this many characters; longer ones are
// skipped with one message.
constexpr int GS_KILL_REPORT_LINE_MAX = 255;

// The name of a stage id; "NA" for ids without a name. Never null.
const char* gsStageDisplayName(int stageId);
// Reads the old report (echoing it on the standard output), sets the value of
// the status's stage to its enemy-defeat counter and writes the report anew.
void gsWriteKillReport(const GS_GAME_STATUS* status);
// Empties "data.txt".
void gsKillReportTruncate();
