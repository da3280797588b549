// The Macintosh header check (AppleSingle and AppleDouble, numbers big-endian).
#include "macheader.h"

#include <cstdint>

namespace {

FILE* macStream = nullptr;

constexpr uint32_t kAppleSingle = 0x00051600, kAppleDouble = 0x00051607;
constexpr uint32_t kDataFork = 1;

// Reads n bytes as one big-endian number; false when the bytes run out.
bool readBig(int n, uint32_t& out) {
  out = 0;
  for (int i = 0; i < n; ++i) {
    const int c = std::getc(macStream);
    if (c == EOF) return false;
    out = (out << 8) | uint32_t(c);
  }
  return true;
}

int rewound() {
  std::clearerr(macStream);
  std::fseek(macStream, 0, SEEK_SET);
  return 0;
}

}  // namespace

int GetC() { return macStream ? std::getc(macStream) : EOF; }
int read_1_byte() { return GetC() & 0xFF; }
unsigned read_2_uword() {
  const unsigned hi = unsigned(read_1_byte());
  return (hi << 8) | unsigned(read_1_byte());
}
unsigned read_2_word() { return read_2_uword(); }
unsigned long read_4_long() {
  const unsigned long hi = read_2_uword();
  return (hi << 16) | read_2_uword();
}

int SkipMacHeader(FILE* stream) {
  macStream = stream;
  if (!stream) return 0;
  uint32_t magic = 0, word = 0;
  if (!readBig(4, magic) || (magic != kAppleSingle && magic != kAppleDouble)) return rewound();
  if (!readBig(4, word)) return rewound();            // version
  for (int i = 0; i < 4; ++i)                          // filler
    if (!readBig(4, word)) return rewound();
  uint32_t raw = 0;
  if (!readBig(2, raw)) return rewound();
  const int count = int16_t(uint16_t(raw));            // signed: 0x8000 and up is none
  for (int i = 0; i < count; ++i) {
    uint32_t id = 0, offset = 0, length = 0;
    if (!readBig(4, id) || !readBig(4, offset) || !readBig(4, length)) return rewound();
    if (id != kDataFork) continue;
    if (std::fseek(stream, long(offset), SEEK_SET) != 0) return rewound();
    return 1;
  }
  return rewound();
}
