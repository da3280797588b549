/*
 * Builds and tears down the record of one filter call, routes its reads, and turns fatal
 * conditions into a host message followed by a thrown W6Exit. Reads go to plainFile when it is
 * open, otherwise to curStream, which the W8Set functions redirect until the caller hands the
 * returned handle to W8SetCurrentStream. OpenTable has to run while curStream is the word stream,
 * because it keeps that handle as wordStream. The constructor also sets the file-wide current
 * pointer, through which the memory routines reach the error exit. The closing part gives the
 * operand lengths that sprm walks step by.
 */
#include "w6global.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "wpdoc.h"
#include "xlt.h"

// The constructor calls open, so the hooks must be installed before it runs. The result of open is
// not kept, and close is called at destruction even if open failed.
W6DisplayHooks W6Display{nullptr, nullptr};
// Borrowed, not owned: it points at the doc of the record constructed last.
WPX* ole_wpP = nullptr;

namespace {

// The host's function pointers are cast to this type before the call, so it must match the host's
// real signature.
typedef void (*OleReportErrorFunc)(int code, const char* text);

constexpr const char kLibraryName[] = "libkvmsw.so";

// The call in progress, for the memory routines that have no record argument.
FilterGlobal* current = nullptr;

void report(const char* kind, const char* text) {
  std::string line = std::string(kLibraryName) + " " + kind + ": " + (text ? text : "") + "\n";
  if (OFEXPORT_OleReportError) reinterpret_cast<OleReportErrorFunc>(OFEXPORT_OleReportError)(-1, line.c_str());
}

// The order is Word's colour index, 0 to 16: Red is 6, for example. Index 0, Word's automatic
// colour, gets the same black as index 1.
const W6Colour kColours[] = {
    {"Black0", 0, 0, 0},         {"Black", 0, 0, 0},           {"Blue", 0, 0, 255},
    {"Cyan", 0, 255, 255},       {"Green", 0, 255, 0},         {"Magenta", 255, 0, 255},
    {"Red", 255, 0, 0},          {"Yellow", 255, 255, 0},      {"White", 255, 255, 255},
    {"Dark Blue", 0, 0, 127},    {"Dark Cyan", 0, 127, 127},   {"Dark Green", 0, 127, 0},
    {"Dark Magenta", 127, 0, 127}, {"Dark Red", 127, 0, 0},    {"Dark Yellow", 127, 127, 0},
    {"Dark Gray", 127, 127, 127}, {"Light Gray", 192, 192, 192},
};

typedef void (*OleGetDirFunc)(char** dir);

// A directory or name the host answers, allocated by it; false when it has none.
bool hostText(OleGenericFunc f, std::string* out) {
  // On every false return *out keeps its earlier value.
  if (!f) return false;
  char* text = nullptr;
  reinterpret_cast<OleGetDirFunc>(f)(&text);
  if (!text) return false;
  *out = text;
  std::free(text);
  return true;
}

void closeHandle(OleHandle* h) {
  if (h && CloseStream(h) < 0) OleGlobalDestructor(h);
}

// Closes every stream of the call once: the current one may be the word, table or
// data stream.
void releaseStreams(FilterGlobal* g) {
  // After W8SetTableStream, curStream and tableStream are the same handle; the inner loop then
  // finds entry 2 equal to entry 0 and skips it, so it is not closed twice.
  OleHandle* all[] = {g->curStream, g->wordStream, g->tableStream, g->dataStream};
  for (int i = 0; i < 4; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || all[j] == all[i];
    if (!seen) closeHandle(all[i]);
  }
  // Clearing the handles makes a second call harmless: W6Terminate releases the streams, and the
  // destructor comes here again afterwards.
  g->curStream = g->wordStream = g->tableStream = g->dataStream = nullptr;
  if (g->plainFile) std::fclose(g->plainFile);
  g->plainFile = nullptr;
}

}  // namespace

std::string W6PathMessage(FilterGlobal* g, const char* format) {
  // The first snprintf only measures. The extra character holds its terminating null, which
  // pop_back drops. The format may consume one string argument and no other.
  std::string text(std::snprintf(nullptr, 0, format, g->inputPath.c_str()) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, g->inputPath.c_str());
  text.pop_back();
  return text;
}

void FilterGlobalConstructor(FilterGlobal** out) {
  *out = nullptr;
  auto* g = new (std::nothrow) FilterGlobal;
  if (!g) return;
  try {
    g->colours.assign(std::begin(kColours), std::end(kColours));
  } catch (const std::bad_alloc&) {
    // Nothing but the record exists yet, so a plain delete is enough; the full destructor would
    // also release the document and the OLE state.
    delete g;
    return;
  }
  g->doc = static_cast<WPX*>(std::calloc(1, sizeof(WPX)));
  if (!g->doc) {
    delete g;
    return;
  }
  ole_wpP = g->doc;
  g->ole = OleGlobalConstructor();
  hostText(OFEXPORT_OleGetSystemDir, &g->systemDir);
  g->cvt.suiteDir = g->systemDir;
  g->cvt.haveDisplayName = hostText(OFEXPORT_OleGetDisplayName, &g->cvt.displayName);
  // The directory and display name are put in cvt first, so that the hook finds them there.
  if (W6Display.open) W6Display.open(&g->cvt);
  current = g;
  *out = g;
}

void FilterGlobalDestructor(FilterGlobal* g) {
  if (!g) return;
  if (W6Display.close) W6Display.close(&g->cvt);
  releaseStreams(g);
  if (g->docCleanup) g->docCleanup(g->doc);
  std::free(g->doc);
  if (ole_wpP == g->doc) ole_wpP = nullptr;
  if (g->embeddedStorage) OleGlobalDestructor(g->embeddedStorage);
  OleGlobalDestructor(g->ole);
  // Cleared only if it still names this record; one constructed later has already replaced it.
  if (current == g) current = nullptr;
  delete g;
}

int OpenTable(FilterGlobal* g) {
  if (g->tableStreamOpen) return 0;
  // The FIB must have been read by now: with fWhichTblStm set, "_Table" becomes "1Table",
  // otherwise "0Table".
  g->tableStreamName[0] = g->fib.fWhichTblStm ? '1' : '0';
  OleHandle* t = OpenOleStream(g->curStream, g->tableStreamName.c_str());
  if (!t) return -1;
  g->tableStream = t;
  g->tableStreamOpen = 1;
  g->wordStream = g->curStream;
  return 0;
}

// Without an open table stream nothing is switched, yet the current handle is still returned, so
// callers can save and restore in either case.
OleHandle* W8SetTableStream(FilterGlobal* g) {
  OleHandle* was = g->curStream;
  if (g->tableStreamOpen) g->curStream = g->tableStream;
  return was;
}

OleHandle* W8SetWordStream(FilterGlobal* g) {
  OleHandle* was = g->curStream;
  if (g->tableStreamOpen) g->curStream = g->wordStream;
  return was;
}

OleHandle* W8SetDataStream(FilterGlobal* g) {
  // Opened at first use and kept. It is looked up from the word stream when that is known, since
  // the table stream may be current.
  if (!g->dataStream) g->dataStream = OpenOleStream(g->wordStream ? g->wordStream : g->curStream, "Data");
  // Null means curStream was not changed, so there is nothing to restore.
  if (!g->dataStream) return nullptr;
  OleHandle* was = g->curStream;
  g->curStream = g->dataStream;
  return was;
}

void W8SetCurrentStream(FilterGlobal* g, OleHandle* stream) { g->curStream = stream; }

uint32_t WFStreamSize(FilterGlobal* g) {
  return g->plainFile ? g->plainSize : OleGetStreamSize(g->curStream);
}

void WFCheckRange(FilterGlobal* g, uint32_t fc, uint32_t lcb, const char* table) {
  // The sum needs 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 and pass the check. A
  // range ending exactly at the stream's end is accepted.
  uint64_t end = uint64_t{fc} + lcb;
  if (end > WFStreamSize(g)) W6Confuse(g, table);
}

int WFRead(FilterGlobal* g, void* buffer, uint32_t count) {
  g->bytesRead += static_cast<int32_t>(count);
  if (count == 0) return 0;
  size_t got;
  if (g->plainFile) {
    got = std::fread(buffer, 1, count, g->plainFile);
  } else {
    // A negative result counts as zero bytes, so a failed read ends the call just as a short one
    // does. Callers can therefore use the buffer without testing the result.
    int n = ReadOle_NR(g->curStream, count, buffer);
    got = n < 0 ? 0 : static_cast<size_t>(n);
  }
  if (got != count) {
    std::string what = std::string(g->reading) + ": read past the end of the stream";
    W6Confuse(g, what.c_str());
  }
  return 0;
}

long WFSeek(FilterGlobal* g, long offset, int whence) {
  if (g->plainFile) return std::fseek(g->plainFile, offset, whence);
  return SeekOle(g->curStream, offset, whence);
}

unsigned WFReadC(FilterGlobal* g) {
  uint8_t b[1];
  WFRead(g, b, 1);
  return b[0];
}

unsigned WFReadS(FilterGlobal* g) {
  uint8_t b[2];
  WFRead(g, b, 2);
  return KvByteReader(b, 2).le16();
}

uint32_t WFReadL(FilterGlobal* g) {
  uint8_t b[4];
  WFRead(g, b, 4);
  return KvByteReader(b, 4).le32();
}

unsigned WFReadChar(FilterGlobal* g, long offset) {
  WFSeek(g, offset, SEEK_SET);
  return WFReadC(g);
}

unsigned WFReadShort(FilterGlobal* g, long offset) {
  WFSeek(g, offset, SEEK_SET);
  return WFReadS(g);
}

uint32_t WFReadLong(FilterGlobal* g, long offset) {
  WFSeek(g, offset, SEEK_SET);
  return WFReadL(g);
}

void* W6Alloc(long size) {
  if (size < 1) return nullptr;
  void* p = std::calloc(1, static_cast<size_t>(size));
  if (!p) {
    // W6Error does not return, so the line after it is reached only with no call in progress; the
    // failure is then reported and null returned.
    if (current) W6Error(current, "W6Alloc");
    Error("W6Alloc");
  }
  return p;
}

void* W6ReAlloc(void* block, long size) {
  if (size < 1) return nullptr;
  void* p = std::realloc(block, static_cast<size_t>(size));
  if (!p) {
    if (current) W6Error(current, "W6ReAlloc");
    Error("W6ReAlloc");
  }
  return p;
}

void W6Memcpy(void* destination, const void* source, long count) {
  // memmove, so the two ranges may overlap.
  if (count > 0) std::memmove(destination, source, static_cast<size_t>(count));
}

void W6MemSet(void* block, long count, int value) {
  if (block && count > 0) std::memset(block, value, static_cast<size_t>(count));
}

void W6Error(FilterGlobal* g, const char* text) {
  report("Error", text);
  W6Terminate(g, -1);
}

void W6Confuse(FilterGlobal* g, const char* text) {
  report("Confused", text);
  W6Terminate(g, -1);
}

void Error(const char* text) { report("Error", text); }

void Note(const char* text) { report("Note", text); }

void W6Log(const char* text) {
  typedef void (*OleLogStringFunc)(const char* line);
  if (OFEXPORT_OleLogString) reinterpret_cast<OleLogStringFunc>(OFEXPORT_OleLogString)(XLT(text));
}

void W6Terminate(FilterGlobal* g, int code) {
  // Only the streams go here; the record itself stays valid for the catcher to destroy.
  if (g) releaseStreams(g);
  throw W6Exit{code};
}

void SetWordVersion(FilterGlobal* g) {
  switch (g->fib.wIdent) {
    case 0xA5DC: g->wordVersion = 0; break;
    case 0xA697: g->wordVersion = 1; break;
    case 0xA5EC: g->wordVersion = 2; break;
    // This throws, so wordVersion is never left unset for an unknown identifier.
    default: W6Error(g, XLT("Unrecognized version of Word detected"));
  }
}

int GetWordVersion(FilterGlobal* g) { return g->wordVersion; }

namespace {

constexpr int kVariable = -1;

// Operand lengths of the Word 6/95 sprms 0 to 208.
std::array<int8_t, 209> w6Lengths() {
  // Codes that no list below names keep length 0, meaning no operand.
  std::array<int8_t, 209> t{};
  auto set = [&t](int length, std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends are included: {4, 11} covers eight codes.
    for (auto [from, to] : ranges)
      for (int c = from; c <= to; ++c) t[static_cast<size_t>(c)] = static_cast<int8_t>(length);
  };
  set(1, {{4, 11}, {13, 14}, {24, 25}, {29, 29}, {37, 37}, {44, 44}, {50, 51}, {65, 67}, {71, 71}, {75, 75},
          {85, 92}, {94, 94}, {98, 98}, {100, 102}, {104, 104}, {117, 119}, {131, 132}, {138, 139}, {142, 143},
          {146, 147}, {150, 153}, {158, 159}, {162, 162}, {185, 186}});
  // sprmCHps (99) is a 16-bit size in half-points, as its Word 97 form 0x4A43 is.
  set(2, {{2, 2}, {16, 19}, {21, 22}, {26, 28}, {30, 36}, {38, 43}, {45, 49}, {69, 69}, {72, 72}, {80, 80},
          {93, 93}, {96, 97}, {99, 99}, {105, 107}, {109, 110}, {121, 124}, {140, 141}, {144, 145}, {148, 149},
          {154, 157}, {160, 161}, {164, 171}, {182, 184}, {189, 189}, {195, 195}, {197, 198}});
  set(3, {{73, 73}, {95, 95}, {136, 137}});
  set(4, {{20, 20}, {70, 70}, {192, 192}, {194, 194}, {196, 196}, {200, 200}});
  set(5, {{193, 193}, {199, 199}});
  set(12, {{187, 187}});
  set(kVariable, {{3, 3}, {12, 12}, {15, 15}, {23, 23}, {68, 68}, {74, 74}, {81, 82}, {103, 103}, {108, 108},
                  {120, 120}, {133, 133}, {188, 188}, {190, 191}});
  return t;
}

const std::array<int8_t, 209> kW6Lengths = w6Lengths();

}  // namespace

int W6SprmParamLength(int sprm, const KvByteReader* operand) {
  if (sprm < 0 || sprm >= static_cast<int>(kW6Lengths.size())) return 0;
  int n = kW6Lengths[static_cast<size_t>(sprm)];
  if (n != kVariable) return n;
  if (!operand) return -1;
  // The table definitions count in 16 bits; every other variable operand
  // (sprmCPicLocation and sprmCSymbol included) starts with a count byte.
  switch (sprm) {
    // The length returned includes the count itself: a stored 10 gives 11, two count bytes and
    // nine of data. The count is only peeked at, so W6WalkSprms then takes count and data as one
    // operand.
    case 188:
    case 190:
    case 191: return operand->le16At(operand->tell()) + 1;
    default: return operand->u8At(operand->tell()) + 1;
  }
}

int W8SprmParamLength(int sprm, const KvByteReader* operand) {
  if (sprm == 0xD606 || sprm == 0xD608 || sprm == 0xC615) return operand ? operand->le16At(operand->tell()) + 1 : -1;
  // The top three bits of a Word 97 code select the operand size: 0x4A43 has 2 there, hence two
  // bytes. The value 6 reaches the default, where a count byte of 5 gives 6, itself included.
  switch ((sprm >> 13) & 7) {
    case 0:
    case 1: return 1;
    case 2:
    case 4:
    case 5: return 2;
    case 3: return 4;
    case 7: return 3;
    default: return operand ? operand->u8At(operand->tell()) + 1 : -1;
  }
}
