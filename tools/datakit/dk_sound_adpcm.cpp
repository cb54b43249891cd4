// The ADPCM encoder. Header, big-endian: 0x8000, data offset - 4, encoding 3,
// frame size 18, 4 bits, channels, sample rate, samples per channel, cutoff,
// version 4, flags 0, loop flag, loop start, loop end; frames start at 32.
// A frame: 16-bit scale, then 32 signed 4-bit steps, high nibble first; the
// decoder adds step * scale to the prediction (k1 h1 + k2 h2) >> 12.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_sound.h"

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr int kFrameSamples = 32;
constexpr size_t kFrameBytes = 18;

struct Predictor {
    int k1 = 0, k2 = 0;
};

Predictor predictorFor(uint32_t cutoff, uint32_t rate) {
    const double twoPi = 6.283185307179586;
    const double root2 = std::sqrt(2.0);
    const double a = root2 - std::cos(twoPi * cutoff / rate);
    const double b = root2 - 1.0;
    const double under = std::max(0.0, (a + b) * (a - b));
    const double c = (a - std::sqrt(under)) / b;
    return {static_cast<int>(std::lround(c * 8192.0)),
            static_cast<int>(std::lround(-c * c * 4096.0))};
}

int clamp16(int v) { return std::min(32767, std::max(-32768, v)); }

// Encodes one frame with `scale` from history (h1, h2); returns the squared
// error, the steps and the history after the frame.
double tryFrame(const int* x, int scale, const Predictor& p, int h1, int h2, int* steps, int* outH1,
                int* outH2) {
    double error = 0.0;
    for (int i = 0; i < kFrameSamples; ++i) {
        const int predicted = (p.k1 * h1 + p.k2 * h2) >> 12;
        int d = 0;
        if (scale > 0) {
            const double q = static_cast<double>(x[i] - predicted) / scale;
            d = std::clamp(static_cast<int>(std::lround(q)), -8, 7);
        }
        const int s = clamp16(d * scale + predicted);
        error += static_cast<double>(s - x[i]) * (s - x[i]);
        steps[i] = d;
        h2 = h1;
        h1 = s;
    }
    *outH1 = h1;
    *outH2 = h2;
    return error;
}

}  // namespace

std::vector<uint8_t> dkAdpcmEncode(const std::vector<int16_t>& samples, int channels,
                                   const DkAdpcmOptions& options) {
    if (channels < 1 || channels > 2)
        return {};
    const size_t perChannel = samples.size() / static_cast<size_t>(channels);
    const size_t frames = (perChannel + kFrameSamples - 1) / kFrameSamples;
    std::vector<uint8_t> out(kHeaderBytes + frames * kFrameBytes * static_cast<size_t>(channels),
                             0);
    dkPutBig16(out, 0, 0x8000);
    dkPutBig16(out, 2, kHeaderBytes - 4);
    out[4] = 3;
    out[5] = kFrameBytes;
    out[6] = 4;
    out[7] = static_cast<uint8_t>(channels);
    dkPutBig32(out, 8, options.sampleRate);
    dkPutBig32(out, 12, static_cast<uint32_t>(perChannel));
    dkPutBig16(out, 16, options.cutoff);
    out[18] = 4;
    dkPutBig32(out, 20, options.loop ? 1 : 0);
    dkPutBig32(out, 24, options.loop ? options.loopStart : 0);
    dkPutBig32(out, 28, options.loop ? options.loopEnd : 0);

    const Predictor p = predictorFor(options.cutoff, options.sampleRate);
    for (int ch = 0; ch < channels; ++ch) {
        int h1 = 0, h2 = 0;
        for (size_t f = 0; f < frames; ++f) {
            int x[kFrameSamples];
            for (int i = 0; i < kFrameSamples; ++i) {
                const size_t n = f * kFrameSamples + static_cast<size_t>(i);
                x[i] = n < perChannel
                           ? samples[n * static_cast<size_t>(channels) + static_cast<size_t>(ch)]
                           : 0;
            }
            // The largest step the prediction leaves, from the true samples,
            // gives a first scale; a few around it are tried closed-loop.
            int peak = 0, a1 = h1, a2 = h2;
            for (int i = 0; i < kFrameSamples; ++i) {
                peak = std::max(peak, std::abs(x[i] - ((p.k1 * a1 + p.k2 * a2) >> 12)));
                a2 = a1;
                a1 = x[i];
            }
            const int base = (peak + 6) / 7;
            int bestSteps[kFrameSamples] = {};
            int bestScale = 0, bestH1 = h1, bestH2 = h2;
            double best = -1.0;
            for (double factor : {0.8, 0.9, 1.0, 1.15, 1.3, 1.6, 2.0}) {
                const int scale = std::min(0x7FFF, static_cast<int>(std::ceil(base * factor)));
                int steps[kFrameSamples], n1 = 0, n2 = 0;
                const double e = tryFrame(x, scale, p, h1, h2, steps, &n1, &n2);
                if (best < 0.0 || e < best) {
                    best = e;
                    bestScale = scale;
                    bestH1 = n1;
                    bestH2 = n2;
                    std::copy(steps, steps + kFrameSamples, bestSteps);
                }
            }
            h1 = bestH1;
            h2 = bestH2;
            const size_t at =
                kHeaderBytes +
                (f * static_cast<size_t>(channels) + static_cast<size_t>(ch)) * kFrameBytes;
            dkPutBig16(out, at, static_cast<uint32_t>(bestScale));
            for (int i = 0; i < kFrameSamples; i += 2)
                out[at + 2 + static_cast<size_t>(i / 2)] =
                    static_cast<uint8_t>((bestSteps[i] & 0xF) << 4 | (bestSteps[i + 1] & 0xF));
        }
    }
    return out;
}
