// main.conf: 53 bytes, little-endian.
#include "tools/datakit/datakit.h"

// Writes each field at a fixed offset into a zeroed buffer; the nine keys take bytes 13 to 48,
// directly before endNumber, so resizing any field would shift those after it.
DkBytes dkWriteMainConf(const DkMainConf& conf) {
    DkBytes out(53, 0);
    dkPut32(out, 0, conf.magic);
    dkPut16(out, 4, static_cast<uint16_t>(conf.width));
    dkPut16(out, 6, static_cast<uint16_t>(conf.height));
    dkPut8(out, 8, conf.fullScreen);
    dkPut8(out, 9, conf.language);
    dkPut8(out, 10, conf.input);
    dkPut8(out, 11, conf.vibration);
    dkPut8(out, 12, static_cast<uint8_t>(conf.adapter));
    for (int i = 0; i < 9; ++i) {
        dkPut32(out, 13 + 4 * i, conf.keys[i]);
    }
    dkPut32(out, 49, conf.endNumber);
    return out;
}
