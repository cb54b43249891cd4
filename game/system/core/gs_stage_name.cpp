/*
 * Maps stage ids to display names and keeps a text report of kills per stage. An update reads the
 * old report into an array indexed by stage id, replaces the entry of the current stage and writes
 * the whole file again with a fresh total. The display name is the only key in the file, so the
 * same lookup serves both writing a line and finding its stage again.
 */
#include "game/system/core/gs_stage_name.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_stage_name_table.h"

namespace {

constexpr const char* kReportPath = "data.txt";

// The number after the line's last space, as an int (clamped); 0 when there
// is no space or no digits follow it.
int32_t lineValue(const char* line) {
    // Parsing from the last space lets names contain spaces: "Old Mill killed 12" leaves " 12",
    // and strtol skips the space and gives 12.
    const char* space = std::strrchr(line, ' ');
    if (space == nullptr)
        return 0;
    const long value = std::strtol(space, nullptr, 10);
    // Where long has 64 bits, a larger number would not survive the cast; where it has 32, strtol
    // has already limited it.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One line into `line` without its end; false at the end of the file. A line
// longer than the buffer is read to its end and reported as too long.
bool readLine(FILE* file, char (&line)[GS_KILL_REPORT_LINE_MAX + 1], bool* tooLong) {
    size_t length = 0;
    *tooLong = false;
    int c = std::fgetc(file);
    // End of file counts only before the first character, so a last line without a newline is
    // still returned, and an empty line gives true with length 0.
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        // Storing stops at 255 characters, which leaves room for the terminator, but reading goes
        // on so that the next call starts on a new line.
        if (length < GS_KILL_REPORT_LINE_MAX)
            line[length++] = static_cast<char>(c);
        else
            *tooLong = true;
    }
    if (length > 0 && line[length - 1] == '\r')
        --length;
    line[length] = '\0';
    return true;
}

void readReport(int32_t (&values)[GS_STAGE_ID_COUNT]) {
    FILE* file = std::fopen(kReportPath, "r");
    // Without a file the values stay as the caller set them, all zero.
    if (file == nullptr)
        return;
    char line[GS_KILL_REPORT_LINE_MAX + 1];
    bool tooLong = false;
    for (int number = 1; readLine(file, line, &tooLong); ++number) {
        if (tooLong) {
            std::fprintf(stderr, "%s: line %d is longer than %d characters; skipped\n", kReportPath,
                         number, GS_KILL_REPORT_LINE_MAX);
            continue;
        }
        std::printf("%s\n", line);
        for (int id = 0; id < GS_STAGE_ID_COUNT; ++id) {
            // A later line with the same name overwrites the value of an earlier one.
            if (std::strstr(line, gsStageDisplayName(id)) != nullptr)
                values[id] = lineValue(line);
        }
    }
    std::fclose(file);
}

}  // namespace

const char* gsStageDisplayName(int stageId) {
    if (stageId < 0 || stageId >= GS_STAGE_ID_COUNT || gsStageNames[stageId] == nullptr)
        return "NA";
    return gsStageNames[stageId];
}

void gsKillReportTruncate() {
    if (FILE* file = std::fopen(kReportPath, "w"))
        std::fclose(file);
}

void gsWriteKillReport(const GS_GAME_STATUS* status) {
    int32_t values[GS_STAGE_ID_COUNT] = {};
    // The old counts must be in memory before the next call empties the file.
    readReport(values);
    gsKillReportTruncate();

    // The counter replaces the stored value and is not added to it: 12 in the file and 5 in the
    // status give 5.
    if (status->stageId < GS_STAGE_ID_COUNT)
        values[status->stageId] = status->enemyKills;
    else
        std::fprintf(stderr, "%s: no stage %u; its count is not kept\n", kReportPath,
                     status->stageId);

    FILE* file = std::fopen(kReportPath, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot be written\n", kReportPath);
        return;
    }
    // 64 bits, because two counts near INT32_MAX already exceed an int32_t.
    int64_t total = 0;
    for (int id = 0; id < GS_STAGE_ID_COUNT; ++id) {
        // Stages at zero get no line, and a missing line reads back as zero.
        if (values[id] == 0)
            continue;
        std::fprintf(file, "%s killed %d\n", gsStageDisplayName(id), values[id]);
        total += values[id];
    }
    std::fprintf(file, "\nTotal killed %lld\n", static_cast<long long>(total));
    std::fflush(file);
    std::fclose(file);
}
