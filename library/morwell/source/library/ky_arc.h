// KYB archives and the member-kind registry.
//
// An archive is used in place: relocation turns its stored offsets into
// references once (byte 0 '#' becomes '!'), and each member that starts with
// '#' and a registered three-letter tag is prepared by that kind's handler.
// The '!' mark counts only on an archive this process relocated: relocation
// also writes a proof into the two header words the archive code does not
// read, which no file can hold, so an archive read from disk that claims to
// be relocated is refused, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/rel32.h"

struct KY_ARC_NAME {
    char text[32];  // zero-padded; may hold a directory part before a '\\'
};

struct KY_ARC_ENTRY {
    Rel32<void> data;  // member data (stored: offset from the archive start; 0 = none)
    uint32_t size;     // member size in bytes
    int32_t word;      // not read by the archive code
    uint16_t half0;    // not read by the archive code
    uint16_t half1;    // not read by the archive code
};
static_assert(sizeof(KY_ARC_ENTRY) == 16);
static_assert(offsetof(KY_ARC_ENTRY, size) == 4);
static_assert(offsetof(KY_ARC_ENTRY, word) == 8);
static_assert(offsetof(KY_ARC_ENTRY, half0) == 12);

struct KY_ARC_HEADER {
    char magic[4];        // "#KYB"; byte 0 becomes '!' once relocated
    uint32_t headerSize;  // 32
    uint32_t unread[2];   // as stored: not read; once relocated or refused: the proof
    uint32_t count;       // member count
    Rel32<KY_ARC_ENTRY> entries;
    uint32_t dataOffset;  // not read
    Rel32<KY_ARC_NAME> names;
};
static_assert(sizeof(KY_ARC_NAME) == 32);
static_assert(sizeof(KY_ARC_HEADER) == 32);
static_assert(offsetof(KY_ARC_HEADER, count) == 16);
static_assert(offsetof(KY_ARC_HEADER, entries) == 20);
static_assert(offsetof(KY_ARC_HEADER, dataOffset) == 24);
static_assert(offsetof(KY_ARC_HEADER, names) == 28);

// A member-kind handler: prepares the member whose data it is given.
// Unbounded: used only on data built in memory or into the program.
typedef int (*KY_ARC_HANDLER)(void* data);
// Its bounded form, for members of data loaded from a file: reads and writes
// nothing outside the member's `size` bytes; negative when it refuses the
// member (which is then left as stored).
typedef int (*KY_ARC_SIZED_HANDLER)(void* data, size_t size);

struct KY_ARC_TYPE {
    KY_ARC_HANDLER handler;
    char tag[4];                        // three characters and a terminator
    KY_ARC_SIZED_HANDLER sizedHandler;  // null: the kind cannot be prepared from a file
    bool reported;                      // a member refused for the lack of it was reported
};

constexpr int KY_ARC_TYPE_MAX = 16;

// Unbounded: 1 when relocated, 0 when it already was. Trusts the archive,
// so only for archives built in memory or into the program; data read from
// a file goes through kyArcRelocateInBlock.
int kyArcRelocate(void* archive);
// The same for an archive read from a file, bounded by its block size: a
// block not tagged "KYB" or smaller than the header, an entry or table
// outside the block, or tables and members overlapping one another, refuse
// the archive (-1, one line naming `name` when given). A refused archive
// keeps its bytes but for its tag, lowered to "kyb", and its proof, so that
// nothing takes it for an archive again: later calls refuse it at once and
// silently. One this process relocated is checked as it stands (0 when
// sound; when refused its mark goes back to '#', so look-ups refuse it too);
// one marked relocated in its file is refused.
int kyArcRelocateInBlock(void* archive, size_t size);
int kyArcRelocateInBlock(void* archive, size_t size, const char* name);

// Unbounded: relocates and prepares every member through the kinds'
// unbounded handlers; 0 when already relocated, else 1. Trusts the archive:
// only for archives built in memory or into the program.
int kyArcSetup(void* archive);
// Bounded form: -1 when refused (as kyArcRelocateInBlock); members are
// prepared through the sized handlers, so a nested archive is bounded by its
// entry's size and is left unprepared (and refused) when it is refused.
int kyArcSetupInBlock(void* archive, size_t size);
int kyArcSetupInBlock(void* archive, size_t size, const char* name);

// Unbounded: 1 when a registered handler prepared the member, else 0.
// Trusts the member: only for data built in memory or into the program.
int kyArcResolveMember(void* data);
// The same for a member of data loaded from a file, bounded by its size (the
// size in its archive entry): a member too small to hold a tag, or of a kind
// without a sized handler, is not prepared (0, with one line per kind).
int kyArcResolveMemberInBlock(void* data, size_t size);
int kyArcResolveMemberInBlock(void* data, size_t size, const char* name);

// 1 when the data is an archive this process refused before (and named
// then): its bytes 1-3 read "kyb" beside the proof. A file that arrives so
// marked is not one: relocating it refuses it, with a line.
int kyArcIsRefused(const void* data, size_t size);
// 1 when the data is an archive this process relocated: what look-ups read.
int kyArcIsRelocated(const void* archive);
// Refuses an archive for a caller's reason as the bounded forms do: one line,
// its mark '#' and its tag lowered (size: the bytes that may be written, at
// least 4 for the tag). Returns -1.
int kyArcRefuse(void* archive, size_t size, const char* reason);

// Refusal lines of the sized preparations name the file being prepared. The
// named calls above set it for their duration; a caller that prepares a
// file's data through other calls keeps one of these alive meanwhile. A
// member of an archive being set up adds its index. The graphics library's
// object and motion checks name it too. Per thread.
struct KY_ARC_REPORT_NAME {
    explicit KY_ARC_REPORT_NAME(const char* file, int32_t member = -1);
    ~KY_ARC_REPORT_NAME();
    KY_ARC_REPORT_NAME(const KY_ARC_REPORT_NAME&) = delete;
    KY_ARC_REPORT_NAME& operator=(const KY_ARC_REPORT_NAME&) = delete;
    const char* savedFile;
    int32_t savedMember;
    const char* savedCheckName;
    char checkName[96];
};
// The one line of a refusal: "module: [file[, member n]: ]what refused (reason)".
void kyArcReportRefused(const char* module, const char* what, const char* reason);

// -1 when the registry is full, 0 when the tag is already there, 1 when added.
// A kind whose members come from files registers its sized handler as well.
int kyArcRegisterType(const char* tag, KY_ARC_HANDLER handler,
                      KY_ARC_SIZED_HANDLER sizedHandler = nullptr);

// Look-ups: null (and null stored in *entry) when nothing matches, the index
// is out of range or the archive is not one this process relocated.
void* kyArcGetByIndex(void* archive, int index, KY_ARC_ENTRY** entry);
void* kyArcGetByName(void* archive, const char* name, KY_ARC_ENTRY** entry);
void* kyArcFindByExtension(void* archive, const char* extension, const void* previous,
                           KY_ARC_ENTRY** entry);

// The "ASG" handler: marks the member prepared; nothing else to do. The
// unbounded form is for data built in memory; the sized form first checks
// that the member holds its tag.
int kyAsgRelocate(void* data);
int kyAsgRelocateInBlock(void* data, size_t size);
