// Cue players: a cue becomes parts (one per sound element its synth tree
// plays), each sounding on a voice of the renderer, in memory or streamed.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cri/au_internal.h"

namespace {

// Turns a cue into sounding voices and follows them to their end. Start walks the synth tree
// through AddParts and AddElement, which fill the parts array; an in-memory cue gets its voices at
// once, while a cue with a streamed part waits in PREP until Step finds the streams primed. Step
// has to be called repeatedly, as it refills streams, starts prepared cues and notices the end.
// Voices are shared with the mixer, so they are touched under the renderer lock, whereas status
// changes outside it.
constexpr CriUint32 kMaxSynthDepth = 16;
constexpr CriFloat32 kUnsetControl = -1.0f;

// Entry `index` of a line-feed separated list.
bool listEntry(const CriChar8* list, CriSint32 index, CriChar8 (&out)[kCriAuNameSize]) {
    if (list == nullptr)
        return false;
    const CriChar8* p = list;
    for (CriSint32 i = 0; i < index; ++i) {
        p = std::strchr(p, '\n');
        if (p == nullptr)
            return false;
        ++p;
    }
    size_t n = std::strcspn(p, "\n");
    // An empty entry reads as missing, so listCount stops there: a list of "a", an empty line and
    // "b" counts as one.
    if (n == 0)
        return false;
    n = n < kCriAuNameSize - 1 ? n : kCriAuNameSize - 1;
    std::memcpy(out, p, n);
    out[n] = 0;
    return true;
}

CriSint32 listCount(const CriChar8* list) {
    CriChar8 name[kCriAuNameSize];
    CriSint32 n = 0;
    while (listEntry(list, n, name))
        ++n;
    return n;
}

}  // namespace

CriAuPlayer* CriAuPlayer::Create(CriAuObj* object, CriError* err) {
    if (object == nullptr) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* o = static_cast<CriAuObjImpl*>(object);
    auto* p = criAu_NewOnHeap<CriAuPlayerImpl>(o->heap, "AuPlayer");
    if (p == nullptr) {
        criAu_SetError(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
        return nullptr;
    }
    p->object = o;
    p->volume = 1.0f;
    p->next = o->players;
    o->players = p;
    criAu_SetError(err, CRIERR_OK);
    return p;
}

void CriAuPlayerImpl::Destroy(CriError* err) {
    StopParts(0);
    for (CriAuPlayerImpl** q = &object->players; *q != nullptr; q = &(*q)->next) {
        if (*q == this) {
            *q = next;
            break;
        }
    }
    criAu_DeleteOnHeap(object->heap, this);
    criAu_SetError(err, CRIERR_OK);
}

// Voices are let go under the lock before their streams close, because the mixer could otherwise
// still read a ring that was handed back. The lock is a plain std::mutex, so no caller may hold it
// here. With mode 1 a sounding in-memory voice fades out by itself after the parts are forgotten.
// A paused voice is cut instead, as mixVoice skips it and its fade would not finish.
void CriAuPlayerImpl::StopParts(CriSint32 mode) {
    {
        std::lock_guard<std::mutex> guard(object->renderer->lock);
        for (CriSint32 i = 0; i < numParts; ++i) {
            CriAuVoice* v = parts[i].voice;
            if (v == nullptr)
                continue;
            // A streamed voice is cut: its ring goes back to the pool at once.
            if (mode == 1 && v->state == CRIAU_VOICE_PLAYING && !v->paused && v->stream == nullptr)
                v->state = CRIAU_VOICE_RELEASING;
            else
                v->state = CRIAU_VOICE_FREE;
        }
    }
    for (CriSint32 i = 0; i < numParts; ++i)
        if (parts[i].stream != nullptr)
            criAuStream_Close(parts[i].stream);
    numParts = 0;
    // playingSheet is kept apart from sheet since SetCue may select another sheet while this one
    // still sounds. Clearing it means the user count taken in Start is given back once, however
    // often StopParts runs.
    if (playingSheet != nullptr) {
        playingSheet->RemoveUser();
        playingSheet = nullptr;
    }
}

void CriAuPlayerImpl::Stop(CriError* err) { StopWithMode(0, err); }

void CriAuPlayerImpl::StopWithMode(CriSint32 mode, CriError* err) {
    StopParts(mode == 1 ? 1 : 0);
    status = CRIAUPLAYER_STATUS_STOP;
    paused = CRI_FALSE;
    criAu_SetError(err, CRIERR_OK);
}

void CriAuPlayerImpl::SetCue(const CriChar8* name, CriError* err) {
    // Cleared so the previous cue's sheet does not survive a failed lookup; Start takes a null
    // sheet as an error. What already sounds goes on.
    sheet = nullptr;
    std::snprintf(cueName, sizeof(cueName), "\"%s\"", name ? name : "");
    if (name == nullptr || !object->FindCue(name, -1, &sheet, &synthRow)) {
        object->ReportUnknownCue(cueName);
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    criAu_SetError(err, CRIERR_OK);
}

void CriAuPlayerImpl::SetCueById(CriSint32 id, CriError* err) {
    sheet = nullptr;
    std::snprintf(cueName, sizeof(cueName), "id %d", id);
    if (!object->FindCue(nullptr, id, &sheet, &synthRow)) {
        object->ReportUnknownCue(cueName);
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    criAu_SetError(err, CRIERR_OK);
}

// Fills the next slot of parts but raises numParts only once the part is usable, so a failed
// element leaves nothing for StopParts to close. A record with data plays from memory; one without
// is looked up by name in the sheet's stream archive.
CriBool CriAuPlayerImpl::AddElement(const CriChar8* name, CriFloat32 gain, CriFloat32 cents,
                                    const CriAuAisacPatternStandard* const* patterns,
                                    CriSint32 numPatterns) {
    CriAuElementRecord e;
    if (!sheet->GetElementByName(name, &e)) {
        criAu_Report("Audio: cue %s: no sound element \"%s\".", cueName, name);
        return CRI_FALSE;
    }
    if (numParts == kCriAuMaxParts) {
        criAu_Report("Audio: cue %s plays more than %d elements; the rest stay silent.", cueName,
                     kCriAuMaxParts);
        // Running out of slots counts as success, so the cue still plays with the parts it has;
        // CRI_FALSE would make Start drop them.
        return CRI_TRUE;
    }
    CriAuPart& part = parts[numParts];
    part = CriAuPart{};
    part.loops = e.value4 != 0;
    part.gain = gain;
    part.pitchCents = cents;
    for (CriSint32 i = 0; i < numPatterns; ++i)
        part.patterns[i] = patterns[i];
    part.numPatterns = numPatterns;
    if (e.dataSize > 0) {
        if (!criAdx_ReadHeader(e.data, e.dataSize, &part.info, name))
            return CRI_FALSE;
        // decodeGroup does no bounds check on in-memory frames, so a header that promises more
        // data than the element holds has to be turned away here.
        if (criAdx_DataEnd(part.info) > e.dataSize) {
            criAu_Report("Audio: waveform \"%s\" is shorter than its frames.", name);
            return CRI_FALSE;
        }
        part.frames = e.data + part.info.dataOffset;
        ++numParts;
        return CRI_TRUE;
    }
    const CriChar8* path = nullptr;
    CriFsBinderHn binder = sheet->GetStreamingBinder(&path, nullptr);
    CriFsFileLocation location;
    if (binder == nullptr || !criFsBinder_Locate(binder, name, &location)) {
        criAu_Report("Audio: cue %s streams \"%s\", which the stream archive lacks.", cueName,
                     name);
        return CRI_FALSE;
    }
    part.stream = criAuStream_Open(location, name, part.loops);
    if (part.stream == nullptr) {
        criAu_Report("Audio: cue %s: no free stream buffer.", cueName);
        return CRI_FALSE;
    }
    ++numParts;
    return CRI_TRUE;
}

// Walks the tree depth first, handing gain, pitch and patterns down by value. Volumes multiply and
// pitches add: 0.5 above 0.5 gives 0.25, and 100 cents above -300 gives -200. Parts added before a
// failing child stay in the array, and Start clears them with StopParts(0).
CriBool CriAuPlayerImpl::AddParts(CriSint32 row, CriFloat32 gain, CriFloat32 cents,
                                  const CriAuAisacPatternStandard* const* patterns,
                                  CriSint32 numPatterns, CriUint32 depth) {
    CriAuSynthRecord synth;
    if (depth > kMaxSynthDepth || !sheet->GetSynthRecord(row, &synth)) {
        criAu_Report("Audio: cue %s: its synth tree is broken.", cueName);
        return CRI_FALSE;
    }
    gain *= synth.volume;
    cents += synth.pitch;
    // A copy per level keeps one child's patterns from reaching its siblings. Inherited patterns
    // come first; those beyond the array's size are dropped without a report.
    const CriAuAisacPatternStandard* mine[kCriAuMaxPatterns];
    CriSint32 numMine = numPatterns;
    for (CriSint32 i = 0; i < numPatterns; ++i)
        mine[i] = patterns[i];
    CriChar8 name[kCriAuNameSize];
    for (CriSint32 i = 0; numMine < kCriAuMaxPatterns && listEntry(synth.aisacNames, i, name); ++i)
        if (const CriAuAisacPatternStandard* pattern = sheet->FindAisacPattern(name))
            mine[numMine++] = pattern;

    if (synth.kind == 0) {
        if (!listEntry(synth.elements, 0, name)) {
            criAu_Report("Audio: cue %s: synth \"%s\" names no element.", cueName,
                         synth.name ? synth.name : "");
            return CRI_FALSE;
        }
        return AddElement(name, gain, cents, mine, numMine);
    }
    const CriSint32 count = synth.kind == 1 ? listCount(synth.elements) : 0;
    if (count == 0) {
        criAu_Report("Audio: cue %s: synth \"%s\" has nothing to play.", cueName,
                     synth.name ? synth.name : "");
        return CRI_FALSE;
    }
    // Modes other than 1 and 2 play the whole child list together. Mode 1 picks one by remainder,
    // so a random 7 among 3 children gives index 1; mode 2 asks the object whose turn it is for
    // this sheet and row.
    CriSint32 first = 0, last = count - 1;
    if (synth.childMode == 1 || synth.childMode == 2) {
        first = last = static_cast<CriSint32>(
            synth.childMode == 1 ? object->NextRandom() % static_cast<CriUint32>(count)
                                 : object->NextTurn(sheet, row, static_cast<CriUint32>(count)));
    }
    for (CriSint32 i = first; i <= last; ++i) {
        CriError e;
        listEntry(synth.elements, i, name);
        const CriSint32 child = sheet->GetSynthRow(name, &e);
        if (child < 0 || !AddParts(child, gain, cents, mine, numMine, depth + 1)) {
            if (child < 0)
                criAu_Report("Audio: cue %s: no synth \"%s\".", cueName, name);
            return CRI_FALSE;
        }
    }
    return CRI_TRUE;
}

// The caller must hold the renderer lock, as the mixer reads these voice fields. Only patterns on
// the control named "Speed" have an effect, their results multiplied together; a control the
// player has not set falls back to the pattern's default. The stored gain is a target that
// mixVoice ramps to over the next block.
void CriAuPlayerImpl::ApplyParameters() {
    for (CriSint32 i = 0; i < numParts; ++i) {
        CriAuPart& part = parts[i];
        if (part.voice == nullptr)
            continue;
        double speed = 1.0;
        for (CriSint32 k = 0; k < part.numPatterns; ++k) {
            const CriAuAisacPatternStandard* pattern = part.patterns[k];
            if (pattern->controlName == nullptr || std::strcmp(pattern->controlName, "Speed") != 0)
                continue;
            CriFloat32 control = kUnsetControl;
            for (CriSint32 c = 0; c < numControls; ++c)
                if (std::strcmp(controls[c].name, pattern->controlName) == 0)
                    control = controls[c].value;
            speed *= criAuPattern_Evaluate(
                pattern, control == kUnsetControl ? pattern->defaultControl : control);
        }
        const double ratio =
            part.info.sampleRate * std::exp2(part.pitchCents / 1200.0) * speed / kCriAuOutputRate;
        const double clamped = ratio < 1.0 / 64 ? 1.0 / 64 : ratio > 64.0 ? 64.0 : ratio;
        // Source samples per output frame, with 32 fraction bits. A waveform at half the output
        // rate has ratio 0.5, so the step is 0x80000000 and a new sample is taken every second
        // frame; 1200 cents more would make it 1.0. The lower clamp keeps the step above zero, so
        // a voice still moves towards its end.
        part.voice->step = static_cast<CriUint64>(clamped * 4294967296.0);
        part.voice->gain = part.gain * (volume > 0.0f ? volume : 0.0f);
        part.voice->paused = paused;
    }
}

// Acquires and sets up the voices in one lock hold, so the parts begin in the same mixed block and
// none is mixed with its initial zero step. On failure the voices already taken stay in parts for
// the caller's StopParts(0).
CriBool CriAuPlayerImpl::StartVoices() {
    std::lock_guard<std::mutex> guard(object->renderer->lock);
    for (CriSint32 i = 0; i < numParts; ++i) {
        CriAuPart& part = parts[i];
        if (part.stream != nullptr)
            part.info = part.stream->info;
        part.voice = criAuVoice_Acquire(object->renderer, object, sheet, part.info, part.frames,
                                        part.stream, part.loops, 0.0f, 0);
        if (part.voice == nullptr) {
            criAu_Report("Audio: cue %s: no free voice for %u channel(s).", cueName,
                         part.info.channels);
            return CRI_FALSE;
        }
    }
    ApplyParameters();
    // Without this the first block would ramp up from the zero gain given to criAuVoice_Acquire
    // and soften the attack.
    for (CriSint32 i = 0; i < numParts; ++i)
        parts[i].voice->mixGain = parts[i].voice->gain;
    return CRI_TRUE;
}

void CriAuPlayerImpl::Start(CriError* err) {
    StopParts(0);
    paused = CRI_FALSE;
    criAu_SetError(err, CRIERR_OK);
    if (sheet == nullptr) {
        status = CRIAUPLAYER_STATUS_ERROR;  // an unknown cue, reported when it was set
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    playingSheet = sheet;
    sheet->AddUser();
    CriBool streamed = CRI_FALSE;
    CriBool ok = AddParts(synthRow, 1.0f, 0.0f, nullptr, 0, 0);
    for (CriSint32 i = 0; i < numParts; ++i)
        streamed |= parts[i].stream != nullptr;
    if (ok && !streamed)
        ok = StartVoices();
    if (!ok) {
        StopParts(0);
        status = CRIAUPLAYER_STATUS_ERROR;
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    // One streamed part holds back the in-memory ones as well, so that Step can start them
    // together.
    status = streamed ? CRIAUPLAYER_STATUS_PREP : CRIAUPLAYER_STATUS_PLAYING;
}

void CriAuPlayerImpl::Step() {
    if (status != CRIAUPLAYER_STATUS_PREP && status != CRIAUPLAYER_STATUS_PLAYING)
        return;
    CriBool primed = CRI_TRUE;
    for (CriSint32 i = 0; i < numParts; ++i) {
        CriAuStreamSlot* s = parts[i].stream;
        if (s == nullptr)
            continue;
        criAuStream_Step(s);
        if (s->state == CRIAU_STREAM_ERROR) {
            StopParts(0);
            status = CRIAUPLAYER_STATUS_ERROR;
            return;
        }
        primed &= criAuStream_IsPrimed(s);
    }
    if (status == CRIAUPLAYER_STATUS_PREP) {
        if (primed) {
            if (StartVoices()) {
                status = CRIAUPLAYER_STATUS_PLAYING;
            } else {
                StopParts(0);
                status = CRIAUPLAYER_STATUS_ERROR;
            }
        }
        return;
    }
    CriBool ended = CRI_TRUE;
    {
        // In PLAYING the parts have their voices, because StartVoices succeeded first. A DONE
        // voice is not FREE, so criAuVoice_Acquire cannot give its slot away before StopParts lets
        // it go.
        std::lock_guard<std::mutex> guard(object->renderer->lock);
        for (CriSint32 i = 0; i < numParts && ended; ++i)
            ended = parts[i].voice->state == CRIAU_VOICE_DONE;
    }
    if (ended) {
        StopParts(0);
        status = CRIAUPLAYER_STATUS_PLAYEND;
    }
}

CriAuPlayerStatus CriAuPlayerImpl::GetStatus(CriError* err) {
    criAu_SetError(err, CRIERR_OK);
    return static_cast<CriAuPlayerStatus>(status);
}

void CriAuPlayerImpl::UpdateParameters(CriError* err) {
    std::lock_guard<std::mutex> guard(object->renderer->lock);
    ApplyParameters();
    criAu_SetError(err, CRIERR_OK);
}

void CriAuPlayerImpl::ResetParameters(CriError* err) {
    volume = 1.0f;
    numControls = 0;
    criAu_SetError(err, CRIERR_OK);
}

void CriAuPlayerImpl::ReleaseCue(CriError* err) {
    StopWithMode(0, err);
    sheet = nullptr;
}

void CriAuPlayerImpl::SetVolume(CriFloat32 value, CriError* err) {
    volume = value;
    criAu_SetError(err, CRIERR_OK);
}

// Takes effect on existing voices at once. In PREP there are none yet, so the kept flag reaches
// them through ApplyParameters when the cue starts; a later Start clears it.
void CriAuPlayerImpl::Pause(CriBool pause, CriError* err) {
    paused = pause ? CRI_TRUE : CRI_FALSE;
    std::lock_guard<std::mutex> guard(object->renderer->lock);
    for (CriSint32 i = 0; i < numParts; ++i)
        if (parts[i].voice != nullptr)
            parts[i].voice->paused = paused;
    criAu_SetError(err, CRIERR_OK);
}

CriBool CriAuPlayerImpl::IsPaused(CriError* err) {
    criAu_SetError(err, CRIERR_OK);
    return paused;
}

void CriAuPlayerImpl::SetControlByName(const CriChar8* name, CriFloat32 value, CriError* err) {
    if (name == nullptr || std::strlen(name) >= sizeof(controls[0].name)) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return;
    }
    // A repeated name overwrites its entry, so it takes no further slot and works even when the
    // list is full.
    for (CriSint32 i = 0; i < numControls; ++i) {
        if (std::strcmp(controls[i].name, name) == 0) {
            controls[i].value = value;
            criAu_SetError(err, CRIERR_OK);
            return;
        }
    }
    if (numControls == kCriAuMaxControls) {
        criAu_Report("Audio: a player keeps %d named controls at most.", kCriAuMaxControls);
        criAu_SetError(err, CRIERR_NG);
        return;
    }
    std::strcpy(controls[numControls].name, name);
    controls[numControls++].value = value;
    criAu_SetError(err, CRIERR_OK);
}
