// ADPCM waveforms in the ADX frame layout: header and frame decoding.
#include "platform/cri/au_adpcm.h"

#include <cmath>
#include <cstdio>

namespace {

CriUint32 be16(const CriUint8* p) { return static_cast<CriUint32>(p[0] << 8 | p[1]); }
CriUint32 be32(const CriUint8* p) {
    // The casts come before the shifts because a top byte of 0x80 or more would not fit a signed
    // int once shifted by 24.
    return static_cast<CriUint32>(p[0]) << 24 | static_cast<CriUint32>(p[1]) << 16 |
           static_cast<CriUint32>(p[2]) << 8 | p[3];
}

// Returns CRI_FALSE so that a failed check can report and leave in one statement.
CriBool refuse(const CriChar8* what, const CriChar8* why) {
    char text[256];
    std::snprintf(text, sizeof(text), "Audio: waveform \"%s\": %s.", what ? what : "", why);
    criErr_Notify(text, 0, 0);
    return CRI_FALSE;
}

}  // namespace

// At a cutoff of a quarter of the rate the cosine is 0, so a = 1.4142 and c = 0.1497, which gives
// k1 = 1227 and k2 = -92.
void criAdx_Coefficients(CriUint32 cutoff, CriUint32 sampleRate, CriSint32* k1, CriSint32* k2) {
    const double pi = 3.14159265358979323846;
    const double a = std::sqrt(2.0) - std::cos(2.0 * pi * cutoff / sampleRate);
    const double b = std::sqrt(2.0) - 1.0;
    const double d = (a + b) * (a - b);
    // a is never below b, so d can turn negative only through rounding at very low cutoffs.
    const double c = (a - std::sqrt(d > 0.0 ? d : 0.0)) / b;
    *k1 = static_cast<CriSint32>(std::lround(8192.0 * c));
    *k2 = static_cast<CriSint32>(std::lround(-4096.0 * c * c));
}

// Use info only after a true result: a refusal can leave it partly filled, with k1 and k2 still 0.
// The size is checked against the header alone, not against the frames.
CriBool criAdx_ReadHeader(const CriUint8* bytes, CriUint32 size, CriAdxInfo* info,
                          const CriChar8* what) {
    *info = CriAdxInfo{};
    if (bytes == nullptr || size < kCriAdxHeaderSize)
        return refuse(what, "shorter than its header");
    if (be16(bytes) != 0x8000 || bytes[4] != 3 || bytes[5] != kCriAdxFrameBytes || bytes[6] != 4)
        return refuse(what, "not 4-bit ADPCM in 18-byte frames");
    info->dataOffset = be16(bytes + 2) + 4;
    info->channels = bytes[7];
    info->sampleRate = be32(bytes + 8);
    info->numSamples = be32(bytes + 12);
    info->cutoff = be16(bytes + 16);
    info->hasLoop = be32(bytes + 20) == 1;
    info->loopStart = be32(bytes + 24);
    info->loopEnd = be32(bytes + 28);
    if (info->dataOffset < kCriAdxHeaderSize)
        return refuse(what, "its frames overlap the header");
    if (info->channels < 1 || info->channels > kCriAdxMaxChannels)
        return refuse(what, "not mono or stereo");
    if (info->sampleRate < 1000 || info->sampleRate > 192000)
        return refuse(what, "sample rate out of range");
    if (info->cutoff == 0 || info->cutoff * 2 >= info->sampleRate)
        return refuse(what, "cutoff frequency out of range");
    // Loop points must fall on frame boundaries, except that the end may be the last sample. With
    // 100 samples, 32 to 96 and 32 to 100 pass, while 32 to 90 is refused.
    if (info->hasLoop &&
        (info->loopStart % kCriAdxFrameSamples != 0 || info->loopStart >= info->loopEnd ||
         info->loopEnd > info->numSamples ||
         (info->loopEnd % kCriAdxFrameSamples != 0 && info->loopEnd != info->numSamples)))
        return refuse(what, "loop points out of range");
    criAdx_Coefficients(info->cutoff, info->sampleRate, &info->k1, &info->k2);
    return CRI_TRUE;
}

// Frames of a channel must be decoded in order with that channel's own hist, since each sample is
// predicted from the two before it.
void criAdx_DecodeFrame(const CriUint8* frame, CriSint32 k1, CriSint32 k2, CriSint32 hist[2],
                        CriSint16 out[kCriAdxFrameSamples]) {
    const CriSint32 scale = static_cast<CriSint32>(be16(frame));
    CriSint32 h1 = hist[0], h2 = hist[1];
    for (CriUint32 i = 0; i < kCriAdxFrameSamples; ++i) {
        const CriUint8 byte = frame[2 + i / 2];
        const CriSint32 nibble = (i & 1) ? (byte & 0x0F) : (byte >> 4);
        const CriSint32 d = nibble >= 8 ? nibble - 16 : nibble;
        // From silence with scale 100, k1 = 1227 and k2 = -92, the byte 0x7F holds steps 7 and -1.
        // The first sample is 700, the second -100 + (1227 * 700 >> 12) = 109.
        CriSint32 s = d * scale + ((k1 * h1 + k2 * h2) >> 12);
        // The clamped value also becomes history, which keeps the products above within 32 bits.
        s = s < -32768 ? -32768 : s > 32767 ? 32767 : s;
        out[i] = static_cast<CriSint16>(s);
        h2 = h1;
        h1 = s;
    }
    hist[0] = h1;
    hist[1] = h2;
}
