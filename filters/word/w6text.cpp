#include "w6text.h"

#include <cstdio>
#include <cstring>

#include "w6global.h"

namespace {

const char* const kMac[128] = {
    "\xc4", "\xc5", "\xc7", "\xc9", "\xd1", "\xd6", "\xdc", "\xe1",
    "\xe0", "\xe2", "\xe4", "\xe3", "\xe5", "\xe7", "\xe9", "\xe8",
    "\xea", "\xeb", "\xed", "\xec", "\xee", "\xef", "\xf1", "\xf3",
    "\xf2", "\xf4", "\xf6", "\xf5", "\xfa", "\xf9", "\xfb", "\xfc",
    "", "\xb0", "\xa2", "\xa3", "\xa7", "", "\xb6", "\xdf",
    "\xae", "\xa9", "", "\xb4", "\xa8", "\xb9", "\xc6", "\xd8",
    "", "\xb1", "", "\xb3", "\xa5", "\xb5", "", "",
    "", "", "", "\xaa", "\xba", "", "\xe6", "\xf8",
    "\xbf", "\xa1", "\xac", "", "", "", "", "\xab",
    "\xbb", "\x2e\x2e\x2e", "\xa0", "\xc0", "\xc3", "\xd5", "", "",
    "\xad", "\xad\xad", "\x60\x60", "\x27\x27", "\x60", "\x27", "\xf7", "",
    "\xff", "", "\xa6", "\xa4", "\x3c", "\x3e", "\x66\x69", "\x66\x6c",
    "", "\xb7", "\x2c", "\x2c\x2c", "\x25", "\xc2", "\xca", "\xc1",
    "\xcb", "\xc8", "\xcd", "\xce", "\xcf", "\xcc", "\xd3", "\xd4",
    "", "\xd2", "\xda", "\xdb", "\xd9", "\xb9", "\x5e", "\x7e",
    "\xaf", "", "\xb7", "\xb0", "\xb8", "\x27\x27", "", "",
};

}  // namespace

char* W6FindSpecials(char* text) {
  for (char* p = text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case 0x0B: *p = 0x0A; break;
      case 0x91: *p = 0x60; break;
      case 0x92: *p = 0x27; break;
      case 0x0C:
      case 0x0E:
      case 0x13:
      case 0x14:
      case 0x15:
      case 0x1F:
      case 0x93:
      case 0x94:
      case 0x95:
      case 0x96:
      case 0x97: return p;
      default: break;
    }
  }
  return nullptr;
}

const char* W6MacCharText(unsigned char c) { return c >= 0x80 ? kMac[c - 0x80] : ""; }

bool W6IsMacText(FilterGlobal* g) { return g->fib.envr == 1 || g->fib.chse == 256; }

void undefined2kv(unsigned ch, char* text, int* flag) {
  *flag = ch == 0x85;
  std::strcpy(text, *flag ? "..." : "?");
}

void GetTextString(FilterGlobal* g, int32_t fc, int32_t fcEnd, uint8_t* buffer) {
  if (fc < 0 || fcEnd < fc) W6Confuse(g, "text");
  WFCheckRange(g, static_cast<uint32_t>(fc), static_cast<uint32_t>(fcEnd - fc), "text");
  g->reading = "text";
  WFSeek(g, fc, SEEK_SET);
  WFRead(g, buffer, static_cast<uint32_t>(fcEnd - fc));
}
