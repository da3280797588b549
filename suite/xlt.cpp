// The process's glossary table and the lookups over it, the log of texts that found
// no translation, and the binding of the host-callback table of import filters.
// Glossary files are outside input: each is read whole, prepared in place and cut
// into entries line by line within its own bytes.
#include "xlt.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

int TrEnglishTrLocal_Enabled = 0;
int Log_Exceptions = 0;
FILE* exceptions_FP = nullptr;
int save_log = 0;
int TransType = 0;
int aos_Verbose = 0;
int ConvertEscapeSequences = 1;

namespace {

struct GlossEntry {
  GlossEntry* next;
  const char* key;
  const char* translation;
};

// 1010 heads; the hash gives 0..1008, so the last is never used.
constexpr int kBucketCount = 1010;
constexpr unsigned kHashModulus = 1009;
GlossEntry* NameTab[kBucketCount];

// Everything the table's entries point into. Only LoadGlossary with its replace
// flag releases it, after emptying the table, so translations handed out stay
// valid until then.
struct GlossStore {
  std::vector<std::unique_ptr<char[]>> texts;
  std::vector<std::unique_ptr<GlossEntry[]>> entryArrays;
  std::deque<GlossEntry> singles;  // entries of LoadStringIntoGlossary
};
GlossStore store;

constexpr int kMaxKey = 2700;       // longest key a tagged lookup builds, terminator included
constexpr int kItemSize = 500;      // an item or literal holds at most 499 bytes
constexpr int kReverseSize = 300;   // ReverseString's buffer
constexpr int kLogLineLimit = 2799; // escaped log text from which the overflow line is written
constexpr int kPathSize = 1028;     // XLTInit's glossary path
constexpr int kMaxRedirects = 16;   // "|||" hops followed by one XLT2 call
constexpr char kTagSep[] = "|||";
constexpr int kTagSepLength = 3;

unsigned xlHash(const char* key) {
  unsigned h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
    h = (2 * h + *p) % kHashModulus;
  return h;
}

void emptyHeads() {
  for (GlossEntry*& head : NameTab) head = nullptr;
}

void ensureTable() {
  if (!TrEnglishTrLocal_Enabled) {
    emptyHeads();
    TrEnglishTrLocal_Enabled = 1;
  }
}

void insertEntry(GlossEntry* e) {
  GlossEntry*& head = NameTab[xlHash(e->key)];
  e->next = head;
  head = e;
}

const GlossEntry* findEntry(const char* key) {
  for (const GlossEntry* e = NameTab[xlHash(key)]; e; e = e->next)
    if (std::strcmp(e->key, key) == 0) return e;
  return nullptr;
}

bool isAllDigitsSpacesHyphens(const char* text, size_t limit) {
  for (size_t i = 0; i < limit && text[i]; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || text[i] == ' ' || text[i] == '-')) return false;
  return true;
}

bool hasLetterOrDigit(const char* text) {
  for (; *text; ++text) {
    char c = *text;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// Writes an untranslated text to the log, one line, with line feeds and TABs
// escaped so that the log reads as a glossary file's first column.
void log_exception(const char* text) {
  if (!exceptions_FP || !text || !text[0] || !text[1]) return;
  if (string_is_all_digits(text) || !hasLetterOrDigit(text)) return;
  char escaped[kLogLineLimit + 2];
  int n = 0;
  for (const char* p = text; *p && n < kLogLineLimit; ++p) {
    if (*p == '\n' || *p == '\t') {
      escaped[n++] = '\\';
      escaped[n++] = *p == '\n' ? 'n' : 't';
    } else {
      escaped[n++] = *p;
    }
  }
  escaped[n] = '\0';
  if (n >= kLogLineLimit)
    std::fprintf(exceptions_FP, "***OVERFLOW*** <STR>=%.300s\n", escaped);
  else
    std::fprintf(exceptions_FP, "%s\n", escaped);
  std::fflush(exceptions_FP);
}

// The first "|||" that has at least one byte after it, or null.
const char* findTagSeparator(const char* text) {
  for (const char* p = std::strstr(text, kTagSep); p; p = std::strstr(p + 1, kTagSep))
    if (p[kTagSepLength]) return p;
  return nullptr;
}

// Backslash escapes of a glossary field, unescaped in place.
void unescapeInPlace(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (*in == '\\') {
      char c = in[1];
      char mapped = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == '\\' ? '\\'
                  : c == '"' ? '"' : 0;
      if (mapped) {
        *out++ = mapped;
        ++in;
        continue;
      }
    }
    *out++ = *in;
  }
  *out = '\0';
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Reads the whole file into a new block with room for the end mark and a NUL.
std::unique_ptr<char[]> readGlossaryFile(const char* path, size_t* size) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    std::fprintf(stderr, "%s: Cannot stat, errno=%d\n", path, errno);
    std::fclose(f);
    return nullptr;
  }
  size_t length = st.st_size > 0 ? size_t(st.st_size) : 0;
  std::unique_ptr<char[]> text;
  if (length > 0) {
    text.reset(new (std::nothrow) char[length + 2]);
    if (!text) {
      std::fclose(f);
      return nullptr;
    }
  }
  errno = 0;
  if (length == 0 || std::fread(text.get(), 1, length, f) != length) {
    std::fprintf(stderr, "%s: Can not read, errno=%d\n", path, errno);
    std::fclose(f);
    return nullptr;
  }
  std::fclose(f);
  *size = length;
  return text;
}

// Turns the prepared lines of one file into entries; returns false without memory.
bool addFileEntries(std::unique_ptr<char[]> text, size_t size) {
  // Text after the last line feed is ignored; a byte 0x02 marks the end (the
  // format holds none), so a stray one ends the glossary before its own line.
  char* end = text.get() + size;
  if (char* mark = static_cast<char*>(std::memchr(text.get(), '\x02', size))) end = mark;
  size_t lineCount = 0;
  for (char* p = text.get(); p < end; ++p) lineCount += *p == '\n';

  std::unique_ptr<GlossEntry[]> entries;
  if (lineCount > 0) {
    entries.reset(new (std::nothrow) GlossEntry[lineCount]());
    if (!entries) return false;
  }
  text[size] = '\x02';
  text[size + 1] = '\0';

  bool inLeadingComments = true;
  size_t lineIndex = 0;
  for (char* line = text.get(); lineIndex < lineCount; ++lineIndex) {
    char* lf = static_cast<char*>(std::memchr(line, '\n', size_t(end - line)));
    if (!lf) break;
    char* next = lf + 1;
    // The line feed and the control bytes before it, back to a TAB, become NUL.
    char* stop = lf;
    while (stop > line && isControl(stop[-1]) && stop[-1] != '\t') --stop;
    std::memset(stop, 0, size_t(lf - stop) + 1);
    for (char* p = line; p < stop; ++p)
      if (*p == '\x01') *p = '\n';
    // Control bytes at a line's start are skipped, so blank lines vanish; the
    // file's first line is taken as it stands.
    if (lineIndex > 0)
      while (line < stop && isControl(*line)) ++line;
    bool blank = lineIndex > 0 && line == stop;
    if (!blank) {
      if (inLeadingComments && line[0] == '#') {
        line = next;
        continue;
      }
      inLeadingComments = false;
    }
    char* tab = static_cast<char*>(std::memchr(line, '\t', size_t(stop - line)));
    if (tab && std::memchr(line, '\0', size_t(tab - line)) == nullptr) {
      *tab = '\0';
      char* translation = tab + 1;
      if (char* second = std::strchr(translation, '\t')) *second = '\0';
      if (ConvertEscapeSequences) {
        unescapeInPlace(line);
        unescapeInPlace(translation);
      }
      if (std::strcmp(translation, "NULL-NULL") == 0) translation[0] = '\0';
      GlossEntry& e = entries[lineIndex];
      e.key = line;
      e.translation = translation;
      insertEntry(&e);
    }
    line = next;
  }
  store.texts.push_back(std::move(text));
  if (entries) store.entryArrays.push_back(std::move(entries));
  return true;
}

// Saves and sets the log switch around one lookup.
struct LogSwitch {
  explicit LogSwitch(bool off) : off_(off) {
    if (off_) Log_Exceptions = 0;
  }
  ~LogSwitch() {
    if (off_) Log_Exceptions = 1;
  }
  bool off_;
};

// Appends one list item or SQL literal at o, translated when asked and when it
// fits the 499-byte work buffer; a longer one is copied untranslated. Returns the
// new end of the output.
char* appendTranslated(char* o, const char* tag, const char* text, size_t length, bool translate) {
  char work[kItemSize];
  if (translate && length > 0 && length < sizeof work) {
    std::memcpy(work, text, length);
    work[length] = '\0';
    const char* t = TransComplexThenSimple(tag, work);
    size_t tl = std::strlen(t);
    std::memmove(o, t, tl);
    return o + tl;
  }
  std::memcpy(o, text, length);
  return o + length;
}

}  // namespace

int CreateBasicGlossaryStructs() {
  emptyHeads();
  TrEnglishTrLocal_Enabled = 1;
  return 0;
}

int XLTInit(const char* langDir, const char* langCode) {
  emptyHeads();
  TrEnglishTrLocal_Enabled = 1;
  char path[kPathSize];
  // A directory too long for the path buffer loads nothing rather than a
  // truncated (and so different) path.
  int n = std::snprintf(path, sizeof path, "%s/trLocal.%s", langDir ? langDir : "",
                        langCode ? langCode : "");
  if (n < 0 || n >= int(sizeof path)) return 0;
  return AppendGlossary(path);
}

int LoadGlossary(const char* path, int replace) {
  if (!replace) return AppendGlossary(path);
  emptyHeads();
  store.singles.clear();
  store.entryArrays.clear();
  store.texts.clear();
  if (!path || !path[0]) return 0;
  return AppendGlossary(path);
}

int AppendGlossary(const char* path) {
  ensureTable();
  if (!path) return 0;
  size_t size = 0;
  std::unique_ptr<char[]> text = readGlossaryFile(path, &size);
  if (!text) return 0;
  return addFileEntries(std::move(text), size) ? 1 : 0;
}

void LoadStringIntoGlossary(const char* tag, const char* key, const char* translation) {
  ensureTable();
  bool tagged = tag && tag[0];
  size_t keyLength = (tagged ? std::strlen(tag) + kTagSepLength : 0) + std::strlen(key);
  size_t translationLength = std::strlen(translation);
  std::unique_ptr<char[]> block(new char[keyLength + translationLength + 2]);
  std::snprintf(block.get(), keyLength + 1, "%s%s%s", tagged ? tag : "", tagged ? kTagSep : "",
                key);
  std::memcpy(block.get() + keyLength + 1, translation, translationLength + 1);
  store.singles.push_back(GlossEntry{nullptr, block.get(), block.get() + keyLength + 1});
  insertEntry(&store.singles.back());
  store.texts.push_back(std::move(block));
}

const char* XLT(const char* text) {
  if (!TrEnglishTrLocal_Enabled || !text || !text[0]) return text;
  if (const GlossEntry* e = findEntry(text)) return e->translation;
  if (Log_Exceptions) log_exception(text);
  return text;
}

const char* XLT2(const char* tag, const char* text) {
  if (!tag) tag = "";
  char key[kMaxKey];
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (!TrEnglishTrLocal_Enabled || !text || !text[0]) return text;
    size_t tagLength = std::strlen(tag), textLength = std::strlen(text);
    if (tagLength + textLength + 4 > size_t(kMaxKey)) {
      if (Log_Exceptions && exceptions_FP) {
        std::fprintf(exceptions_FP, "***XLT2 OVERFLOW*** <TAG>=%.100s\t<STR>=%.100s\n", tag, text);
        std::fflush(exceptions_FP);
      }
      return text;
    }
    // "%s|||%s" of tag and text; the lengths were checked against the buffer.
    std::memcpy(key, tag, tagLength);
    std::memcpy(key + tagLength, kTagSep, kTagSepLength);
    std::memcpy(key + tagLength + kTagSepLength, text, textLength + 1);
    const GlossEntry* e = findEntry(key);
    if (!e) break;
    if (std::strncmp(e->translation, kTagSep, kTagSepLength) != 0) return e->translation;
    tag = e->translation + kTagSepLength;
  }
  // A miss, or a redirect chain that does not end within the bound.
  if (Log_Exceptions) log_exception(key);
  return text;
}

const char* XLT_SEQ(const char* text) { return XLT(text); }
const char* IXLT(const char* text) { return XLT(text); }
const char* XLT_SEQ2(const char* tag, const char* text) { return XLT2(tag, text); }
const char* IXLT2(const char* tag, const char* text) { return XLT2(tag, text); }

const char* XLT_Complex(const char* text) {
  if (!text || !text[0]) return text;
  const char* sep = findTagSeparator(text);
  if (!sep) return text;
  if (TrEnglishTrLocal_Enabled) {
    if (const GlossEntry* e = findEntry(text)) return e->translation;
    if (Log_Exceptions) log_exception(text);
  }
  return sep + kTagSepLength;
}

const char* XLT_Complex_Strip(const char* text) {
  if (!text || !text[0]) return text;
  const char* sep = findTagSeparator(text);
  return sep ? sep + kTagSepLength : text;
}

const char* TransComplexThenSimple(const char* tag, const char* text) {
  if (!text || !text[0]) return text;
  if (!tag) tag = "";
  const char* result;
  {
    LogSwitch quiet(Log_Exceptions && aos_Verbose == 0);
    result = XLT2(tag, text);
  }
  if (result == text) result = XLT(text);
  if (TransType == 2 && result == text) result = ReverseString(text);
  return result;
}

void DoTranslateList(const char* tag, const char* list, char* out, char separator) {
  char* o = out;
  const char* p = list ? list : "";
  while (*p) {
    const char* start = p;
    while (*p && *p != separator && *p != '\x02') ++p;
    o = appendTranslated(o, tag, start, size_t(p - start), true);
    if (!*p) break;
    bool crlf = *p == '\r' && separator == '\r' && p[1] == '\n';
    *o++ = *p++;
    if (crlf) *o++ = *p++;
  }
  *o = '\0';
}

void DoTranslateSQLStatement(const char* tag, const char* statement, char* out, int tolerant) {
  char* o = out;
  const char* s = statement ? statement : "";
  const char* p = s;
  while (*p) {
    if (*p != '\'') {
      *o++ = *p++;
      continue;
    }
    if (p[1] == '\'') {  // a doubled quote is ordinary text
      *o++ = *p++;
      *o++ = *p++;
      continue;
    }
    const char* open = p;
    const char* q = p + 1;
    while (*q && !(*q == '\'' && q[1] != '\'')) q += (*q == '\'') ? 2 : 1;
    if (!*q) {
      if (tolerant) {
        *o = '\0';
      } else {
        std::sprintf(out, "BAD SQL <%s>", s);
        if (Log_Exceptions) log_exception(out);
      }
      return;
    }
    size_t length = size_t(q - (open + 1));
    const char* body = open + 1;
    bool keep = body[0] == '@' || (body[0] == '"' && length >= 3 && body[2] == '|') ||
                (length == 1 && std::strchr("dhqm", body[0]) != nullptr) ||
                (open - s >= 5 && strncasecmp(open - 5, "form=", 5) == 0);
    *o++ = '\'';
    o = appendTranslated(o, tag, body, length, !keep);
    *o++ = '\'';
    p = q + 1;
  }
  *o = '\0';
}

void XltExceptionsLog(int on, const char* path, int append) {
  if (exceptions_FP) {
    std::fflush(exceptions_FP);
    std::fclose(exceptions_FP);
    exceptions_FP = nullptr;
  }
  if (!on || !path) return;
  if (FILE* f = std::fopen(path, append ? "a+" : "w+")) {
    exceptions_FP = f;
    Log_Exceptions = 1;
  }
}

void XltExceptionsLogOnly(int on) { Log_Exceptions = on ? 1 : 0; }

int PushLogOff() {
  save_log = Log_Exceptions;
  Log_Exceptions = 0;
  return save_log;
}

int PushLogOn() {
  save_log = Log_Exceptions;
  Log_Exceptions = 1;
  return save_log;
}

int PopLog() {
  Log_Exceptions = save_log;
  return Log_Exceptions;
}

const char* ReverseString(const char* text) {
  static char reversed[kReverseSize];
  size_t length = std::strlen(text);
  if (isAllDigitsSpacesHyphens(text, length)) return text;
  // A text longer than the buffer shows its first 299 bytes reversed.
  if (length >= sizeof reversed) length = sizeof reversed - 1;
  for (size_t i = 0; i < length; ++i) reversed[i] = text[length - 1 - i];
  reversed[length] = '\0';
  return reversed;
}

int string_is_all_digits(const char* text) { return isAllDigitsSpacesHyphens(text, 49) ? 1 : 0; }

namespace {
// The bound pointers in table order: entry i of the caller's table lands in slot i.
OleGenericFunc* const kBoundCallbacks[OF_HOST_CALLBACK_COUNT] = {
    &OFEXPORT_OleReportError,      &OFEXPORT_OleReportStatus,      &OFEXPORT_OleLogString,
    &OFEXPORT_OleGetUnknownFont,   &OFEXPORT_OleGetUnknownObject,  &OFEXPORT_OleGetUnknownFormula,
    &OFEXPORT_OleGetUnknownLink,   &OFEXPORT_OleGetSystemDir,      &OFEXPORT_OleGetUserDir,
    &OFEXPORT_OleGetKvLangDir,     &OFEXPORT_OleGetDisplayName,    &OFEXPORT_OleGetKvLang,
    &OFEXPORT_OleGetNumSlides,     &OFEXPORT_OleGetFSBehavior,     &OFEXPORT_OleReportStgError,
    &OFEXPORT_StgOpenStorage,      &OFEXPORT_StgCreateDocfile,     &OFEXPORT_sbstowcs,
    &OFEXPORT_wcstosbs,            &OFEXPORT_wcslen,               &OFEXPORT_wcscpy,
    &OFEXPORT_MultiByteToWideChar, &OFEXPORT_OleLoadFilterLibrary, &OFEXPORT_OleUnloadFilterLibrary,
    &OFEXPORT_OleGetRuveCustomDir, &OFEXPORT_OleFilterEmbeddedStg, &OFEXPORT_OleGetFerriteDir,
    &OFEXPORT_OleGetFerriteServerName,
};
}  // namespace

void LoadOleExportFuncs(const ofShlibFuncInfo* table) {
  for (int i = 0; i < OF_HOST_CALLBACK_COUNT; ++i)
    *kBoundCallbacks[i] = table ? table[i].func : nullptr;
}

extern "C" void LoadOleExportFuncsC(const ofShlibFuncInfo* table) { LoadOleExportFuncs(table); }
