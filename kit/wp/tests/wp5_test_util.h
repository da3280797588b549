// Helpers of the WordPerfect 5 writer's tests: build streams, run the writer in
// the test's process over a real source and target file (so that its state can
// be looked at afterwards) or as the program, and pick the parts of the result.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <cstring>
#include <string>

#include "../../framework/tests/prog_util.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"

// Bytes from hexadecimal pairs separated by blanks: "61 A9 62".
inline std::string H(const char* hex) {
  std::string out;
  for (const char* p = hex; *p;) {
    if (*p == ' ') {
      p++;
      continue;
    }
    out += char(strtol(std::string(p, 2).c_str(), nullptr, 16));
    p += 2;
  }
  return out;
}

inline std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
inline uint32_t rd32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
inline unsigned rd16(const std::string& s, size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; }

// A record with a 16-bit argument.
inline std::string vifShort(int code, int v) { return vifRecord(code, le16(v)); }
inline std::string be32(uint32_t v) {
  return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
// A Sun raster picture file (type 1 plain, 2 byte-encoded).
inline std::string sunRaster(uint32_t w, uint32_t h, uint32_t depth, const std::string& data, uint32_t type = 1,
                             const std::string& map = "") {
  return H("59 A6 6A 95") + be32(w) + be32(h) + be32(depth) + be32(uint32_t(data.size())) + be32(type) +
         be32(map.empty() ? 0 : 1) + be32(uint32_t(map.size())) + map + data;
}
// The head of a stream whose lengths are all in WordPerfect units (1/1200 inch)
// and font sizes in 1/7200 inch.
inline std::string wpuHead() { return vifHead(5) + vifByte(DEFUNITS, 12) + vifByte(FONTUNIT, 4); }
inline const std::string kPar = vifByte(PARSTART, 1);

// The initial codes every document area begins with (82 bytes).
inline std::string initialCodes() {
  return H("D0 05 0C 00 00 00 00 00 B0 04 B0 04 0C 00 05 D0"
           "D0 01 0C 00 00 00 00 00 B0 04 B0 04 0C 00 01 D0"
           "D3 01 06 00 00 03 06 00 01 D3"
           "D3 00 0C 00 00 00 00 00 2E 00 2C 00 0C 00 00 D3"
           "D0 00 08 00 00 00 00 00 08 00 00 D0"
           "D0 02 08 00 00 00 00 01 08 00 02 D0");
}

struct Wp5Out {
  int status = 0;
  std::string file;  // the whole target
  std::string body;  // the document area after the initial codes
  std::string prefix() const { return file.substr(0, rd32(file, 4)); }
};

inline void splitOut(Wp5Out& o) {
  if (o.file.size() < 16) return;
  size_t area = rd32(o.file, 4);
  if (area > o.file.size()) return;
  std::string a = o.file.substr(area);
  std::string init = initialCodes();
  if (a.compare(0, init.size(), init) == 0) a = a.substr(init.size());
  o.body = a;
}

// Runs the writer in this process over the stream; its state stays for the test.
inline Wp5Out runWp5(const std::string& stream, const char* arg = "50", int display = 1) {
  ScratchDir d;
  std::string in = d.file("in.vif"), out = d.file("out.wp");
  writeFile(in, stream);
  Owp5Reset();
  ArgC = arg ? 5 : 4;
  ArgV[4] = arg ? strdup(arg) : nullptr;
  ErrType = 0;
  Done = 0;
  Display = display;
  Progname = 0;
  InFileName = in.c_str();
  OutFileName = out.c_str();
  InitIn();
  InitOut();
  Wp5Out o;
  o.status = Owp5ReadInput();
  EndOut();
  InFileName = OutFileName = nullptr;
  ArgC = 0;
  free(ArgV[4]);
  ArgV[4] = nullptr;
  Display = 1;
  o.file = readFile(out);
  splitOut(o);
  return o;
}

// Runs the program towp5 on the stream.
inline Wp5Out runTowp5(const std::string& stream, const std::string& arg = "50") {
  ScratchDir d;
  writeFile(d.file("in.vif"), stream);
  std::vector<std::string> args{"in.vif", "out.wp", "1"};
  if (!arg.empty()) args.push_back(arg);
  KitRun r = runKit("towp5", args, d.path);
  Wp5Out o;
  o.status = r.status;
  o.file = readFile(d.file("out.wp"));
  splitOut(o);
  return o;
}

inline bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }
inline size_t countOf(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
  return n;
}

// Writer state for tests of single operations: the default start, the body
// stream an anonymous file, the paragraph open and the default font current.
struct Wp5Unit {
  Wp5Unit() {
    Owp5Reset();
    ErrType = 0;
    Done = 0;
    Progname = 0;
    g5.TempFile = tmpfile();
    g5.StateCurr = StateDefault;
    g5.PageCurr = g5.PagePend = PageDefault;
    g5.FontCurr = g5.FontPend = FontDefault;
    g5.FormatCurr = g5.FormatPend = FormatDefault;
    InitTabArrays();
    SetOutTemp();
    g5.StateCurr.paraOpen = 1;
  }
  ~Wp5Unit() { Owp5Reset(); }
  // What the body stream received so far; it is emptied.
  std::string take() {
    fflush(g5.TempFile);
    long n = ftell(g5.TempFile);
    std::string s(size_t(n), '\0');
    rewind(g5.TempFile);
    if (n > 0 && fread(s.data(), 1, size_t(n), g5.TempFile) != size_t(n)) s.clear();
    rewind(g5.TempFile);
    if (ftruncate(fileno(g5.TempFile), 0) != 0) s.clear();
    return s;
  }
};

// The style that wpd2html's page gives the span holding a word: its class's rule,
// empty when no span holds the word alone.
inline std::string HtmlSpanStyle(const std::string& html, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(html, m, std::regex("<span class=\"(span[0-9]+)\">" + word + "</span>"))) return {};
  size_t at = html.find("." + m[1].str() + " {");
  return at == std::string::npos ? std::string() : html.substr(at, html.find('}', at) - at);
}

// Whether a peer program is installed (scripts/install-deps puts it there).
inline bool onPath(const std::string& prog) { return access(("/usr/bin/" + prog).c_str(), X_OK) == 0; }

// The non-blank lines of a peer's text output, without their leading and
// trailing blanks and carriage returns.
inline std::vector<std::string> trimmedLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    size_t b = l.find_first_not_of(' ');
    if (b != std::string::npos) out.push_back(l.substr(b));
  }
  return out;
}
