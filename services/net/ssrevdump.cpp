// The spreadsheet dump rewriter of the revision filter. Lines are read whole (a
// physical line of any length is one line), joined with their continuation lines,
// decoded from the 7-bit escapes, and either copied or taken apart; what is taken
// apart is written again in the target revision's layout.
#include "ssrevdump.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "amktemp.h"
#include "errcodes.h"
#include "revfilt.h"
#include "xlt.h"

namespace {

constexpr int kMaxColumns = 32768;
constexpr int kMaxRows = 32767;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

[[noreturn]] void Fail(RevFilterState& s, const char* message) {
  KvError(1, XLT(message), s.progName.c_str());
}

[[noreturn]] void WriteFailed(RevFilterState& s) {
  const int code = ErrnoErr();
  KvError(code, XLT("Error writing output file"), s.progName.c_str());
}

constexpr size_t kIoChunk = 1 << 18;

void FlushOut(RevFilterState& s) {
  if (!s.outBuf.empty() && std::fwrite(s.outBuf.data(), 1, s.outBuf.size(), s.out) != s.outBuf.size())
    WriteFailed(s);
  s.outBuf.clear();
}

void PutBytes(RevFilterState& s, const char* bytes, size_t n) {
  s.outBuf.append(bytes, n);
  if (s.outBuf.size() >= kIoChunk) FlushOut(s);
}

// Reads one physical line (its newline removed) into line; false at the end.
bool ReadPhysicalLine(RevFilterState& s, std::string& line) {
  for (;;) {
    const char* start = s.inBuf.data() + s.inBufPos;
    const size_t avail = s.inBuf.size() - s.inBufPos;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    if (nl || (s.inEof && avail)) {
      const size_t length = nl ? size_t(nl - start) : avail;
      const size_t used = nl ? length + 1 : length;
      line.assign(start, length);
      s.inBufPos += used;
      s.inPos += long(used);
      return true;
    }
    if (s.inEof) return false;
    s.inBuf.erase(0, s.inBufPos);
    s.inBufPos = 0;
    const size_t kept = s.inBuf.size();
    s.inBuf.resize(kept + kIoChunk);
    const size_t n = std::fread(s.inBuf.data() + kept, 1, kIoChunk, s.in);
    s.inBuf.resize(kept + n);
    if (n == 0) s.inEof = true;
  }
}

// One logical line, without decoding: a physical line and, while the last one read
// filled the line length, the next ones without their continuation blank.
bool ReadJoinedLine(RevFilterState& s, std::string& line) {
  static std::string piece;
  s.lineStart = s.inPos;
  if (!ReadPhysicalLine(s, line)) return false;
  bool full = line.size() >= size_t(kMaxDumpLen);
  while (full && ReadPhysicalLine(s, piece)) {
    full = piece.size() >= size_t(kMaxDumpLen);
    if (!piece.empty()) line.append(piece, 1, std::string::npos);
  }
  return true;
}

void Decode(RevFilterState& s, std::string& raw, std::string& line) {
  if (!s.encoding || raw.find('^') == std::string::npos) {
    line.swap(raw);
    return;
  }
  line.resize(raw.size() + 1);
  const int n = NormalizeIn(raw.c_str(), line.data(), int(line.size()), &s.encoding);
  line.resize(size_t(n));
}

bool IsEndLine(const std::string& line) {
  if (line.empty() || line[0] != '*' || !StartsWith(line, "*END")) return false;
  size_t p = 4;
  while (p < line.size() && line[p] == ' ') ++p;
  return line.compare(p, 12, "SPREADSHEETS") == 0;
}

bool IsCellLine(const std::string& line) {
  size_t p = 0;
  if (p < line.size() && line[p] == 'P' && (line.size() < 2 || line[1] != 'r')) ++p;
  if (p < line.size() && line[p] == 'I') ++p;
  if (p < line.size() && line[p] == ' ') ++p;
  if (p < line.size() && line[p] == '(') {
    const size_t close = line.find(')', p);
    if (close != std::string::npos) p = close + 1;
  }
  if (p < line.size() && line[p] == ' ') ++p;
  const size_t end = std::min(line.size(), p + 7);
  for (; p < end; ++p)
    if (line[p] == '!' || line[p] == '.' || line[p] == ':' || line[p] == ';') return true;
  return false;
}

// "A" to "Z" for 0 to 25, then two letters; -1 for anything else.
int LettersValue(const char* text, size_t length) {
  auto letter = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' : -1; };
  if (length == 1) return letter(text[0]);
  if (length == 2) {
    const int high = letter(text[0]), low = letter(text[1]);
    return high < 0 || low < 0 ? -1 : (high + 1) * 26 + low;
  }
  return -1;
}

// A new file in the temporary directory from the template, created exclusively
// (owner only), taking the next name when one exists; its path.
std::string CreateTempFile(RevFilterState& s, const char* tmpl, int* fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = s.tempDir + s.dirSlash + tmpl;
    if (!Amktemp(name.data())) break;
    *fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (*fd >= 0) return name;
    if (errno != EEXIST) break;
  }
  const int code = ErrnoErr();
  KvError(code, XLT("Cannot make a temporary file"), s.tempDir.c_str());
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n;
  bytes.clear();
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The embedded document whose header line was just read: a graphics document of
// the last object is converted and kept with it; anything else is skipped.
void TakeEmbeddedDocument(RevFilterState& s, const AFileInfo& info) {
  const long start = s.lineStart;
  std::string raw;
  for (int depth = 1; depth > 0;) {
    if (!ReadJoinedLine(s, raw)) {
      s.atEnd = true;
      return;
    }
    if (StartsWith(raw, "*BEGIN") || StartsWith(raw, "*START")) ++depth;
    else if (StartsWith(raw, "*END")) --depth;
  }
  if (info.docType != A_DOC_GRAPHICS || s.objects.empty()) return;

  const long end = s.inPos;
  std::string bytes(size_t(end - start), '\0');
  s.inBuf.clear();
  s.inBufPos = 0;
  s.inEof = false;
  if (std::fseek(s.in, start, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), s.in) != bytes.size() ||
      std::fseek(s.in, end, SEEK_SET) != 0)
    Fail(s, "Problems encountered in filter. Aborting");
  int fd = -1;
  const std::string picture = CreateTempFile(s, "pic%%%%%.kg", &fd);
  const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  const int err = errno;
  close(fd);
  if (!written) {
    unlink(picture.c_str());
    errno = err ? err : EIO;
    WriteFailed(s);
  }
  std::string converted;
  const int made = FSFilterDocToAnyRev(picture, converted, s.convVersion);
  if (made == 1 && converted != picture) unlink(picture.c_str());
  const bool read = ReadWhole(converted, s.objects.back().embedded);
  unlink(converted.c_str());
  if (!read) Fail(s, "Problems encountered in filter. Aborting");
}

void StoreRowList(RevFilterState& s, const std::string& line) {
  char plate[16];
  int row = 0, used = 0;
  if (std::sscanf(line.c_str(), "Row List %15s !%d:%n", plate, &row, &used) < 2 || used == 0) {
    WriteDumpLine(s, line);
    return;
  }
  const int plateNo = LettersValue(plate, std::strlen(plate));
  const char* p = line.c_str() + used;
  for (int group = 0; group < 15; ++group) {
    int first, last, attr, n = 0;
    if (std::sscanf(p, " %d-%d:%d%n", &first, &last, &attr, &n) != 3 || n == 0) break;
    p += n;
    if (plateNo < 0 || row < 1 || row > kMaxRows || first < 0 || last < first || last >= kMaxColumns ||
        attr < 0 || attr > 0xffff)
      continue;
    for (int c = first; c <= last; ++c) s.emptyCells[{plateNo, row - 1, c}] = uint16_t(attr);
  }
}

void StoreOneLineObject(RevFilterState& s, const std::string& line) {
  char type[16] = "", name[65] = "", path[1025] = "", property[17] = "", macro[33] = "", range[1024] = "";
  long x = 0, y = 0, w = 0, h = 0;
  double a = 0, b = 0;
  const int n = std::sscanf(line.c_str(),
                            "Graphic Object:.%15[^.]. Name:~%64[^~]~ Path:~%1024[^~]~ Origin:(%ld %ld) "
                            "Size:(%ld %ld) Property:~%16[^~]~ Macro:~%32[^~]~ Range:%1023s (%lf,%lf)",
                            type, name, path, &x, &y, &w, &h, property, macro, range, &a, &b);
  if (n < 6) {
    WriteDumpLine(s, line);
    return;
  }
  RevGrObject o;
  o.type = type, o.name = name, o.path = path, o.property = property, o.macro = macro;
  o.x = int32_t(x), o.y = int32_t(y), o.width = int32_t(w), o.height = int32_t(h);
  if (n >= 10 && ParseCellRange(range, &o.top, &o.bottom)) o.plate = o.top.plate;
  s.objects.push_back(std::move(o));
}

// The "Object ..." lines of the block form: true when the line was one of them and
// could be read (stored, or dropped when there is no object).
bool StoreObjectField(RevFilterState& s, const std::string& line) {
  const char* t = line.c_str();
  RevGrObject scratch;
  RevGrObject& o = s.objects.empty() ? scratch : s.objects.back();
  char text[1025];
  long l = 0;
  int i = 0;
  if (std::sscanf(t, "Object Type: %15s", text) == 1) o.type = text;
  else if (std::sscanf(t, "Object Plane: %63[A-Za-z]", text) == 1) o.plate = std::max(0, LettersValue(text, std::strlen(text)));
  else if (std::sscanf(t, "Object Path: %1024s", text) == 1) o.path = text;
  else if (std::sscanf(t, "Object KelMacro: %32s", text) == 1) o.macro = text;
  else if (std::sscanf(t, "Object Property: ~%100[^~]~", text) == 1) o.property = text;
  else if (StartsWith(line, "Object Attrs: ")) {
    int hidden, locked, print, link, noBorder;
    if (std::sscanf(t, "Object Attrs: Hidden:%d, Locked:%d, Print:%d, Link:%d, NoBorder:%d", &hidden, &locked,
                    &print, &link, &noBorder) != 5)
      return false;
    o.hidden = hidden, o.locked = locked, o.print = print, o.link = int16_t(link), o.noBorder = noBorder;
  } else if (std::sscanf(t, "Object Width : %d", &i) == 1) o.width = i;
  else if (std::sscanf(t, "Object Height : %d", &i) == 1) o.height = i;
  else if (std::sscanf(t, "Object X Loc: %ld", &l) == 1) o.x = int32_t(l);
  else if (std::sscanf(t, "Object Y Loc: %ld", &l) == 1) o.y = int32_t(l);
  else if (std::sscanf(t, "Object Title: ~%1024[^~]~", text) == 1) o.title = text;
  else return false;
  return true;
}

bool StoreCorner(RevFilterState& s, const std::string& line, bool top) {
  char ref[64];
  double x = 0, y = 0;
  const char* format = top ? "Top Corner %63s xoff = %lf yoff = %lf" : "Bot Corner %63s xoff = %lf yoff = %lf";
  RevCellRef cell;
  if (std::sscanf(line.c_str(), format, ref, &x, &y) != 3 || !ParseCellRef(ref, &cell)) return false;
  if (s.objects.empty()) return true;
  RevGrObject& o = s.objects.back();
  (top ? o.top : o.bottom) = cell;
  (top ? o.topX : o.botX) = x;
  (top ? o.topY : o.botY) = y;
  return true;
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

void AbandonOutput(RevFilterState& s) {
  if (s.in) std::fclose(s.in);
  s.in = nullptr;
  s.out = nullptr;
  if (s.outOpen) KvSafeAbort(&s.outTarget);
  s.outOpen = false;
}

void ResetFilterState(RevFilterState& s) {
  AbandonOutput(s);
  s = RevFilterState();
}

int ParseProgName(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t at = base.find("ss4");
  if (at == std::string::npos) return 400;
  return std::atoi(base.substr(std::min(base.size(), at + 5), 3).c_str());
}

std::string PlateLetters(int plate) {
  if (plate < 26) return std::string(1, char('A' + plate));
  return std::string{char('A' - 1 + plate / 26), char('A' + plate % 26)};
}

std::string CellRefText(const RevCellRef& ref) {
  std::string col = ref.col < 702 ? PlateLetters(ref.col) : "!" + std::to_string(ref.col - 702);
  return PlateLetters(ref.plate) + ":" + col + std::to_string(ref.row + 1);
}

bool ParseCellRef(const std::string& text, RevCellRef* ref) {
  RevCellRef r;
  size_t p = 0;
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    r.plate = LettersValue(text.c_str(), colon);
    if (r.plate < 0) return false;
    p = colon + 1;
  }
  size_t letters = 0;
  while (p + letters < text.size() && std::isalpha(static_cast<unsigned char>(text[p + letters]))) ++letters;
  r.col = LettersValue(text.c_str() + p, letters);
  if (r.col < 0) return false;
  p += letters;
  if (p >= text.size() || p + 5 < text.size()) return false;
  int row = 0;
  for (; p < text.size(); ++p) {
    if (text[p] < '0' || text[p] > '9') return false;
    row = row * 10 + (text[p] - '0');
  }
  if (row < 1 || row > kMaxRows) return false;
  r.row = row - 1;
  *ref = r;
  return true;
}

bool ParseCellRange(const std::string& text, RevCellRef* first, RevCellRef* second) {
  const size_t dots = text.find("..");
  if (dots == std::string::npos || dots > 256) return false;
  RevCellRef a, b;
  if (!ParseCellRef(text.substr(0, dots), &a) || !ParseCellRef(text.substr(dots + 2), &b)) return false;
  *first = {std::min(a.plate, b.plate), std::min(a.col, b.col), std::min(a.row, b.row)};
  *second = {std::max(a.plate, b.plate), std::max(a.col, b.col), std::max(a.row, b.row)};
  return true;
}

int ReadDumpLine(RevFilterState& s, std::string& line) {
  static std::string raw;
  for (;;) {
    if (s.atEnd || !ReadJoinedLine(s, raw)) {
      s.atEnd = true;
      return 0;
    }
    Decode(s, raw, line);
    if (line.empty() || line[0] != '*') return 1;
    if (StartsWith(line, "**") || StartsWith(line, "*HOOK") || StartsWith(line, "*LINK")) {
      WriteDumpLine(s, line);
      continue;
    }
    if (StartsWith(line, "*BEGIN") || StartsWith(line, "*START")) {
      AFileInfo info;
      const int status = AFileInfoFromHeader(line.c_str(), &info);
      if (status == 0 || status == A_HDR_NEWER) {
        TakeEmbeddedDocument(s, info);
        continue;
      }
    }
    if (IsEndLine(line)) return 1;
  }
}

void ParseObjectLine(RevFilterState& s, const std::string& line) {
  if (s.inAttrTable) {
    if (line == "Attr Table End") {
      s.inAttrTable = false;
      return;
    }
    size_t from = line.size() && line.front() == '<' ? 1 : 0;
    size_t to = line.size() > from && line.back() == '>' ? line.size() - 1 : line.size();
    s.attrTable.push_back(line.substr(from, to - from));
    return;
  }
  if (s.inChart) {
    if (line == "Chart End") s.inChart = false;
    else if (s.chartObject >= 0) s.objects[size_t(s.chartObject)].chartLines.push_back(line.substr(0, 1024));
    return;
  }
  if (line == "Attr Table Start") {
    s.attrTable.assign(1, "");
    s.inAttrTable = true;
    return;
  }
  char name[257];
  switch (line.empty() ? 0 : line[0]) {
    case 'R':
      if (StartsWith(line, "Row List ")) return StoreRowList(s, line);
      break;
    case 'G':
      if (StartsWith(line, "Graphic Object:")) return StoreOneLineObject(s, line);
      if (std::sscanf(line.c_str(), "Graphic Obj Start: ~%256[^~]~", name) == 1) {
        RevGrObject o;
        o.name = name;
        s.objects.push_back(std::move(o));
        return;
      }
      if (std::sscanf(line.c_str(), "Graphic Obj End: ~%256[^~]~", name) == 1) return;
      break;
    case 'O':
      if (StartsWith(line, "Object ") && StoreObjectField(s, line)) return;
      break;
    case 'T':
    case 'B':
      if ((StartsWith(line, "Top Corner ") || StartsWith(line, "Bot Corner ")) && StoreCorner(s, line, line[0] == 'T'))
        return;
      break;
    case 'C':
      if (std::sscanf(line.c_str(), "Chart Name: ~%64[^~]~", name) == 1) {
        s.inChart = true;
        s.chartObject = -1;
        for (size_t i = s.objects.size(); i-- > 0;)
          if (s.objects[i].name == name) {
            s.chartObject = int(i);
            break;
          }
        return;
      }
      break;
  }
  WriteDumpLine(s, line);
}

void WriteDumpLine(RevFilterState& s, const std::string& line) {
  static std::string escaped;
  const char* text = line.c_str();
  size_t length = line.size();
  // Plain printable text stands for itself; only other bytes need the escapes.
  // (Without an early exit the compiler checks many bytes at a time.)
  unsigned special = 0;
  for (unsigned char c : line) special |= unsigned(c < 32) | unsigned(c > 126) | unsigned(c == '^');
  const bool plain = special == 0;
  if (!plain) {
    escaped.resize(4 * line.size() + 8);
    length = size_t(FileNormalizeOut(text, escaped.data(), int(escaped.size()), &s.outEncoding, 0));
    text = escaped.c_str();
  }
  if (plain && s.outColumn + length < size_t(kMaxDumpLen)) {
    s.outBuf.append(text, length);
    s.outBuf += '\n';
    if (s.outBuf.size() >= kIoChunk) FlushOut(s);
    s.outColumn = 0;
    return;
  }
  // The first piece fills the current line; each further one is a blank and at most
  // 79 characters. A piece that fills the line is always followed by one more, so that
  // the reader knows where the line ends.
  size_t pos = std::min(length, size_t(kMaxDumpLen - s.outColumn));
  PutBytes(s, text, pos);
  s.outColumn += int(pos);
  while (s.outColumn >= kMaxDumpLen) {
    PutBytes(s, "\n ", 2);
    const size_t take = std::min(length - pos, size_t(kMaxDumpLen - 1));
    PutBytes(s, text + pos, take);
    pos += take;
    s.outColumn = 1 + int(take);
  }
  PutBytes(s, "\n", 1);
  s.outColumn = 0;
}

void DumpAllGrObjs(RevFilterState& s) {
  for (const RevGrObject& o : s.objects) {
    const bool button = o.type == "Button";
    if (!button && o.type != "Audio" && o.embedded.empty()) continue;
    WriteDumpLine(s, "Graphic Obj Start: ~" + o.name + "~");
    WriteDumpLine(s, "Object Type: " + o.type);
    WriteDumpLine(s, "Object Plane: " + PlateLetters(o.plate) + ":");
    WriteDumpLine(s, Formatted("Object Attrs: Hidden:%d, Locked:%d, Print:%d, Link:%d, NoBorder:%d", o.hidden,
                               o.locked, o.print, int(o.link), o.noBorder));
    WriteDumpLine(s, "Object Property: ~" + o.property + "~");
    if (o.link) WriteDumpLine(s, "Object Path: " + o.path);
    if (button) {
      WriteDumpLine(s, "Object KelMacro: " + o.macro);
      WriteDumpLine(s, "Object Title: ~ " + o.title + "~");
    }
    WriteDumpLine(s, "Top Corner " + CellRefText(o.top) + Formatted(" xoff = %lf yoff = %lf", o.topX, o.topY));
    WriteDumpLine(s, "Bot Corner " + CellRefText(o.bottom) + Formatted(" xoff = %lf yoff = %lf", o.botX, o.botY));
    WriteDumpLine(s, Formatted("Object X Loc: %ld", long(o.x)));
    WriteDumpLine(s, Formatted("Object Y Loc: %ld", long(o.y)));
    WriteDumpLine(s, Formatted("Object Width : %d", int(o.width)));
    WriteDumpLine(s, Formatted("Object Height : %d", int(o.height)));
    FlushOut(s);
    if (!o.embedded.empty() && std::fwrite(o.embedded.data(), 1, o.embedded.size(), s.out) != o.embedded.size())
      WriteFailed(s);
    s.outColumn = 0;
    WriteDumpLine(s, "Graphic Obj End: ~" + o.name + "~");
    if (o.type == "Chart") {
      WriteDumpLine(s, "Chart Name: ~" + o.name + "~");
      for (const std::string& l : o.chartLines) WriteDumpLine(s, l);
      WriteDumpLine(s, "Chart End");
    }
  }
  s.objects.clear();
}

void DumpAllEmptyCells(RevFilterState& s) {
  for (const auto& [key, attr] : s.emptyCells) {
    if (!attr) continue;
    const auto& [plate, row, col] = key;
    std::string line = (attr < s.attrTable.size() ? s.attrTable[attr] : std::string()) +
                       CellRefText({plate, col, row});
    line[line.find(':')] = '!';
    WriteDumpLine(s, line + ": ");
  }
}

void FilterSpreadsheetDump(RevFilterState& s) {
  s.in = std::fopen(s.inPath.c_str(), "r");
  if (!s.in) Fail(s, "Error in opening input file");
  // A file that was there keeps its mode; the rewritten dump is made again from its
  // source, so the rename does not wait for the disk.
  struct stat st {};
  const mode_t mode = stat(s.outPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : KvNewFileMode();
  if (KvSafeBegin(s.outPath, mode, &s.outTarget, false).stage != KV_REPLACE_OK)
    Fail(s, "Error in opening outfile file");
  s.outOpen = true;
  s.out = s.outTarget.stream;
  std::setvbuf(s.in, nullptr, _IOFBF, 1 << 16);
  std::setvbuf(s.out, nullptr, _IOFBF, 1 << 16);
  RewriteDump(s);
  std::fclose(s.in);
  s.in = nullptr;
  s.out = nullptr;
  s.outOpen = false;
  const KvReplaceResult r = KvSafeCommit(&s.outTarget);
  if (r.stage != KV_REPLACE_OK) {
    errno = r.err ? r.err : EIO;
    WriteFailed(s);
  }
}

void RewriteDump(RevFilterState& s) {
  std::string line;
  if (!ReadJoinedLine(s, line)) Fail(s, "Problems encountered in filter. Aborting");
  AFileInfo info;
  const int status = AFileInfoFromHeader(line.c_str(), &info);
  if (status != 0) KvError(status, "", s.progName.c_str());
  s.encoding = info.encoding;

  AFileInfo header;
  AGetDefaultFileInfo(&header);
  header.docType = A_DOC_SPREADSHEETS;
  header.version = header.writerVersion = header.minVersion = s.convVersion;
  char headerLine[A_HEADER_LINE_SIZE + 8];
  AFileHeaderFromInfo(&header, headerLine);
  s.outEncoding = header.encoding;
  WriteDumpLine(s, headerLine);

  while (ReadDumpLine(s, line)) {
    if (IsEndLine(line)) {
      if (!s.cellSeen) DumpAllGrObjs(s);
      WriteDumpLine(s, line);
      break;
    }
    if (line.empty() || line[0] == ' ') continue;
    // Inside an attribute table or a chart every line belongs to the block.
    if (!s.inAttrTable && !s.inChart && IsCellLine(line)) {
      if (!s.cellSeen) {
        DumpAllGrObjs(s);
        DumpAllEmptyCells(s);
        s.cellSeen = true;
      }
      WriteDumpLine(s, line);
      continue;
    }
    ParseObjectLine(s, line);
  }
  FlushOut(s);
}

void ExecuteFilter(RevFilterState& s, KelData data) {
  const std::string progName = s.progName;
  ResetFilterState(s);
  s.progName = progName;
  if (KvArraySize(data) < 6) Fail(s, "Bad arguments to filter");
  s.inPath = KvStrFromArray(data, 0);
  s.outPath = KvStrFromArray(data, 1);
  s.tempDir = KvStrFromArray(data, 2);
  s.suiteDir = KvStrFromArray(data, 3);
  s.dirSlash = KvStrFromArray(data, 4);
  s.socketName = KvStrFromArray(data, 5);
  if (s.dirSlash.empty()) s.dirSlash = "/";
  s.convVersion = ParseProgName(s.progName);
  // Embedded documents go through the same machinery with this request's directories.
  RuveTempDir = s.tempDir.data();
  RuveCorvexDir = s.suiteDir.data();
  KvSocketName = s.socketName;
  FilterSpreadsheetDump(s);
}
