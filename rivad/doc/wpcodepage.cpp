// Code-page tables and their files.
#include "wpcodepage.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kvhostsvc.h"
#include "xlt.h"

WpCharMapEntry WpCharMapper[WP_CODE_PAGE_SIZE];
FILE* CodeFP = nullptr;

namespace {

// A field is collected in a 20-byte buffer: longer fields are cut there.
constexpr int kFieldSize = 20;
constexpr int kNameSize = 100;
constexpr int kLineSize = 256;

bool endsField(char c) { return c == 0 || c == '#' || c == ':' || c == ' '; }

// Copies the field starting at *p up to a character for which stop is true; *p then
// stands on that character.
template <typename Stop>
void field(const char*& p, char (&out)[kFieldSize], Stop stop) {
  std::memset(out, 0, sizeof out);
  int n = 0;
  for (; !stop(*p); ++p)
    if (n < kFieldSize - 1) out[n++] = *p;
}

void parseLine(const char* line, WpCharMapEntry& e) {
  char buf[kFieldSize];
  const char* p = line;
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    field(p, buf, [](char c) { return c == 0 || c == ':'; });
    // A first field that no ":" closes is no byte: the line gives nothing.
    if (*p != ':') return;
    e.code = std::atoi(buf);
    ++p;
  } else if (*p) {
    // No byte given: the character field starts at the second character.
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return;
  field(p, buf, endsField);
  const int mapped = std::atoi(buf);
  e.mapped = mapped == 0 ? WP_CODE_NONE : mapped;
  if (!*p) return;
  ++p;  // the character that ended the second field
  char name[kFieldSize];
  field(p, name, endsField);
  // The name lives as long as the table: a 100-byte text of the host's heap.
  auto* text = static_cast<char*>(THIMpid_alloc(kNameSize));
  if (!text) return;
  std::memset(text, 0, kNameSize);
  std::strncpy(text, name, kNameSize - 1);
  // A name from an earlier load gives way to this one.
  THIMpid_free(const_cast<char*>(e.name));
  e.name = text;
}

}  // namespace

int ReadLine(char* buffer, int size) {
  if (!CodeFP || size < 2) return 0;
  // The whole line is read, however long, so that its tail does not pass for the
  // next line; only its first size - 1 characters are kept.
  int n = 0;
  int c;
  bool any = false;
  while ((c = std::getc(CodeFP)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < size - 1) buffer[n++] = char(c);
  }
  buffer[n] = 0;
  if (!any) return 0;
  // A last line without a newline counts like any other line; an empty line, like
  // the end of the file, gives 0.
  return n;
}

void ReadCodePage() {
  char line[kLineSize];
  for (int k = 0; k < WP_CODE_PAGE_SIZE;) {
    // An empty line ends the file, as its end does.
    if (ReadLine(line, sizeof line) == 0) break;
    if (line[0] == '#') continue;
    parseLine(line, WpCharMapper[k++]);
  }
}

WpCharMapEntry* ReadDefaultCodePage() {
  for (int i = 0; i < WP_CODE_PAGE_SIZE; ++i) {
    WpCharMapper[i].code = i;
    const bool self = i == 9 || i == 10 || i == 13 || (i >= 32 && i <= 126) || i >= 160;
    WpCharMapper[i].mapped = self ? i : WP_CODE_NONE;
  }
  return WpCharMapper;
}

WpCharMapEntry* WpReadCodePageFile(const char* path) {
  if (!path) return ReadDefaultCodePage();
  CodeFP = std::fopen(path, "r");
  if (!CodeFP) {
    std::fputs(XLT("Specified CodePage Not in /corvexdir/kvlocal, Used Default\n"), stderr);
    return ReadDefaultCodePage();
  }
  ReadCodePage();
  std::fclose(CodeFP);
  CodeFP = nullptr;
  return WpCharMapper;
}
