// The metafile reader's byte layer and colour helpers.
#include "mfcore.h"

#include <algorithm>
#include <string>

#include "cvtcmap.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"

// Feeds the metafile readers with bytes and converts their colours and characters. Input goes
// through the process-wide MfGetByte: MfReadBytes compares it with the two getters defined here to
// take whole blocks, and calls any other getter a byte at a time. The getter must therefore be set
// before a read starts.
MfByteGetter MfGetByte = MfReadByte;

int MfReadByte(GE*, CvtState*, FILE* file) {
  const int c = file ? std::fgetc(file) : EOF;
  return c == EOF ? 255 : c;
}

int MfCvtByte(GE* ge, CvtState* cvt, FILE*) { return cvt->getcFn(ge, cvt) & 0xFF; }

namespace {

constexpr uint16_t kWindowsHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

uint32_t MfUnicodeOf(unsigned char c) { return c >= 128 && c < 160 ? kWindowsHigh[c - 128] : c; }

// Searches the table backwards: 0x2014 is entry 23 and gives 151.
char MfSuiteCharOf(uint32_t code) {
  if (code < 128 || (code >= 160 && code < 256)) return char(code);
  for (int i = 0; i < 32; i++)
    if (kWindowsHigh[i] && kWindowsHigh[i] == code) return char(128 + i);
  return '?';
}

void Mfrgb2cmyk(uint32_t rgb, uint32_t* out) {
  if (!out) return;
  const int c = 255 - int(rgb & 0xFF), m = 255 - int((rgb >> 8) & 0xFF), y = 255 - int((rgb >> 16) & 0xFF);
  // The shared part of the three inks moves into black: red 200, green 100, blue 50 gives inks 55,
  // 155, 205, so K is 55 and C, M, Y become 0, 100, 150.
  const int k = std::min({c, m, y});
  *out = uint32_t(k) << 24 | uint32_t(y - k) << 16 | uint32_t(m - k) << 8 | uint32_t(c - k);
}

void Mfcmyk2rgb(uint32_t cmyk, uint32_t* out) {
  if (!out) return;
  const int k = int(cmyk >> 24);
  // Ink and black together may pass 255; the channel then stays at 0 instead of wrapping round.
  auto part = [k](int v) { return v + k > 255 ? 0u : uint32_t(255 - (v + k)); };
  *out = part(int((cmyk >> 16) & 0xFF)) << 16 | part(int((cmyk >> 8) & 0xFF)) << 8 | part(int(cmyk & 0xFF));
}

int MfAddColorMap(GE* ge, CvtState* cvt, int count, const uint32_t* colours) {
  MakeNewCmap(ge);
  const int map = ge->cmapCount - 1;
  for (int i = 0; colours && i < count; i++) {
    const std::string name = "Color " + std::to_string(i);
    LoadRGBCmapEntry(ge, cvt, map, 0, int(colours[i] & 0xFF), int((colours[i] >> 8) & 0xFF),
                     int((colours[i] >> 16) & 0xFF), 0, name.c_str());
  }
  return map;
}

void MfReadBytes(GE* ge, CvtState* cvt, FILE* file, uint8_t* out, size_t n) {
  if (MfGetByte == MfReadByte) {
    const size_t got = file ? std::fread(out, 1, n, file) : 0;
    // Padding a short read with 255 gives the same bytes as repeated MfReadByte calls.
    std::fill(out + got, out + n, uint8_t(255));
    return;
  }
  if (MfGetByte == MfCvtByte && cvt->getcFn == bgetc && cvt->inSize > 0) {
    const size_t left = size_t(cvt->inSize) - size_t(cvt->inPos - cvt->inStart);
    const size_t take = std::min(n, left);
    std::copy(cvt->inPos, cvt->inPos + take, out);
    // The position moves to the end of the input before the throw.
    cvt->inPos += take;
    if (take < n) throw CvtEndOfInput();
    return;
  }
  for (size_t i = 0; i < n; i++) out[i] = uint8_t(MfGetByte(ge, cvt, file));
}
