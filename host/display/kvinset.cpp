// The inset record written and read field by field at its offsets.
#include "kvinset.h"

#include <cstring>

namespace {

// Offsets are contiguous from byte 8 on: the units area runs 20 to 1047, the audio name 1104 to
// 2135, and the build level ends at 2143, the last byte. Resizing one field moves those after it
// and breaks the exact-size check on reading.
constexpr int kUnitsAt = 8, kUnitsAreaAt = 20, kDestAt = 1048, kClipAt = 1064, kScaleAt = 1080;
constexpr int kTransitionOnAt = 1088, kAudioOnAt = 1092, kEffectAt = 1096, kSpeedAt = 1100, kAudioFileAt = 1104;
constexpr int kVolumeAt = 2136, kBuildLevelAt = 2140;

// Goes through unsigned, so a negative keeps its two's complement bytes whatever the machine's
// byte order: -2 is stored as FE FF FF FF.
void put(uint8_t* b, int at, int32_t v) {
  for (int k = 0; k < 4; k++) b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}
int32_t get(const uint8_t* b, int at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; k++) v |= uint32_t(b[at + k]) << (8 * k);
  return int32_t(v);
}
uint8_t bit(bool on, int at) { return on ? uint8_t(1u << at) : 0; }
bool has(uint8_t byte, int at) { return byte & (1u << at); }

}  // namespace

// A null d still gives a full-size record, all zeros, which KvExtractInsetFromKEL accepts with 0.
KelData KvMakeInsetData(const HostInsetData* d) {
  uint8_t b[kInsetDataSize] = {};
  if (d) {
    for (int k = 0; k < 4; k++) b[k] = uint8_t(d->given >> (8 * k));
    // Byte 4 is shared: mask bits 32 to 34 sit in bits 0 to 2, three flags in 3 to 5, the scale
    // mode in 6 and 7. kGivenBuildLevel (bit 33) thus becomes 0x02 here, and scale mode 2 becomes
    // 0x80.
    b[4] = uint8_t((d->given >> 32) & 0x07) | bit(d->noHourglass, 3) | bit(d->drawDirect, 4) | bit(d->showAsIcon, 5) |
           uint8_t((d->scaleMode & 3) << 6);
    b[5] = bit(d->keepAspect, 0) | bit(d->centre, 1) | bit(d->widgetBackground, 2) | bit(d->clearColour, 3) |
           bit(d->clear, 4) | bit(d->pageBackground, 5) | uint8_t((d->border & 3) << 6);
    b[6] = bit(d->fillWindow, 0);  // bit 1 is always written clear
    put(b, kUnitsAt, d->dotsPerInch);
    put(b, kUnitsAt + 4, d->dotsPerUnit);
    put(b, kUnitsAt + 8, d->digits);
    std::memcpy(b + kUnitsAreaAt, d->unitsArea, kInsetUnitsAreaSize);
    for (int k = 0; k < 4; k++) put(b, kDestAt + 4 * k, d->dest[k]), put(b, kClipAt + 4 * k, d->clip[k]);
    put(b, kScaleAt, d->xScale);
    put(b, kScaleAt + 4, d->yScale);
    put(b, kTransitionOnAt, d->transitionOn);
    put(b, kAudioOnAt, d->audioOn);
    put(b, kEffectAt, d->transitionEffect);
    put(b, kSpeedAt, d->transitionSpeed);
    std::memcpy(b + kAudioFileAt, d->audioFile, kInsetAudioFileSize);
    // Overwrites the last byte, so a name filling the field is cut to 1031 characters.
    b[kAudioFileAt + kInsetAudioFileSize - 1] = 0;
    put(b, kVolumeAt, d->volume);
    put(b, kBuildLevelAt, d->buildLevel);
  }
  return KvMakeBinaryData(kInsetDataSize, b);
}

int KvExtractInsetFromKEL(KelData value, HostInsetData* out) {
  if (!out) return 1;
  // Zeroed before any check, so each later failure leaves zeros; the mask is also built up by OR
  // and needs to start from 0.
  std::memset(out, 0, sizeof *out);
  if (!KvIsBinary(value) || KvBinarySize(value) != kInsetDataSize) return 1;
  const uint8_t* b = KvBinaryBytesPtr(value);
  if (!b) return 1;
  for (int k = 0; k < 4; k++) out->given |= uint64_t(b[k]) << (8 * k);
  // Widened before the shift, since moving a 32-bit value by 32 is undefined.
  out->given |= uint64_t(b[4] & 0x07) << 32;
  out->noHourglass = has(b[4], 3), out->drawDirect = has(b[4], 4), out->showAsIcon = has(b[4], 5);
  out->scaleMode = b[4] >> 6;
  out->keepAspect = has(b[5], 0), out->centre = has(b[5], 1), out->widgetBackground = has(b[5], 2);
  out->clearColour = has(b[5], 3), out->clear = has(b[5], 4), out->pageBackground = has(b[5], 5);
  out->border = b[5] >> 6;
  out->fillWindow = has(b[6], 0);
  out->dotsPerInch = get(b, kUnitsAt), out->dotsPerUnit = get(b, kUnitsAt + 4), out->digits = get(b, kUnitsAt + 8);
  std::memcpy(out->unitsArea, b + kUnitsAreaAt, kInsetUnitsAreaSize);
  for (int k = 0; k < 4; k++) out->dest[k] = get(b, kDestAt + 4 * k), out->clip[k] = get(b, kClipAt + 4 * k);
  out->xScale = get(b, kScaleAt), out->yScale = get(b, kScaleAt + 4);
  out->transitionOn = get(b, kTransitionOnAt), out->audioOn = get(b, kAudioOnAt);
  out->transitionEffect = get(b, kEffectAt), out->transitionSpeed = get(b, kSpeedAt);
  std::memcpy(out->audioFile, b + kAudioFileAt, kInsetAudioFileSize);
  // The bytes may come from another writer, so the terminator is set again here.
  out->audioFile[kInsetAudioFileSize - 1] = 0;
  out->volume = get(b, kVolumeAt), out->buildLevel = get(b, kBuildLevelAt);
  return 0;
}
