// Sound objects: the attached cue sheets, the players made on the object and
// the server step that advances them.
#include <cstring>

#include "platform/cri/au_internal.h"
#include "platform/cri/cri_loader_factory.h"

namespace {

// Head of the list of live sound objects, newest first, linked through their next fields.
CriAuObjImpl* gObjects = nullptr;

// The user pointer is the object that AttachCueSheet registered along with this callback.
void sheetStopped(void* user, CriAuCueSheet* sheet) {
    static_cast<CriAuObjImpl*>(user)->ForgetSheet(static_cast<CriAuCueSheetLoc*>(sheet));
}

}  // namespace

CriAuObjImpl* criAuObj_First() { return gObjects; }

CriAuObj* CriAuObj::Create(CriHeap heap, CriSoundRendererBasic* renderer, const CriChar8* name,
                           CriError* err) {
    if (heap == nullptr || renderer == nullptr) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* o = criAu_NewOnHeap<CriAuObjImpl>(heap, "AuObj");
    if (o == nullptr) {
        criAu_SetError(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
        return nullptr;
    }
    o->heap = heap;
    // The renderer is borrowed: Destroy frees the object's voices in it but not the renderer,
    // which has to outlive the object.
    o->renderer = static_cast<CriAuRenderer*>(renderer);
    // The object starts out zeroed, so copying one byte less than the array holds keeps the name
    // terminated.
    std::strncpy(o->name, name ? name : "", sizeof(o->name) - 1);
    // A fixed seed, so every object draws the same sequence.
    o->random = 0x2545F491u;
    // A callback that is already set stays in place. The flag makes Destroy remove only one that
    // was installed here.
    if (!criAuFileLoader_HasCreationCallback()) {
        criAuFileLoader_SetCreationCallback(criAuFileLoader_CreateOnKitLoader, nullptr);
        o->installedLoaders = CRI_TRUE;
    }
    o->next = gObjects;
    gObjects = o;
    criAu_SetError(err, CRIERR_OK);
    return o;
}

void CriAuObjImpl::Destroy(CriError* err) {
    // The own player goes first, so that players still listed afterwards are ones the caller made
    // and did not destroy.
    if (own != nullptr) {
        own->Destroy(nullptr);
        own = nullptr;
    }
    if (players != nullptr) {
        criAu_Report("Audio: sound object \"%s\" destroyed with its players.", name);
        // Reads the list head anew each time and relies on the player's Destroy to unlink it.
        while (players != nullptr)
            players->Destroy(nullptr);
    }
    while (numSheets > 0)
        DetachCueSheet(sheets[numSheets - 1], nullptr);
    {
        // Voices name this object as their owner, so none may remain once its memory is freed.
        std::lock_guard<std::mutex> guard(renderer->lock);
        criAuVoice_FreeAll(renderer, this, nullptr);
    }
    if (installedLoaders)
        criAuFileLoader_SetCreationCallback(nullptr, nullptr);
    // Walking the links rather than the objects lets the head be unlinked like any other entry.
    for (CriAuObjImpl** p = &gObjects; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
    // No member may be touched after this; err belongs to the caller.
    criAu_DeleteOnHeap(heap, this);
    criAu_SetError(err, CRIERR_OK);
}

// Attaching the same sheet twice succeeds and changes nothing. The sheet need not be loaded yet,
// because FindCue skips it until it is.
void CriAuObjImpl::AttachCueSheet(CriAuCueSheet* sheet, CriError* err) {
    if (sheet == nullptr) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return;
    }
    auto* loc = static_cast<CriAuCueSheetLoc*>(sheet);
    for (CriSint32 i = 0; i < numSheets; ++i) {
        if (sheets[i] == loc) {
            criAu_SetError(err, CRIERR_OK);
            return;
        }
    }
    if (numSheets == kCriAuMaxSheets) {
        criAu_Report("Audio: sound object \"%s\" holds %d cue sheets already.", name,
                     kCriAuMaxSheets);
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    sheets[numSheets++] = loc;
    loc->SetStopCallback(sheetStopped, this);
    criAu_SetError(err, CRIERR_OK);
}

void CriAuObjImpl::DetachCueSheet(CriAuCueSheet* sheet, CriError* err) {
    auto* loc = static_cast<CriAuCueSheetLoc*>(sheet);
    for (CriSint32 i = 0; i < numSheets; ++i) {
        if (sheets[i] != loc)
            continue;
        // Playback has to let go of the sheet while the object still knows it; afterwards its stop
        // callback no longer leads here.
        ForgetSheet(loc);
        loc->SetStopCallback(nullptr, nullptr);
        // Closing the gap keeps the attach order, which decides the sheet FindCue searches first.
        for (CriSint32 k = i + 1; k < numSheets; ++k)
            sheets[k - 1] = sheets[k];
        --numSheets;
        criAu_SetError(err, CRIERR_OK);
        return;
    }
    criAu_SetError(err, CRIERR_NG);
}

// The sheet stays in the attached list; only DetachCueSheet removes it. Players that merely have a
// cue of it set lose that cue, while those playing it are also stopped at once.
void CriAuObjImpl::ForgetSheet(CriAuCueSheetLoc* sheet) {
    for (CriAuPlayerImpl* p = players; p != nullptr; p = p->next) {
        if (p->playingSheet == sheet) {
            p->StopParts(0);
            p->status = CRIAUPLAYER_STATUS_STOP;
        }
        if (p->sheet == sheet)
            p->sheet = nullptr;
    }
    std::lock_guard<std::mutex> guard(renderer->lock);
    criAuVoice_FreeAll(renderer, nullptr, sheet);  // fading voices read its bytes too
}

void CriAuObjImpl::Stop(CriSint32 mode, CriError* err) {
    for (CriAuPlayerImpl* p = players; p != nullptr; p = p->next)
        p->StopWithMode(mode, nullptr);
    criAu_SetError(err, CRIERR_OK);
}

// Looks at the voices rather than the players, so a sound still fading out counts as busy and one
// that has played to its end does not. A paused voice counts too.
CriBool CriAuObjImpl::IsBusy(CriError* err) {
    criAu_SetError(err, CRIERR_OK);
    std::lock_guard<std::mutex> guard(renderer->lock);
    for (CriSint32 i = 0; i < renderer->numVoices; ++i) {
        const CriAuVoice& v = renderer->voices[i];
        if (v.owner == this && (v.state == CRIAU_VOICE_PLAYING || v.state == CRIAU_VOICE_RELEASING))
            return CRI_TRUE;
    }
    return CRI_FALSE;
}

// The object's own player, made at its first play.
CriAuPlayerImpl* CriAuObjImpl::OwnPlayer(CriError* err) {
    if (own == nullptr)
        own = static_cast<CriAuPlayerImpl*>(CriAuPlayer::Create(this, err));
    return own;
}

// Play and PlayById share one player, so a new cue is set on the same player that sounded the last
// one. Callers who need independent control make their own players.
void CriAuObjImpl::Play(const CriChar8* cueName, CriError* err) {
    if (CriAuPlayerImpl* p = OwnPlayer(err)) {
        p->SetCue(cueName, err);
        p->Start(err);
    }
}

void CriAuObjImpl::PlayById(CriSint32 cueId, CriError* err) {
    if (CriAuPlayerImpl* p = OwnPlayer(err)) {
        p->SetCueById(cueId, err);
        p->Start(err);
    }
}

// Looks up by name, or by id when cueName is null. The first loaded sheet in attach order that can
// resolve the cue down to a synth row wins, and the outputs are written only then.
CriBool CriAuObjImpl::FindCue(const CriChar8* cueName, CriSint32 id, CriAuCueSheetLoc** sheet,
                              CriSint32* synthRow) {
    for (CriSint32 i = 0; i < numSheets; ++i) {
        CriAuCueSheetLoc* s = sheets[i];
        if (s->loadState != CRIAU_CUESHEET_LOADSTATUS_LOADED || s->cue == nullptr)
            continue;
        CriError e;
        const CriChar8* found = cueName ? cueName : s->GetCueNameById(id, &e);
        const CriChar8* synth = found ? s->GetSynthNameOfCue(found, &e) : nullptr;
        if (synth == nullptr)
            continue;
        const CriSint32 row = s->GetSynthRow(synth, &e);
        // A cue without its synth does not end the search; a later sheet may hold a complete one.
        if (row < 0) {
            criAu_Report("Audio: cue \"%s\" names synth \"%s\", which its sheet lacks.", found,
                         synth);
            continue;
        }
        *sheet = s;
        *synthRow = row;
        return CRI_TRUE;
    }
    return CRI_FALSE;
}

void CriAuObjImpl::ReportUnknownCue(const CriChar8* what) {
    for (CriSint32 i = 0; i < numReported; ++i)
        if (std::strcmp(reported[i], what) == 0)
            return;
    // Once the table is full, further names are still reported but not remembered, so they can
    // appear repeatedly.
    if (numReported < kCriAuMaxReported) {
        std::strncpy(reported[numReported], what, kCriAuNameSize - 1);
        reported[numReported][kCriAuNameSize - 1] = 0;
        ++numReported;
    }
    criAu_Report("Audio: cue %s is not in the attached cue sheets.", what);
}

// Counts per sheet and row, so with count 3 successive calls return 0, 1, 2, 0. The count must not
// be 0, as it divides.
CriUint32 CriAuObjImpl::NextTurn(const CriAuCueSheetLoc* sheet, CriSint32 row, CriUint32 count) {
    Turn* t = nullptr;
    for (CriSint32 i = 0; i < numTurns && t == nullptr; ++i)
        if (turns[i].sheet == sheet && turns[i].row == row)
            t = &turns[i];
    if (t == nullptr) {
        // With the table full, slot 0 is taken over, and the container it held starts again from
        // its first child when next asked for.
        t = &turns[numTurns < kCriAuMaxTurns ? numTurns++ : 0];
        *t = Turn{sheet, row, 0};
    }
    return t->next++ % count;
}

CriUint32 CriAuObjImpl::NextRandom() {
    // A linear congruential step modulo 2^32. The low bits of such a generator repeat quickly, so
    // only the upper 16 are returned, 0 to 65535.
    random = random * 1103515245u + 12345u;
    return random >> 16;
}

// Reads each next link after Step, so a step must not destroy its player.
void criAu_ExecuteServer(CriError* err) {
    for (CriAuObjImpl* o = gObjects; o != nullptr; o = o->next)
        for (CriAuPlayerImpl* p = o->players; p != nullptr; p = p->next)
            p->Step();
    criAu_SetError(err, CRIERR_OK);
}

// Interpolates linearly between points, which must be in ascending x, and holds the end values
// outside them. Points (0, 0), (0.5, 1), (1, 0.5) turn a control of 0.6 into 1 - 0.5 * 0.1 / 0.5 =
// 0.9. A pattern without points gives 1.
CriFloat32 criAuPattern_Evaluate(const CriAuAisacPatternStandard* pattern, CriFloat32 control) {
    const CriUint32 n = pattern->GetNumPoints();
    if (n == 0)
        return 1.0f;
    CriFloat32 x0, y0;
    pattern->GetPoint(0, &x0, &y0);
    if (control <= x0)
        return y0;
    for (CriUint32 i = 1; i < n; ++i) {
        CriFloat32 x1, y1;
        pattern->GetPoint(i, &x1, &y1);
        // Two points at the same x form a jump: a control exactly there takes the first point's
        // value, one just above starts from the second's.
        if (control <= x1)
            return x1 > x0 ? y0 + (y1 - y0) * (control - x0) / (x1 - x0) : y1;
        x0 = x1;
        y0 = y1;
    }
    return y0;
}
