// CSB cue sheets: a @UTF table whose rows hold the sheet's sub-tables (cues,
// synths, sound elements, voice-limit groups and AISAC control patterns), the
// readers of those tables and the cue-sheet object that loads a CSB file and
// answers the audio kit's questions about its cues and synths.
#pragma once

#include <cstdint>

#include "library/cri_formats/cri_au_loader.h"
#include "library/cri_formats/cri_kit.h"
#include "library/cri_formats/cri_utf.h"

inline constexpr int kCriAuNameSize = 128;  // name slots: 127 characters and the terminator
inline constexpr int kCriAuMaxStreamPath = 255;

// ---- sub-table readers ----

class CriAuTbl {
public:
    virtual void Destroy();  // close, then delete
    virtual void Delete();
    virtual CriBool Open(CriHeap heap, const void* bytes, CriUint32 size);
    virtual void Close();

    UtfRtv* rtv = nullptr;
    CriUint32 numRows = 0;
    CriHeap heap = nullptr;

protected:
    virtual ~CriAuTbl() = default;
};

struct CriAuCueRecord {
    const CriChar8* name;
    CriUint32 id;
    const CriChar8* synthName;
    const CriChar8* userText;  // null when the table has fewer than 4 columns
    CriUint8 flags;
};

// What the audio kit's players read of a synth.
struct CriAuSynthRecord {
    const CriChar8* name;
    CriUint8 kind;
    CriUint8 childMode;
    const CriChar8*
        elements;  // kind 0: the element; kind 1: child synths, each ended by a line feed
    const CriChar8* aisacNames;  // AISAC controls, each ended by a line feed
    CriFloat32 volume;           // column 5 / 1000
    CriSint16 pitch;             // column 6
    CriUint32 delay;             // column 7
    CriUint16 values9to13[5];
    CriFloat32 value14;  // column 14 / 1000
    const CriChar8* texts20to21[2];
    CriFloat32 levels22to29[8];  // / 255
    const CriChar8* text30;
    CriFloat32 levels31to38[8];
    const CriChar8* texts39to46[8];
    const CriChar8* text47;
    CriUint8 values48to49[2];
    CriUint16 value50;
    CriUint8 value51;
    // Newer layout (more than 52 columns); the older one takes defaults.
    CriFloat32 levels58to65[8];
    CriFloat32 levels66to73[8];
    CriUint8 value74;
    CriFloat32 params75to76[4];   // two values, then two constants
    CriFloat32 params77to78[4];   // two values, then the constants 2 and 5
    CriFloat32 frequency[4];      // band positions 0..1 with the places between and after them
    CriFloat32 frequencyTail[2];  // 0.0, 1.0
    CriUint8 value19;
    CriFloat32 values52to53[2];
    CriSint16 value54;
    CriFloat32 values55to57[3];
    CriUint8 values84to86[3];  // 100, 0, 1 unless the table has more than 84 columns
};

struct CriAuElementRecord {
    const CriChar8* name;
    const CriUint8* data;  // waveform bytes held in the sheet
    CriUint32 dataSize;
    CriUint8 value2, value3, value4;
    CriUint32 value5, value6;
};

class CriAuTblCsb : public CriAuTbl {
public:
    // Row of the sub-table named `name` (column 0), or -1.
    CriSint32 FindTable(const CriChar8* name) const;
    const CriUint8* GetTableData(CriUint32 row, CriUint32* size) const;
};

class CriAuTblCue : public CriAuTbl {
public:
    CriBool GetRow(CriUint32 row, CriAuCueRecord* record) const;
};

class CriAuTblSyn : public CriAuTbl {
public:
    CriBool GetRow(CriUint32 row, CriAuSynthRecord* record) const;
};

class CriAuTblSdl : public CriAuTbl {
public:
    CriBool GetRow(CriUint32 row, CriAuElementRecord* record) const;
};

class CriAuTblAisac : public CriAuTbl {};

class CriAuTblVoiceLimitGroup : public CriAuTbl {};

// Frequency in hertz mapped to a 0..1 band position (24 Hz .. 24 kHz, logarithmic).
CriFloat32 criAuSynth_FrequencyPosition(CriFloat32 hertz);

// ---- AISAC control patterns ----
//
// The pattern data of a standard pattern is a list of points, each two
// big-endian Float32 values (control position 0..1, value). Its range values
// are the control positions of the first and the last point (0 and 1 without
// points). Column 4 of its row, divided by 255, is the control's default.
class CriAuAisacPatternStandard {
public:
    const CriChar8* name = nullptr;
    const CriChar8* controlName = nullptr;
    const CriUint8* data = nullptr;
    CriUint32 dataSize = 0;
    CriFloat32 defaultControl = 0.0f;
    CriSint32 useCount = 0;  // the kit's players that apply the pattern

    CriUint32 GetNumPoints() const;
    void GetPoint(CriUint32 index, CriFloat32* control, CriFloat32* value) const;
    void GetRange(CriFloat32* first, CriFloat32* last) const;
};

// ---- cue sheet ----

class CriAuCueSheet {
public:
    virtual void Release(CriError* err) = 0;                                                   // 0
    virtual void LoadFile(CriFsBinderHn binder, const CriChar8* path, CriError* err) = 0;      // 1
    virtual void LoadFileFs(CriFsManagerHn manager, const CriChar8* path, CriError* err) = 0;  // 2
    virtual CriSint32 GetLoadStatus(CriError* err) = 0;                                        // 3
    virtual void LoadFromMemory(void* userWord, const void* bytes, CriUint32 size,
                                CriError* err) = 0;                                     // 4
    virtual void LoadFromMemory(const void* bytes, CriUint32 size, CriError* err) = 0;  // 5
    virtual void ReleaseLoadedBinary(CriError* err) = 0;                                // 6
    virtual void SetMemory(void* userWord, const void* bytes, CriUint32 size,
                           CriError* err) = 0;                                     // 7
    virtual void SetMemory(const void* bytes, CriUint32 size, CriError* err) = 0;  // 8
    virtual void ReleaseSetBinary(CriError* err) = 0;                              // 9
    virtual void SetStreamingFs(CriFsManagerHn manager, const CriChar8* path,
                                CriError* err) = 0;                                   // 10
    virtual CriFsManagerHn GetStreamingFs(const CriChar8** path, CriError* err) = 0;  // 11
    virtual void SetStreamingBinder(CriFsBinderHn binder, const CriChar8* path,
                                    CriError* err) = 0;                                  // 12
    virtual CriFsBinderHn GetStreamingBinder(const CriChar8** path, CriError* err) = 0;  // 13
    virtual CriSint32 GetNumCues(CriError* err) = 0;                                     // 14
    virtual const CriChar8* GetCueName(CriSint32 no, CriError* err) = 0;                 // 15
    virtual CriSint32 GetCueIdByName(const CriChar8* name, CriError* err) = 0;           // 16
    virtual CriSint32 GetCueIdByNo(CriSint32 no, CriError* err) = 0;                     // 17
    virtual void SoundObjectQuery(CriError* err) = 0;                                    // 18
    virtual const CriChar8* GetAisacName(CriSint32 no, CriError* err) = 0;               // 19
    virtual const CriChar8* GetAisacControlName(CriSint32 no, CriError* err) = 0;        // 20
    virtual void GetAisacRange(CriSint32 no, CriFloat32* first, CriFloat32* last,
                               CriError* err) = 0;                                          // 21
    virtual const CriChar8* GetCueUserTextByName(const CriChar8* name, CriError* err) = 0;  // 22
    virtual const CriChar8* GetCueUserTextById(CriSint32 id, CriError* err) = 0;            // 23
    virtual const CriChar8* GetCueNameById(CriSint32 id, CriError* err) = 0;                // 24
    virtual CriSint32 CollectCueAisacNames(CriSint32 no, CriChar8 (*names)[kCriAuNameSize],
                                           CriSint32 capacity, CriSint32 count,
                                           CriError* err) = 0;                              // 25
    virtual CriSint32 GetCueFlagByName(const CriChar8* name, CriError* err) = 0;            // 26
    virtual CriSint32 GetCueFlagById(CriSint32 id, CriError* err) = 0;                      // 27
    virtual CriSint32 GetVoiceCountByCueName(const CriChar8* name, CriError* err) = 0;      // 28
    virtual const CriChar8* GetSynthNameOfCue(const CriChar8* cueName, CriError* err) = 0;  // 29
    virtual CriSint32 GetSynthRowOfCue(const CriChar8* cueName, CriError* err) = 0;         // 30
    virtual CriSint32 GetSynthRow(const CriChar8* synthName, CriError* err) = 0;            // 31
    virtual CriSint32 IsContainerSynth(CriSint32 row, CriError* err) = 0;                   // 32
    virtual CriSint32 GetNumChildSynths(CriSint32 row, CriError* err) = 0;                  // 33
    virtual CriBool GetChildSynthName(CriSint32 row, CriSint32 n, CriChar8* name,
                                      CriError* err) = 0;                 // 34
    virtual CriFloat32 GetSynthVolume(CriSint32 row, CriError* err) = 0;  // 35
    virtual CriSint32 GetSynthPitch(CriSint32 row, CriError* err) = 0;    // 36
    virtual CriBool GetSynthElement(CriSint32 row, CriUint8* value3, CriUint32* value5,
                                    CriUint32* value6,
                                    CriError* err) = 0;  // 37
    virtual ~CriAuCueSheet() = default;                  // 38
    virtual CriSint32 CollectSynthAisacNames(const CriChar8* synthName,
                                             CriChar8 (*names)[kCriAuNameSize], CriSint32 capacity,
                                             CriSint32 count, CriError* err) = 0;  // 39
    virtual void AddUser() = 0;                                                    // 40
    virtual CriSint32 RemoveUser() = 0;                                            // 41
};

// Called when a sheet's binary is released while the kit still uses it: the
// kit stops its players of the sheet and lets go of its patterns.
typedef void (*CriAuCueSheetStopCallback)(void* user, CriAuCueSheet* sheet);

class CriAuCueSheetLoc final : public CriAuCueSheet {
public:
    void Release(CriError* err) override;
    void LoadFile(CriFsBinderHn binder, const CriChar8* path, CriError* err) override;
    void LoadFileFs(CriFsManagerHn manager, const CriChar8* path, CriError* err) override;
    CriSint32 GetLoadStatus(CriError* err) override;
    void LoadFromMemory(void* userWord, const void* bytes, CriUint32 size, CriError* err) override;
    void LoadFromMemory(const void* bytes, CriUint32 size, CriError* err) override;
    void ReleaseLoadedBinary(CriError* err) override;
    void SetMemory(void* userWord, const void* bytes, CriUint32 size, CriError* err) override;
    void SetMemory(const void* bytes, CriUint32 size, CriError* err) override;
    void ReleaseSetBinary(CriError* err) override;
    void SetStreamingFs(CriFsManagerHn manager, const CriChar8* path, CriError* err) override;
    CriFsManagerHn GetStreamingFs(const CriChar8** path, CriError* err) override;
    void SetStreamingBinder(CriFsBinderHn binder, const CriChar8* path, CriError* err) override;
    CriFsBinderHn GetStreamingBinder(const CriChar8** path, CriError* err) override;
    CriSint32 GetNumCues(CriError* err) override;
    const CriChar8* GetCueName(CriSint32 no, CriError* err) override;
    CriSint32 GetCueIdByName(const CriChar8* name, CriError* err) override;
    CriSint32 GetCueIdByNo(CriSint32 no, CriError* err) override;
    void SoundObjectQuery(CriError* err) override;
    const CriChar8* GetAisacName(CriSint32 no, CriError* err) override;
    const CriChar8* GetAisacControlName(CriSint32 no, CriError* err) override;
    void GetAisacRange(CriSint32 no, CriFloat32* first, CriFloat32* last, CriError* err) override;
    const CriChar8* GetCueUserTextByName(const CriChar8* name, CriError* err) override;
    const CriChar8* GetCueUserTextById(CriSint32 id, CriError* err) override;
    const CriChar8* GetCueNameById(CriSint32 id, CriError* err) override;
    CriSint32 CollectCueAisacNames(CriSint32 no, CriChar8 (*names)[kCriAuNameSize],
                                   CriSint32 capacity, CriSint32 count, CriError* err) override;
    CriSint32 GetCueFlagByName(const CriChar8* name, CriError* err) override;
    CriSint32 GetCueFlagById(CriSint32 id, CriError* err) override;
    CriSint32 GetVoiceCountByCueName(const CriChar8* name, CriError* err) override;
    const CriChar8* GetSynthNameOfCue(const CriChar8* cueName, CriError* err) override;
    CriSint32 GetSynthRowOfCue(const CriChar8* cueName, CriError* err) override;
    CriSint32 GetSynthRow(const CriChar8* synthName, CriError* err) override;
    CriSint32 IsContainerSynth(CriSint32 row, CriError* err) override;
    CriSint32 GetNumChildSynths(CriSint32 row, CriError* err) override;
    CriBool GetChildSynthName(CriSint32 row, CriSint32 n, CriChar8* name, CriError* err) override;
    CriFloat32 GetSynthVolume(CriSint32 row, CriError* err) override;
    CriSint32 GetSynthPitch(CriSint32 row, CriError* err) override;
    CriBool GetSynthElement(CriSint32 row, CriUint8* value3, CriUint32* value5, CriUint32* value6,
                            CriError* err) override;
    ~CriAuCueSheetLoc() override;
    CriSint32 CollectSynthAisacNames(const CriChar8* synthName, CriChar8 (*names)[kCriAuNameSize],
                                     CriSint32 capacity, CriSint32 count, CriError* err) override;
    void AddUser() override;
    CriSint32 RemoveUser() override;

    // Questions without a slot of their own.
    CriUint32 GetVoiceLimit(const CriChar8* groupName);
    CriAuAisacPatternStandard* FindAisacPattern(const CriChar8* name);
    CriBool GetSynthRecord(CriSint32 row, CriAuSynthRecord* record);
    CriBool GetElementByName(const CriChar8* name, CriAuElementRecord* record);
    void SetStopCallback(CriAuCueSheetStopCallback callback, void* user);

    CriHeap heap = nullptr;
    void* userWord = nullptr;
    const CriUint8* bytes = nullptr;  // the CSB in use
    CriUint32 size = 0;
    CriUint8* ownedCopy = nullptr;  // loaded or copied bytes ("CueSheetBinary")
    CriAuTblCsb* top = nullptr;
    CriAuTblCue* cue = nullptr;
    CriAuTblSyn* syn = nullptr;
    CriAuTblSdl* sdl = nullptr;
    CriAuTblVoiceLimitGroup* voiceLimit = nullptr;
    CriAuTblAisac* aisac = nullptr;
    CriAuAisacPatternStandard** patterns = nullptr;
    CriUint32 numPatterns = 0;
    CriFsManagerHn streamManager = nullptr;
    CriFsBinderHn streamBinder = nullptr;
    CriChar8 streamPath[kCriAuMaxStreamPath + 1] = {};
    CriAuFileLoader* loader = nullptr;
    CriSint32 loadState = 0;  // 0 none, 1 loading, 2 loaded, 3 failed
    CriSint32 users = 0;
    CriAuCueSheetStopCallback stopCallback = nullptr;
    void* stopUser = nullptr;

private:
    CriBool BuildTables();
    void CloseTables();
    // Frees the loaded or copied binary and forgets the bytes in use.
    void FreeCopy();
    void StopUsers();
    void StartLoad(CriFsBinderHn binder, const CriChar8* path, CriError* err);
    // The cue of a number, a name or an id; false when there is none (a missing
    // CUE table or a number past the cues is reported).
    CriBool CueByNo(CriSint32 no, CriAuCueRecord* record) const;
    CriBool CueByName(const CriChar8* name, CriAuCueRecord* record) const;
    CriBool CueById(CriSint32 id, CriAuCueRecord* record) const;
    CriSint32 SynthVoiceCount(CriSint32 row, CriSint32* memo, CriUint32 depth, CriBool* ok);
    CriSint32 CollectAisac(CriSint32 row, CriChar8 (*names)[kCriAuNameSize], CriSint32 capacity,
                           CriSint32 count, CriUint8* visited, CriUint32 depth);
    void* WalkWork(CriUint32 elementSize);
};

// Load states.
enum CriAuCueSheetLoadStatus {
    CRIAU_CUESHEET_LOADSTATUS_NONE = 0,
    CRIAU_CUESHEET_LOADSTATUS_LOADING = 1,
    CRIAU_CUESHEET_LOADSTATUS_LOADED = 2,
    CRIAU_CUESHEET_LOADSTATUS_FAILED = 3,
};

CriAuCueSheet* criAuCueSheet_Create(CriHeap heap, CriError* err);
