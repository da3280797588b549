// Helpers of the Word writers' tests: stream records, the stream head of the
// kit's readers, a writer run as a program, and little-endian reads.
#pragma once

#include <filesystem>
#include <string>

#include "kit_test_util.h"
#include "prog_util.h"

namespace wwtest {

inline std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(long v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s += char(c);
  return s;
}
inline std::string rec16(int code, int v) { return vifRecord(code, le16(v)); }
inline std::string rec32(int code, long v) { return vifRecord(code, le32(v)); }

// The stream head of the kit's readers: thousandths of an inch for pages, tabs
// and indents, hundredths of a point for fonts, twips for lines.
inline std::string head() {
  return vifHead(5) + vifByte(0x00, 2) + vifByte(0x01, 4) + vifByte(0x02, 7) + vifByte(0x03, 2) +
         vifByte(0x04, 2) + vifByte(0x06, 2);
}
inline std::string para(const std::string& text) { return vifByte(0xD6, 0) + text + "\r"; }

struct Doc {
  int status = 0;
  std::string bytes, log;
  bool exists = false;
};

inline Doc runWriter(const std::string& prog, const std::string& stream, ScratchDir& d, const std::string& name) {
  writeFile(d.file("in.vif"), stream);
  KitRun r = runKit(prog, {"in.vif", name}, d.path);
  Doc doc;
  doc.status = r.status;
  doc.log = r.out + r.err;
  doc.exists = std::filesystem::exists(d.file(name));
  if (doc.exists) doc.bytes = readFile(d.file(name));
  return doc;
}

inline Doc runWriter(const std::string& prog, const std::string& stream) {
  ScratchDir d;
  return runWriter(prog, stream, d, "out.doc");
}

// The text lines of a stream listing, blanks left out.
inline std::string listedText(const std::string& listing) {
  std::string s;
  for (const std::string& l : textLines(listing))
    if (l[0] != '{')
      for (char ch : l)
        if (ch != ' ') s += ch;
  return s;
}

inline uint32_t u8(const std::string& b, size_t at) { return at < b.size() ? uint8_t(b[at]) : 0; }
inline uint32_t u16(const std::string& b, size_t at) { return u8(b, at) | u8(b, at + 1) << 8; }
inline uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

}  // namespace wwtest
