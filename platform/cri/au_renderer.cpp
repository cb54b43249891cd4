// The renderer: voices decoded, resampled (linear interpolation) and mixed
// into six channel buffers, one block at a time under the renderer lock.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/cri/au_internal.h"

namespace {

// Mixes playing voices into float channel buffers and hands them out in blocks. GetData splits a
// request, and for each block it takes the lock, lets MixBlock clear the scratch and add the
// voices, then copies six channels or mixes them down to two. mixVoice pulls samples through
// fetch, which calls decodeGroup when the decoded frames are used up. Voices live in a fixed
// array: criAuVoice_Acquire claims a FREE slot, and the mixer moves it to DONE or back to FREE.
// The voice functions take no lock themselves, so the caller must hold it.
constexpr CriFloat32 kHalfPower = 0.70710678f;  // -3 dB
constexpr CriFloat32 kSampleScale = 1.0f / 32768.0f;

enum Fetch { FETCH_OK, FETCH_END, FETCH_STARVED };

// Goes through the fields without stopping at the first bad one, so a single Create call reports
// them together.
CriBool checkConfig(const CriSoundRendererBasicConfig& c) {
    CriBool ok = CRI_TRUE;
    if (c.srate != static_cast<CriFloat32>(kCriAuOutputRate)) {
        criAu_Report("Audio: renderer srate %g is not %d.", static_cast<double>(c.srate),
                     kCriAuOutputRate);
        ok = CRI_FALSE;
    }
    if (c.num_samples_output < kCriAuOutputBlock || c.num_samples_output > kCriAuOutputMaxPull ||
        c.num_samples_output % kCriAuOutputBlock != 0) {
        criAu_Report("Audio: renderer num_samples_output %d is not a multiple of %d up to %d.",
                     c.num_samples_output, kCriAuOutputBlock, kCriAuOutputMaxPull);
        ok = CRI_FALSE;
    }
    if (c.max_voices < 1 || c.max_voices > 256) {
        criAu_Report("Audio: renderer max_voices %d is not 1 to 256.", c.max_voices);
        ok = CRI_FALSE;
    }
    if (c.max_voice_channels < 1 ||
        c.max_voice_channels > static_cast<CriSint32>(kCriAdxMaxChannels)) {
        criAu_Report("Audio: renderer max_voice_channels %d is not 1 or 2.", c.max_voice_channels);
        ok = CRI_FALSE;
    }
    return ok;
}

// Decodes the frame group that holds the voice's next sample.
Fetch decodeGroup(CriAuVoice* v) {
    const CriUint32 groupBytes = criAdx_GroupBytes(v->info);
    // ADX predicts each sample from the ones before it, so the history as it stood before the
    // group at loopStart is saved on the first pass. fetch restores it at each wrap; otherwise the
    // loop's start would decode from the history of its end.
    if (v->loops && !v->loopHistSaved && v->sample == v->loopStart) {
        std::memcpy(v->loopHist, v->hist, sizeof(v->hist));
        v->loopHistSaved = CRI_TRUE;
    }
    const CriUint8* bytes = nullptr;
    CriUint64 consumed = 0;
    if (v->stream != nullptr) {
        CriAuStreamSlot* s = v->stream;
        consumed = s->consumed.load(std::memory_order_relaxed);
        // written and consumed are running totals, not ring positions, so their difference is the
        // number of bytes ready. The group is then read in one piece, so it must not straddle the
        // ring's end.
        if (s->written.load(std::memory_order_acquire) - consumed < groupBytes)
            return FETCH_STARVED;
        bytes = s->ring + consumed % s->capacity;
    } else {
        bytes = v->frames + static_cast<size_t>(v->sample / kCriAdxFrameSamples) * groupBytes;
    }
    for (CriUint32 ch = 0; ch < v->info.channels; ++ch)
        criAdx_DecodeFrame(bytes + ch * kCriAdxFrameBytes, v->info.k1, v->info.k2, v->hist[ch],
                           v->decoded[ch]);
    if (v->stream != nullptr)
        v->stream->consumed.store(consumed + groupBytes, std::memory_order_release);
    v->decodedIndex = v->sample % kCriAdxFrameSamples;
    return FETCH_OK;
}

// The voice's next source sample of every channel.
Fetch fetch(CriAuVoice* v, CriFloat32* out) {
    // The wrap comes before the end test, because a loop may end exactly at numSamples. An index
    // of kCriAdxFrameSamples marks the decoded group as used up and forces a new decode. A stream
    // is not moved here: its next bytes must already be the group that holds loopStart.
    if (v->loops && v->sample == v->loopEnd) {
        v->sample = v->loopStart;
        v->decodedIndex = kCriAdxFrameSamples;
        std::memcpy(v->hist, v->loopHist, sizeof(v->hist));
    }
    if (v->sample >= v->info.numSamples)
        return FETCH_END;
    if (v->decodedIndex >= kCriAdxFrameSamples) {
        const Fetch r = decodeGroup(v);
        if (r != FETCH_OK)
            return r;
    }
    for (CriUint32 ch = 0; ch < v->info.channels; ++ch)
        out[ch] = v->decoded[ch][v->decodedIndex] * kSampleScale;
    ++v->decodedIndex;
    ++v->sample;
    return FETCH_OK;
}

// Mixes up to `frames` frames of one voice into the block's channels. The
// resampler's state lives in locals inside the loop (the output buffers
// could alias the voice as far as the compiler knows) and goes back at the end.
void mixVoice(CriAuVoice* v, CriFloat32* const* out, CriSint32 frames) {
    const CriFloat32 from = v->mixGain;
    const CriFloat32 to = v->gain;
    // Updated before the pause test, so a gain changed during a pause applies without a ramp on
    // resuming.
    v->mixGain = to;
    if (v->paused)
        return;
    const bool stereo = v->info.channels == 2;
    // A mono voice goes to the centre channel, from which criAu_MixDownStereo feeds both sides.
    CriFloat32* const left = stereo ? out[0] : out[2];
    CriFloat32* const right = out[1];
    const bool releasing = v->state == CRIAU_VOICE_RELEASING;
    const CriFloat32 ramp = (to - from) / static_cast<CriFloat32>(frames);
    const CriUint64 step = v->step;
    CriFloat32 cur0 = v->cur[0], cur1 = v->cur[1], nxt0 = v->nxt[0], nxt1 = v->nxt[1];
    CriUint32 phase = v->phase;
    CriSint32 pending = v->pending;
    CriSint32 release = v->releaseLeft;
    CriSint32 i = 0;
    for (; i < frames; ++i) {
        bool stop = false;
        // pending counts the source samples still to be shifted into the cur and nxt pair. It is
        // stored back even when the stream starves, so the next block continues at the same place.
        while (pending > 0) {
            CriFloat32 next[kCriAdxMaxChannels] = {0.0f, 0.0f};
            const Fetch r = fetch(v, next);
            if (r == FETCH_STARVED) {
                stop = true;  // silent until the stream catches up
                break;
            }
            // The first end lets the zeros in next through, so the last real sample is
            // interpolated towards silence; the second means that is over, and the voice stops. A
            // releasing voice goes straight to FREE because StopParts has already forgotten its
            // part, while DONE waits for the player to notice.
            if (r == FETCH_END && ++v->tail >= 2) {
                v->state = releasing ? CRIAU_VOICE_FREE : CRIAU_VOICE_DONE;
                stop = true;
                break;
            }
            cur0 = nxt0;
            cur1 = nxt1;
            nxt0 = next[0];
            nxt1 = next[1];
            --pending;
        }
        if (stop)
            break;
        // Using i + 1 makes the last frame of the block reach the target: from 0 to 1 over 4
        // frames gives 0.25, 0.5, 0.75 and 1.
        CriFloat32 g = from + ramp * static_cast<CriFloat32>(i + 1);
        if (releasing) {
            if (release <= 0) {
                v->state = CRIAU_VOICE_FREE;
                break;
            }
            // The factor falls from 1 on the first released frame to 1 / kCriAuReleaseFrames on
            // the last; the count carries over between blocks.
            g *= static_cast<CriFloat32>(release--) / kCriAuReleaseFrames;
        }
        const CriFloat32 t = static_cast<CriFloat32>(phase) * (1.0f / 4294967296.0f);
        left[i] += (cur0 + (nxt0 - cur0) * t) * g;
        if (stereo)
            right[i] += (cur1 + (nxt1 - cur1) * t) * g;
        // The upper half of the sum is the number of source samples to advance. A step of 1.5 from
        // phase 0.5 gives 2.0: phase 0 and two samples pending.
        const CriUint64 acc = static_cast<CriUint64>(phase) + step;
        phase = static_cast<CriUint32>(acc);
        pending = static_cast<CriSint32>(acc >> 32);
    }
    v->cur[0] = cur0;
    v->cur[1] = cur1;
    v->nxt[0] = nxt0;
    v->nxt[1] = nxt1;
    v->phase = phase;
    v->pending = pending;
    v->releaseLeft = release;
}

}  // namespace

void criAu_SetError(CriError* err, CriError value) {
    if (err != nullptr)
        *err = value;
}

void criAu_Report(const CriChar8* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    criErr_Notify(text, 0, 0);
}

void criAu_MixDownStereo(const CriFloat32* const* six, CriSint32 numSamples, CriFloat32* left,
                         CriFloat32* right) {
    // Channel 3 is left out of the mix. The sum is not clipped here; a mono voice at 0.5 arrives
    // as about 0.354 on each side.
    for (CriSint32 i = 0; i < numSamples; ++i) {
        const CriFloat32 centre = six[2][i] * kHalfPower;
        left[i] = six[0][i] + centre + six[4][i] * kHalfPower;
        right[i] = six[1][i] + centre + six[5][i] * kHalfPower;
    }
}

CriSoundRendererBasic* CriSoundRendererBasic::Create(CriHeap heap,
                                                     const CriSoundRendererBasicConfig* config,
                                                     CriError* err) {
    if (heap == nullptr || config == nullptr || !checkConfig(*config)) {
        criAu_SetError(err, CRIERR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* r = criAu_NewOnHeap<CriAuRenderer>(heap, "SoundRendererBasic");
    void* voices = criHeap_Alloc(
        heap, static_cast<CriSint32>(sizeof(CriAuVoice) * static_cast<size_t>(config->max_voices)),
        "SoundRendererVoices", 8);
    void* scratch =
        criHeap_Alloc(heap,
                      static_cast<CriSint32>(sizeof(CriFloat32) * kCriAuRendererChannels *
                                             static_cast<size_t>(config->num_samples_output)),
                      "SoundRendererMix", 16);
    if (r == nullptr || voices == nullptr || scratch == nullptr) {
        criHeap_Free(heap, scratch);
        criHeap_Free(heap, voices);
        if (r != nullptr)
            criAu_DeleteOnHeap(heap, r);
        criAu_SetError(err, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
        return nullptr;
    }
    r->heap = heap;
    r->config = *config;
    r->voices = static_cast<CriAuVoice*>(voices);
    r->numVoices = config->max_voices;
    // The array is raw heap memory on which no constructor has run, so zeroing gives its fields
    // defined values before the states are first read.
    std::memset(r->voices, 0, sizeof(CriAuVoice) * static_cast<size_t>(r->numVoices));
    r->scratch = static_cast<CriFloat32*>(scratch);
    criAu_SetError(err, CRIERR_OK);
    return r;
}

void CriAuRenderer::Destroy(CriError* err) {
    CriHeap h = heap;
    criHeap_Free(h, scratch);
    criHeap_Free(h, voices);
    criAu_DeleteOnHeap(h, this);
    criAu_SetError(err, CRIERR_OK);
}

void CriAuRenderer::MixBlock(CriSint32 frames) {
    const CriSint32 block = config.num_samples_output;
    CriFloat32* out[kCriAuRendererChannels];
    for (CriSint32 ch = 0; ch < kCriAuRendererChannels; ++ch) {
        out[ch] = scratch + ch * block;
        std::memset(out[ch], 0, sizeof(CriFloat32) * static_cast<size_t>(frames));
    }
    for (CriSint32 i = 0; i < numVoices; ++i) {
        CriAuVoice* v = &voices[i];
        if (v->state == CRIAU_VOICE_PLAYING || v->state == CRIAU_VOICE_RELEASING)
            mixVoice(v, out, frames);
    }
}

CriSint32 CriAuRenderer::GetData(CriSint32 numChannels, CriSint32 numSamples,
                                 CriFloat32* const* buffers) {
    if (numChannels < 2 || numSamples < 0 || buffers == nullptr)
        return 0;
    const CriSint32 block = config.num_samples_output;
    const CriFloat32* six[kCriAuRendererChannels];
    for (CriSint32 ch = 0; ch < kCriAuRendererChannels; ++ch)
        six[ch] = scratch + ch * block;
    for (CriSint32 done = 0; done < numSamples; done += block) {
        // The last piece may be short: 600 samples in blocks of 256 go as 256, 256 and 88. Locking
        // per block gives a waiting player thread a chance between them.
        const CriSint32 n = numSamples - done < block ? numSamples - done : block;
        std::lock_guard<std::mutex> guard(lock);
        MixBlock(n);
        // Three to five channels get the stereo mix in the first two and silence in the rest.
        if (numChannels >= kCriAuRendererChannels) {
            for (CriSint32 ch = 0; ch < numChannels; ++ch) {
                if (ch < kCriAuRendererChannels)
                    std::memcpy(buffers[ch] + done, six[ch], sizeof(CriFloat32) * n);
                else
                    std::memset(buffers[ch] + done, 0, sizeof(CriFloat32) * n);
            }
        } else {
            criAu_MixDownStereo(six, n, buffers[0] + done, buffers[1] + done);
            for (CriSint32 ch = 2; ch < numChannels; ++ch)
                std::memset(buffers[ch] + done, 0, sizeof(CriFloat32) * n);
        }
    }
    return numSamples;
}

CriAuVoice* criAuVoice_Acquire(CriAuRenderer* renderer, const void* owner, const void* source,
                               const CriAdxInfo& info, const CriUint8* frames,
                               CriAuStreamSlot* stream, CriBool loops, CriFloat32 gain,
                               CriUint64 step) {
    if (static_cast<CriSint32>(info.channels) > renderer->config.max_voice_channels)
        return nullptr;
    for (CriSint32 i = 0; i < renderer->numVoices; ++i) {
        CriAuVoice* v = &renderer->voices[i];
        if (v->state != CRIAU_VOICE_FREE)
            continue;
        std::memset(v, 0, sizeof(*v));
        v->state = CRIAU_VOICE_PLAYING;
        v->owner = owner;
        v->source = source;
        v->info = info;
        v->frames = frames;
        v->stream = stream;
        v->loops = loops;
        // A looping voice whose waveform has no loop points repeats from 0 to numSamples.
        v->loopStart = loops && info.hasLoop ? info.loopStart : 0;
        v->loopEnd = loops && info.hasLoop ? info.loopEnd : info.numSamples;
        v->gain = gain;
        v->mixGain = gain;
        v->step = step;
        v->pending = 2;  // the first two samples before the first output frame
        v->decodedIndex = kCriAdxFrameSamples;
        v->releaseLeft = kCriAuReleaseFrames;
        return v;
    }
    return nullptr;
}

// A voice matches by owner or by source, and a null argument matches nothing. Matches are cut
// without a fade, so the mixer stops reading their data from the next block on; the renderer lock
// must be held.
void criAuVoice_FreeAll(CriAuRenderer* renderer, const void* owner, const void* source) {
    for (CriSint32 i = 0; i < renderer->numVoices; ++i) {
        CriAuVoice* v = &renderer->voices[i];
        if (v->state != CRIAU_VOICE_FREE &&
            ((owner != nullptr && v->owner == owner) || (source != nullptr && v->source == source)))
            v->state = CRIAU_VOICE_FREE;
    }
}
