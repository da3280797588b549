// The Word filter library's entry: kvmsw_main converts one Word 6, Word 95 or Word
// 97 document into a Dedir document through the caller's callback table; and
// FileHasKeyValue, the library's other export.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cvtdisplay.h"
#include "ofruntime.h"
#include "w6global.h"
#include "w6read.h"
#include "w6version.h"
#include "w6write.h"
#include "xlt.h"

namespace {

typedef int (*WcslenFunc)(const char16_t* s);
typedef int (*WcstosbsFunc)(char* dst, const char16_t* src, int count);
typedef void (*OleReportErrorFunc)(int code, const char* text);

// Paths longer than the compound-file layer's name buffers are refused.
constexpr int kMaxPathUnits = OLE_NAME_UNITS - 1;

// A stop of the Dedir library or the run time ends the conversion, never the
// caller's process.
[[noreturn]] void stopConversion(const char* message) {
  std::string line = std::string("libkvmsw.so Error: ") + (message ? message : "") + "\n";
  if (OFEXPORT_OleReportError) reinterpret_cast<OleReportErrorFunc>(OFEXPORT_OleReportError)(-1, line.c_str());
  throw W6Exit{-1};
}

// The 16-bit path as bytes through the caller's conversion.
std::string narrowPath(FilterGlobal* g, const char16_t* path) {
  auto len = reinterpret_cast<WcslenFunc>(OFEXPORT_wcslen);
  auto narrow = reinterpret_cast<WcstosbsFunc>(OFEXPORT_wcstosbs);
  if (!path || !len || !narrow) W6Error(g, XLT("a path cannot be converted"));
  const int n = len(path);
  if (n < 0 || n > kMaxPathUnits) W6Error(g, XLT("a path is too long"));
  std::string bytes(static_cast<size_t>(n) + 1, '\0');
  const int k = narrow(bytes.data(), path, n);
  if (k < 0 || k > n) W6Error(g, XLT("a path cannot be converted"));
  bytes.resize(static_cast<size_t>(k));
  return bytes;
}

// Restores the run time's own stops when the call ends, however it ends.
struct StopScope {
  void (*was)(const char*) = OfStopHandler;
  StopScope() { OfStopHandler = stopConversion; }
  ~StopScope() { OfStopHandler = was; }
};

// What the conversion could not keep, said so that no loss goes unheard: the
// characters written as "?" and the comments, which the document has no place for.
void noteLosses(FilterGlobal* g) {
  const W6FcLcbPair& comments = g->fib.tables[fclPlcfandRef];
  // Each comment has a position and a record (30 bytes in Word 97, 20 before),
  // after one position more.
  const uint32_t each = 4 + (GetWordVersion(g) == 2 ? 30 : 20);
  const uint32_t count = comments.lcb > 4 ? (comments.lcb - 4) / each : 0;
  char text[200];
  if (g->replacedChars) {
    std::snprintf(text, sizeof text, XLT("%d characters the suite's character set cannot hold are written as \"?\""),
                  int(g->replacedChars));
    Note(text);
  }
  if (count) {
    std::snprintf(text, sizeof text, XLT("%u comments are left out"), unsigned(count));
    Note(text);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kvmsw_main(const char16_t* input, const char16_t* output,
                                                                  const ofShlibFuncInfo* table) {
  LoadOleExportFuncsC(table);
  StopScope stops;
  FilterGlobal* g = nullptr;
  int status = 0;
  try {
    ofXLTInit();
    log_version_info();
    W6Display = W6DisplayHooks{cvtInitFonts, cvt_close_display};
    FilterGlobalConstructor(&g);
    if (!g) return -1;
    g->hostFuncs = table;
    g->inputPath = narrowPath(g, input);
    g->outputPath = narrowPath(g, output);
    ReadInputFile(g);
    status = WriteOutputFile(g);
    if (status == 0) noteLosses(g);
    if (status == 0 && g->damaged) {
      Error(XLT("the document's formatting does not match its text; the part read is written"));
      status = -1;
    } else {
      W6ReportStatus(0, 1000, XLT("Done."));
    }
  } catch (const W6Exit& e) {
    status = e.code;
  } catch (const std::bad_alloc&) {
    Error("W6Alloc");
    status = -1;
  }
  FilterGlobalDestructor(g);
  return status;
}

extern "C" __attribute__((visibility("default"))) int FileHasKeyValue(const char* path, const char* key,
                                                                       const char* value) {
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return 0;
  char line[128];
  int found = 0;
  while (!found && std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    if (n && static_cast<unsigned char>(line[n - 1]) < 0x20) line[--n] = '\0';
    // Words are separated by blanks only; a tab belongs to its word.
    char* save = nullptr;
    const char* first = strtok_r(line, " ", &save);
    const char* second = first ? strtok_r(nullptr, " ", &save) : nullptr;
    found = first && second && key && value && std::strcmp(first, key) == 0 && std::strcmp(second, value) == 0;
  }
  std::fclose(f);
  return found;
}
