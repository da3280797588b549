// Conveniences over KEL values: format-string arrays, the leaf walker, the cube
// view, the spreadsheet markers and the readable dump. Walks over nested arrays use
// an explicit stack, so a deeply nested value cannot exhaust the call stack.
#include "kvdump.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kvsafefile.h"

// ---- format-string arrays ---------------------------------------------------------

namespace {

constexpr const char formatLetters[] = "bcsdfiv";

// Checks every letter before a value is consumed, so that a bad format leaves
// neither a half-built array nor half-filled outputs behind.
int CheckedFormat(const char* format, const char* message) {
  if (!format) format = "";
  for (const char* p = format; *p; ++p)
    if (!std::strchr(formatLetters, *p)) KvError(KV_ERR_MISUSE, message, "");
  return int(std::strlen(format));
}

}  // namespace

KelData KvBuildArray(const char* format, ...) {
  const int n = CheckedFormat(format, "Illegal format passed to KvBuildArray");
  KelData array = KvMakeArray(n);
  KelData* slots = KvArrayDataAddr(array);
  va_list args;
  va_start(args, format);
  for (int i = 0; i < n; ++i) {
    switch (format[i]) {
      case 'b': slots[i] = KvMakeBoolData(va_arg(args, int)); break;
      case 'c':
      case 's': slots[i] = KvMakeStrData(-1, va_arg(args, const char*)); break;
      case 'd': slots[i] = KvMakeFloatData(va_arg(args, double)); break;
      // A float reaches a variadic function promoted to double; the element keeps
      // single precision, as the letter promises.
      case 'f': slots[i] = KvMakeFloatData(double(float(va_arg(args, double)))); break;
      case 'i': slots[i] = KvMakeIntData(va_arg(args, int)); break;
      case 'v': slots[i] = va_arg(args, KelData); break;
    }
  }
  va_end(args);
  return array;
}

void KvDecomposeArray(KelData array, const char* format, ...) {
  const int n = CheckedFormat(format, "Illegal format passed to KvDecomposeArray");
  va_list args;
  va_start(args, format);
  for (int i = 0; i < n; ++i) {
    switch (format[i]) {
      case 'b': *va_arg(args, int*) = KvIntFromArray(array, i) != 0; break;
      case 'c': {
        char* buffer = va_arg(args, char*);
        const int size = va_arg(args, int);
        if (size <= 0) break;
        const char* text = KvStrFromArray(array, i);
        const size_t copied = strnlen(text, size_t(size) - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
        break;
      }
      case 's': *va_arg(args, const char**) = KvStrFromArray(array, i); break;
      case 'd': *va_arg(args, double*) = KvFloatFromArray(array, i); break;
      case 'f': *va_arg(args, float*) = float(KvFloatFromArray(array, i)); break;
      case 'i': *va_arg(args, int*) = KvIntFromArray(array, i); break;
      case 'v': *va_arg(args, KelData*) = KvCopyData(KvArrayElement(array, i)); break;
    }
  }
  va_end(args);
}

// ---- leaves -------------------------------------------------------------------------

namespace {

// Calls leaf(d) for every leaf of the value, depth first in slot order.
template <class Fn>
void ForEachLeaf(KelData value, Fn leaf) {
  std::vector<KelData> pending{value};
  while (!pending.empty()) {
    KelData d = pending.back();
    pending.pop_back();
    if (KvIsNullWord(d)) continue;
    if (!KvIsArray(d)) {
      leaf(d);
      continue;
    }
    const KelData* slots = KvArrayDataAddr(d);
    for (int i = KvArraySize(d); i-- > 0;) pending.push_back(slots[i]);
  }
}

// The walker's collection: borrowed leaves, the next position and the count.
KelData* ListWalkerArr = nullptr;
int ListWalkerIdx = 0;
int NumListWalkerElements = 0;

}  // namespace

void KvCreateListFromKelData(KelData value, KelData** list, int* count) {
  std::vector<KelData> leaves;
  ForEachLeaf(value, [&](KelData d) { leaves.push_back(d); });
  if (leaves.empty()) return;
  const size_t total = size_t(*count) + leaves.size();
  *list = static_cast<KelData*>(KvRealloc(*list, total * sizeof(KelData)));
  std::memcpy(*list + *count, leaves.data(), leaves.size() * sizeof(KelData));
  *count = int(total);
}

int KvListWalkerInit(KelData value) {
  KvFree(ListWalkerArr);
  ListWalkerArr = nullptr;
  NumListWalkerElements = 0;
  ListWalkerIdx = 0;
  KvCreateListFromKelData(value, &ListWalkerArr, &NumListWalkerElements);
  return NumListWalkerElements;
}

KelData KvListWalkerNext() {
  return ListWalkerIdx < NumListWalkerElements ? ListWalkerArr[ListWalkerIdx++] : KV_NULL;
}

// ---- cube view ----------------------------------------------------------------------

int kvDoGetArrayDim(KelData value, int depth) {
  for (KelData d = value; KvIsArray(d); d = KvArrayElement(d, 0)) ++depth;
  return depth;
}

int kvGetArrayDim(KelData value) { return kvDoGetArrayDim(value, 0); }

KvCube* KvInitCube(KelData value, int* size1, int* size2, int* size3) {
  const int depth = kvGetArrayDim(value);
  if (depth > 3) return nullptr;
  auto* cube = static_cast<KvCube*>(KvMalloc(sizeof(KvCube)));
  cube->value = value;
  cube->wrappers = 3 - depth;
  KelData outer = value;
  for (int w = 0; w < cube->wrappers; ++w) {
    KelData wrapper = KvMakeArray(1);
    KvArrayDataAddr(wrapper)[0] = outer;
    outer = wrapper;
  }
  cube->level1 = outer;
  cube->level2 = KvArrayElement(cube->level1, 0);
  cube->level3 = KvArrayElement(cube->level2, 0);
  *size1 = cube->size1 = KvArraySize(cube->level1);
  *size2 = cube->size2 = KvArraySize(cube->level2);
  *size3 = cube->size3 = KvArraySize(cube->level3);
  return cube;
}

KelData KvCubeElement(const KvCube* cube, int i, int j, int k) {
  if (i < 0 || i >= cube->size1) return KV_NULL;
  const KelData row = KvArrayElement(cube->level1, i);
  if (!KvIsArray(row)) return j == 0 && k == 0 ? row : KV_NULL;
  if (j < 0 || j >= cube->size2 || j >= KvArraySize(row)) return KV_NULL;
  const KelData column = KvArrayElement(row, j);
  if (!KvIsArray(column)) return k == 0 ? column : KV_NULL;
  if (k < 0 || k >= cube->size3 || k >= KvArraySize(column)) return KV_NULL;
  return KvArrayElement(column, k);
}

// The wrappers are the outermost levels, the first `wrappers` of the three.
void KvFreeCube(KvCube* cube) {
  if (!cube) return;
  const KelData levels[] = {cube->level1, cube->level2, cube->level3};
  for (int w = 0; w < cube->wrappers; ++w) KvFreeArrayButNotContents(levels[w]);
  KvFree(cube);
}

// ---- spreadsheet markers --------------------------------------------------------------

const char KvSSNaStr[] = "NA";
const char KvSSErrorStr[] = "ERROR";

namespace {

// The marker's bytes include the text's NUL.
KelData MakeMarker(const char* text) { return KvMakeBinaryData(int(std::strlen(text) + 1), text); }

// The bytes are read as a text only as far as the binary reaches.
bool IsMarker(KelData value, const char* text) {
  if (!KvIsBinary(value)) return false;
  const size_t size = size_t(KvBinarySize(value));
  const char* bytes = reinterpret_cast<const char*>(KvBinaryBytesPtr(value));
  const size_t length = strnlen(bytes, size);
  return length == std::strlen(text) && std::memcmp(bytes, text, length) == 0;
}

}  // namespace

KelData KvSSMakeNaData() { return MakeMarker(KvSSNaStr); }
KelData KvSSMakeErrorData() { return MakeMarker(KvSSErrorStr); }
bool KvSSIsNa(KelData value) { return IsMarker(value, KvSSNaStr); }
bool KvSSIsError(KelData value) { return IsMarker(value, KvSSErrorStr); }

// ---- dumps ------------------------------------------------------------------------------

namespace {

constexpr int maxDumpIndent = 100;

void DumpLines(KelData value, FILE* out) {
  char tabs[maxDumpIndent + 1];
  std::memset(tabs, '\t', maxDumpIndent);
  std::vector<std::pair<KelData, int>> pending{{value, 0}};
  while (!pending.empty()) {
    auto [d, level] = pending.back();
    pending.pop_back();
    const int indent = level < maxDumpIndent ? level : maxDumpIndent;
    tabs[indent] = '\0';
    if (KvIsNullWord(d)) {
      std::fprintf(out, "%sNULL\n", tabs);
    } else if (KvIsNumber(d) || KvTypeCode(d) == KV_TYPE_NUMBER) {
      std::fprintf(out, "%snumber: %.15g\n", tabs, KvFloatFromDataPtr(d));
    } else if (KvTypeCode(d) == KV_TYPE_STRING) {
      std::fprintf(out, "%sstring: %s\n", tabs, KvStrPtrFromDataPtr(d));
    } else if (KvIsArray(d)) {
      std::fprintf(out, "%sarray of %d\n", tabs, KvArraySize(d));
      const KelData* slots = KvArrayDataAddr(d);
      for (int i = KvArraySize(d); i-- > 0;) pending.push_back({slots[i], level + 1});
    } else if (KvIsBinary(d)) {
      std::fprintf(out, "%sbinary: %d bytes\n", tabs, KvBinarySize(d));
    } else {
      std::fprintf(out, "%sUNKNOWN DATA TYPE\n", tabs);
    }
    tabs[indent] = '\t';
  }
}

}  // namespace

void KvDumpDatum(KelData value, FILE* stream) {
  FILE* out = stream ? stream : stdout;
  DumpLines(value, out);
  std::fflush(out);
}

void KvPrintfDatum(KelData value) { KvDumpDatum(value, stdout); }

void KvFileDatum(const char* path, KelData value) {
  // The dump replaces an older file only once it is whole.
  const KvReplaceResult r = KvSafeReplaceFile(path, KvTargetMode(path), [&](FILE* f) {
    DumpLines(value, f);
    return 0;
  });
  if (r.stage != KV_REPLACE_OK) std::fprintf(stderr, "Could not open dumpfile %s\n", path);
}

// The file is made with mkstemp (owner-only, never an existing path), so another
// user cannot plant a link at the name between choosing it and opening it.
const char* KvTempFileDatum(KelData value) {
  static char name[64];
  std::strcpy(name, "/tmp/kvdumpXXXXXX");
  const int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    return nullptr;
  }
  DumpLines(value, f);
  std::fclose(f);
  return name;
}
