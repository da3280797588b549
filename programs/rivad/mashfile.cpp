// The revision-2.1 archive: header, directory, member kinds, line discipline,
// escapes and the record language's tokens and values.
#include "mashfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

// A number as the archive's readers take it: leading white space and a sign, then
// digits of the base up to the first character that is none; no digits give 0.
// The value is held within int range (a longer run of digits stays at the bound).
long scanNumber(std::string_view s, int base, size_t* used = nullptr) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) i++;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long v = 0;
  for (; i < s.size(); i++) {
    int c = static_cast<unsigned char>(s[i]), d;
    if (std::isdigit(c)) d = c - '0';
    else if (base == 16 && std::isxdigit(c)) d = std::tolower(c) - 'a' + 10;
    else break;
    if (d >= base) break;
    if (v < 0x7fffffffL / base) v = v * base + d;
    else v = 0x7fffffffL;
  }
  if (used) *used = i;
  return negative ? -v : v;
}

// The line at offset at, without its line feed, or false when there is no line
// feed within limit characters.
bool lineAt(std::string_view archive, long at, size_t limit, std::string* line, long* next) {
  if (at < 0 || static_cast<size_t>(at) > archive.size()) return false;
  std::string_view rest = archive.substr(at);
  size_t nl = rest.substr(0, limit + 1).find('\n');
  if (nl == std::string_view::npos) return false;
  line->assign(rest.substr(0, nl));
  *next = at + static_cast<long>(nl) + 1;
  return true;
}

}  // namespace

std::string DW_MashHeaderLine(int count) {
  char b[128];
  std::snprintf(b, sizeof b, "%s%d %4d    %d 12345678901234567890 %4d 00000000000000000000\n", kMashHeaderLead, kMashRevision,
                1000, kMashRevision, count);
  return b;
}

std::string DW_MashDirectoryLine(long size, const std::string& name) {
  char b[160];
  std::snprintf(b, sizeof b, "%8ld %50.50s %10d\n", size, name.c_str(), 0);
  return b;
}

int DW_ProcessDocHeader(std::string_view archive, long* next) {
  // At most 81 characters of the first line take part in the match.
  size_t nl = archive.find('\n');
  size_t take = std::min<size_t>(nl == std::string_view::npos ? archive.size() : nl + 1, 81);
  std::string first(archive.substr(0, take));
  int ignored1 = 0, ignored2 = 0, revision = 0, count = -1, end = 0;
  std::string pattern = std::string(kMashHeaderLead) + "%1d %4d    %1d 12345678901234567890   %9d 00000000000000000000%n";
  if (std::sscanf(first.c_str(), pattern.c_str(), &ignored1, &ignored2, &revision, &count, &end) != 4 || end == 0)
    return -1;
  if (revision != kMashRevision || count < 0) return -1;
  *next = nl == std::string_view::npos ? static_cast<long>(archive.size()) : static_cast<long>(nl) + 1;
  return count;
}

bool DW_ReadDirectory(std::string_view archive, long at, int count, std::vector<DW_Member>* members) {
  members->clear();
  // Read once to the directory's end, to learn where the data starts; every line
  // is a real line of the archive, so nothing grows beyond what the file holds.
  std::vector<DW_Member> found;
  for (int k = 0; k < count; k++) {
    std::string line;
    long next;
    if (!lineAt(archive, at, 200, &line, &next)) return false;
    int size = 0, last = 0, end = 0;
    char name[kMashNameMax + 1] = "";
    if (std::sscanf(line.c_str(), "%8d%51s%11d%n", &size, name, &last, &end) != 3 || end == 0) return false;
    if (size < 0) return false;
    found.push_back(DW_Member{0, size, name});
    at = next;
  }
  long offset = at;
  for (DW_Member& m : found) {
    if (m.size > static_cast<long>(archive.size()) - offset) return false;
    m.offset = offset;
    offset += m.size;
  }
  *members = std::move(found);
  return true;
}

DW_MemberName DW_ClassifyMember(const std::string& name) {
  struct Kind {
    const char* component;
    DW_MemberKind kind;
    int docType;
  };
  static const Kind kinds[] = {
      {"doc.info", DW_MEMBER_DOCINFO, 0}, {"1.mm", DW_MEMBER_MAIN, 0}, {"1.pfa", DW_MEMBER_PFA, 0},
      {"1.gc", DW_MEMBER_INSET, 201},     {"1.bc", DW_MEMBER_INSET, 201}, {"1.sa", DW_MEMBER_INSET, 203},
      {"1.kel", DW_MEMBER_INSET, 204},    {"1.sn", DW_MEMBER_INSET, 150},
  };
  DW_MemberName r;
  DW_MemberKind plain = DW_MEMBER_OTHER;
  int insetType = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string c = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? name.size() + 1 : slash + 1;
    if (c.empty()) continue;
    const Kind* k = nullptr;
    for (const Kind& x : kinds)
      if (c == x.component) k = &x;
    if (!k) {
      if (r.insetName.empty()) r.insetName = c;
      else if (r.secondName.empty()) r.secondName = c;
    } else if (k->kind == DW_MEMBER_INSET) {
      insetType = k->docType;
    } else if (plain == DW_MEMBER_OTHER) {
      plain = k->kind;
    }
  }
  // A member of an inset is never read as the document's own information.
  if (!r.insetName.empty()) {
    if (insetType) {
      r.kind = DW_MEMBER_INSET;
      r.docType = insetType;
    }
  } else {
    r.kind = plain;
  }
  return r;
}

void DW_StartMember(DW_LineInput* in, std::string_view archive, const DW_Member& member) {
  in->data = archive.substr(static_cast<size_t>(member.offset));
  in->size = member.size;
  in->count = 0;
  in->pos = 0;
  in->ended = false;
  in->lineNumber = 0;
  in->line.clear();
}

bool DW_InputLine(DW_LineInput* in) {
  static const std::string dotLine = "." + std::string(kMashPhysicalLine - 1, '1');
  std::string& line = in->line;
  line.clear();
  auto append = [&](std::string_view piece) {
    if (line.size() + piece.size() > kMashLineMax) throw DW_Error{DW_ERR_LINE_TOO_LONG};
    line.append(piece);
  };
  for (;;) {
    if (in->ended || in->pos >= in->data.size()) {
      in->ended = true;
      return false;
    }
    // One physical read: at most 81 characters, up to and with the line feed.
    std::string_view rest = in->data.substr(in->pos);
    size_t nl = rest.substr(0, kMashPhysicalLine + 1).find('\n');
    size_t length = nl == std::string_view::npos ? std::min(rest.size(), kMashPhysicalLine + 1) : nl + 1;
    std::string_view piece = rest.substr(0, length);
    in->count += static_cast<long>(length);
    in->pos += length;
    if (in->count > in->size) {
      in->ended = true;
      return false;
    }
    if (piece.back() != '\n') {
      append(piece);
      if (length == kMashPhysicalLine + 1) continue;
      break;  // the member's last line, without its line feed
    }
    std::string_view body = piece.substr(0, length - 1);
    if (body.size() == kMashPhysicalLine && body.back() == '\\') {
      append(body.substr(0, kMashPhysicalLine - 1));
      continue;
    }
    if (body == dotLine) append(".");
    else if (body.size() == kMashPhysicalLine) append(piece);
    else append(body);
    break;
  }
  DW_CvtEscapedText(&line);
  in->lineNumber++;
  return true;
}

void DW_CvtEscapedText(std::string* line) {
  std::string& s = *line;
  size_t out = 0;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c != '\\') {
      s[out++] = c;
      i++;
      continue;
    }
    // An escape cut short by the line's end: a lone backslash stands for itself,
    // a backslash and one character for that character.
    if (i + 1 >= s.size()) {
      s[out++] = '\\';
      i++;
      continue;
    }
    char n = s[i + 1];
    if (n == 't' || n == 'n' || n == '\\') {
      s[out++] = n == 't' ? '\t' : n == 'n' ? '\n' : '\\';
      i += 2;
      continue;
    }
    if (i + 2 >= s.size()) {
      s[out++] = n;
      i += 2;
      continue;
    }
    long v = scanNumber(std::string_view(s).substr(i + 1, 2), 16);
    s[out++] = (v & 0xff) ? static_cast<char>(v & 0xff) : n;
    i += 3;
  }
  s.resize(out);
}

namespace {

// Whether any of the eight bytes is a backslash, a tab or a line feed.
bool escapedInWord(uint64_t v) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto has = [](uint64_t x, unsigned char c) {
    const uint64_t y = x ^ (kOnes * c);
    return (y - kOnes) & ~y & kHighs;
  };
  return (has(v, '\\') | has(v, '\t') | has(v, '\n')) != 0;
}

}  // namespace

void DW_AppendEscapedText(std::string* out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* q = p;
    // Eight bytes at a time past the characters that stand as they are.
    for (uint64_t v; end - q >= 8; q += 8) {
      std::memcpy(&v, q, 8);
      if (escapedInWord(v)) break;
    }
    while (q < end && *q != '\\' && *q != '\t' && *q != '\n') ++q;
    out->append(p, size_t(q - p));
    if (q == end) break;
    out->append(*q == '\\' ? "\\\\" : *q == '\t' ? "\\t" : "\\n", 2);
    p = q + 1;
  }
}

std::string DW_EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  DW_AppendEscapedText(&out, text);
  return out;
}

void DW_MashLineWriter::put(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // The run of this physical line: up to the line feed or the 79th column.
    size_t room = kMashPhysicalLine - 1 - column;
    // Only this line's room is searched: a long text is walked once, not once a line.
    const size_t limit = std::min(text.size() - i, room);
    const void* nl = std::memchr(text.data() + i, '\n', limit);
    size_t run = nl ? size_t(static_cast<const char*>(nl) - (text.data() + i)) : limit;
    if (run > 0) {
      out->append(text.data() + i, run);
      dotOnly = column == 0 && run == 1 && text[i] == '.';
      column += run;
      i += run;
      if (column > 1) dotOnly = false;
    }
    if (i == text.size()) break;
    if (text[i] == '\n') {
      if (column == 1 && dotOnly) out->append(kMashPhysicalLine - 1, '1');
      out->push_back('\n');
      column = 0;
      dotOnly = false;
      i++;
      continue;
    }
    // The next character would be the 80th: the line continues.
    out->append("\\\n");
    column = 0;
  }
}

void DW_MashLineWriter::putLine(std::string_view text) {
  // Most records fit a physical line of their own: nothing to split.
  if (column == 0 && text.size() < kMashPhysicalLine && !(text.size() == 1 && text[0] == '.') &&
      !std::memchr(text.data(), '\n', text.size())) {
    out->append(text);
    out->push_back('\n');
    dotOnly = false;
    return;
  }
  put(text);
  put("\n");
}

void DW_TokStart(DW_Tok* t, std::string_view text) {
  t->rest = text;
  t->done = text.empty();
}

bool DW_UtilStrTok(DW_Tok* t, char delimiter, std::string_view* token) {
  if (t->done) return false;
  bool quoted = false;
  size_t i = 0;
  for (; i < t->rest.size(); i++) {
    char c = t->rest[i];
    if (c == '"' && (i == 0 || t->rest[i - 1] != '\\')) quoted = !quoted;
    else if (c == delimiter && !quoted) break;
  }
  *token = t->rest.substr(0, i);
  if (i >= t->rest.size()) {
    t->done = true;
    t->rest = {};
  } else {
    t->rest = t->rest.substr(i + 1);
  }
  return true;
}

std::string_view DW_UtilGetLastTok(std::string_view text, char delimiter) {
  DW_Tok t;
  DW_TokStart(&t, text);
  std::string_view tok, last;
  while (DW_UtilStrTok(&t, delimiter, &tok)) last = tok;
  return last;
}

void DW_SetRecord(DW_Record* r, std::string_view line) {
  r->code = line.size() < 2 ? 0 : DW_Code(line.data());
  r->data = line.size() < 2 ? std::string_view() : line.substr(2);
  DW_TokStart(&r->values, {});
  if (r->code == DW_Code("TX") || r->code == DW_Code("T8") || r->code == 0) {
    DW_TokStart(&r->fields, {});
    return;
  }
  DW_TokStart(&r->fields, line);
  std::string_view code;
  DW_UtilStrTok(&r->fields, ' ', &code);
}

int DW_GetField(DW_Record* r) {
  std::string_view tok;
  DW_TokStart(&r->values, {});
  if (!DW_UtilStrTok(&r->fields, ' ', &tok) || tok.size() < 2) {
    r->fields.done = true;
    return 0;
  }
  DW_TokStart(&r->values, tok.substr(2));
  return DW_Code(tok.data());
}

int DW_GetInt(DW_Record* r) {
  std::string_view tok;
  if (!DW_UtilStrTok(&r->values, ',', &tok)) return -1;
  return static_cast<int>(scanNumber(tok, 10));
}

int DW_GetBool(DW_Record* r) {
  int v = DW_GetInt(r);
  return v == -1 ? -1 : v != 0;
}

bool DW_GetString(DW_Record* r, std::string* text) {
  std::string_view tok;
  if (!DW_UtilStrTok(&r->values, ',', &tok)) return false;
  if (tok.size() < 2 || tok.front() != '"' || tok.back() != '"') return false;
  text->assign(tok.substr(1, tok.size() - 2));
  return true;
}

int DW_GetChar(DW_Record* r) {
  std::string s;
  if (!DW_GetString(r, &s)) return -1;
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

std::vector<int> DW_GetIntArray(DW_Record* r) {
  std::vector<int> v;
  // An integer list ends at the first value that is not there.
  for (std::string_view tok; DW_UtilStrTok(&r->values, ',', &tok);) v.push_back(static_cast<int>(scanNumber(tok, 10)));
  return v;
}

std::vector<int> DW_GetCharArray(DW_Record* r) {
  std::vector<int> v;
  for (int c; (c = DW_GetChar(r)) != -1;) v.push_back(c);
  return v;
}

std::vector<std::string> DW_GetStringArray(DW_Record* r) {
  std::vector<std::string> v;
  for (std::string s; DW_GetString(r, &s);) v.push_back(s);
  return v;
}

std::vector<std::pair<int, int>> DW_GetIntCharArray(DW_Record* r) {
  std::vector<std::pair<int, int>> v;
  for (;;) {
    int n = DW_GetInt(r), c = DW_GetChar(r);
    if (c == -1) return v;
    v.push_back({n, c});
  }
}

std::vector<std::pair<int, int>> DW_GetIntIntArray(DW_Record* r) {
  std::vector<std::pair<int, int>> v;
  for (;;) {
    std::string_view a, b;
    if (!DW_UtilStrTok(&r->values, ',', &a) || !DW_UtilStrTok(&r->values, ',', &b)) return v;
    v.push_back({static_cast<int>(scanNumber(a, 10)), static_cast<int>(scanNumber(b, 10))});
  }
}

std::string DW_DecodeHexText(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    long v = scanNumber(digits.substr(i, 2), 16);
    if (v & 0xff) out.push_back(static_cast<char>(v & 0xff));
  }
  return out;
}
