// The Macintosh header check (AppleSingle and AppleDouble, numbers big-endian).
#include "macheader.h"

#include <cstdint>
#include <vector>

#include "kvbytes.h"

namespace {

FILE* macStream = nullptr;

constexpr uint32_t kAppleSingle = 0x00051600, kAppleDouble = 0x00051607;
constexpr uint32_t kDataFork = 1;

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
  // The fixed part (magic, version, filler, entry count), then the entries, are read
  // into buffers and taken apart there; a header cut short is no header.
  unsigned char fixed[26];
  try {
    KvByteReader head(fixed, std::fread(fixed, 1, sizeof fixed, stream));
    const uint32_t magic = head.be32();
    if (magic != kAppleSingle && magic != kAppleDouble) return rewound();
    head.skip(4 + 16);                            // version, filler
    const int count = int16_t(head.be16());       // signed: 0x8000 and up is none
    if (count <= 0) return rewound();
    std::vector<unsigned char> table(size_t(count) * 12);
    KvByteReader entries(table.data(), std::fread(table.data(), 1, table.size(), stream));
    for (int i = 0; i < count; ++i) {
      const uint32_t id = entries.be32(), offset = entries.be32();
      entries.skip(4);                            // length
      if (id != kDataFork) continue;
      if (std::fseek(stream, long(offset), SEEK_SET) != 0) return rewound();
      return 1;
    }
  } catch (const KvByteError&) {
  }
  return rewound();
}
