// The waveform format of sound elements: 4-bit ADPCM in the ADX frame layout.
// tools/datakit writes it from this description.
//
// Header, big-endian:
//   0   u16  0x8000
//   2   u16  data offset - 4: the first frame starts at this value + 4
//   4   u8   encoding, 3: fixed second-order prediction
//   5   u8   frame size, 18
//   6   u8   bits per sample, 4
//   7   u8   channels, 1 or 2
//   8   u32  sample rate in Hz
//   12  u32  samples per channel
//   16  u16  cutoff frequency of the prediction in Hz
//   18  u8   header version, 4
//   19  u8   flags, 0
//   20  u32  loop flag: 1 when the two loop points below hold
//   24  u32  loop start, a sample index that is a multiple of 32
//   28  u32  loop end (exclusive), a multiple of 32 or the sample count
//   32       zero padding up to the data offset
//
// Frames follow in groups, one 18-byte frame per channel in channel order:
// a u16 scale (0 to 0x7FFF), then 32 samples, two to a byte, high nibble
// first, each a signed 4-bit step d. Each channel keeps its last two output
// samples h1 and h2 (0 at the start) and decodes
//   s = clamp16(d * scale + ((k1 * h1 + k2 * h2) >> 12))
// with the prediction coefficients of the cutoff frequency f at rate r:
//   a = sqrt(2) - cos(2 pi f / r), b = sqrt(2) - 1,
//   c = (a - sqrt(max(0, (a + b)(a - b)))) / b,
//   k1 = round(8192 c), k2 = round(-4096 c^2).
// A loop jumps from the loop end back to the loop start with the history the
// decoder had when it first reached the loop start.
#pragma once

#include "platform/cri/cri.h"

inline constexpr CriUint32 kCriAdxHeaderSize = 32;
inline constexpr CriUint32 kCriAdxFrameBytes = 18;
inline constexpr CriUint32 kCriAdxFrameSamples = 32;
inline constexpr CriUint32 kCriAdxMaxChannels = 2;

struct CriAdxInfo {
    CriUint32 dataOffset;
    CriUint32 channels;
    CriUint32 sampleRate;
    CriUint32 numSamples;  // per channel
    CriUint32 cutoff;
    CriBool hasLoop;
    CriUint32 loopStart;
    CriUint32 loopEnd;
    CriSint32 k1, k2;  // prediction coefficients, 4.12 fixed point
};

// Reads and checks a header from the first `size` bytes of a waveform; false
// (with one line naming `what`) when it is not one this decoder plays.
CriBool criAdx_ReadHeader(const CriUint8* bytes, CriUint32 size, CriAdxInfo* info,
                          const CriChar8* what);
// Bytes of one frame group (a frame of every channel).
inline CriUint32 criAdx_GroupBytes(const CriAdxInfo& info) {
    return kCriAdxFrameBytes * info.channels;
}
// Frame groups that hold every sample.
inline CriUint32 criAdx_NumGroups(const CriAdxInfo& info) {
    return (info.numSamples + kCriAdxFrameSamples - 1) / kCriAdxFrameSamples;
}
// Bytes from the start of the waveform to the end of its last frame group.
inline CriUint64 criAdx_DataEnd(const CriAdxInfo& info) {
    return static_cast<CriUint64>(info.dataOffset) +
           static_cast<CriUint64>(criAdx_NumGroups(info)) * criAdx_GroupBytes(info);
}
// The coefficients of a cutoff frequency at a sample rate.
void criAdx_Coefficients(CriUint32 cutoff, CriUint32 sampleRate, CriSint32* k1, CriSint32* k2);
// Decodes one 18-byte frame of one channel; hist holds h1 and h2 in and out.
void criAdx_DecodeFrame(const CriUint8* frame, CriSint32 k1, CriSint32 k2, CriSint32 hist[2],
                        CriSint16 out[kCriAdxFrameSamples]);
