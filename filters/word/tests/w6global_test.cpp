// The Word reader's state, streams, errors, version, FIB and DOP, on hand-built
// files: a plain Word 6 file and a Word 97 compound file made with the kit.
#include "commandoutput.h"
#include "w6global.h"
#include "w6pos.h"
#include "w6read.h"
#include "w6text.h"
#include "wordvariant.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filled by the callbacks below and shared by the tests. bind empties them; a test that makes
// several failing calls after one bind either clears errors itself or looks at errors.back().
std::vector<std::string> errors, logs, statuses;
int fsBehaviour = 0;
void onError(int code, const char* text) { errors.push_back(std::to_string(code) + " " + text); }
void onLog(const char* text) { logs.push_back(text); }
// Answers the question about fast-saved files through the pointer: 1 makes the reader give up, 0
// lets it go on.
void onFs(int* b) { *b = fsBehaviour; }
// The host's substitutes: one face, and the names it was asked about.
std::vector<std::string> fontsAsked;
void onUnknownFont(const char* name, int* found, char** replacement, int) {
  // Every name asked about is kept, found or not, so that a test can also see which names were not
  // offered. The replacement is a heap copy, and this function keeps no pointer to it.
  fontsAsked.push_back(name);
  *found = std::string(name) == "Arial";
  *replacement = *found ? strdup("Helvetica") : nullptr;
}
void onStatus(int, int, const char* text) {
  // A status call may come without a text, and a string must not be built from a null pointer.
  if (text) statuses.push_back(text);
}
int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

void bind() {
  // The slot for creating files, 16, stays null: the tests below that need a new compound file
  // call StgCreateDocfile directly. The arrays are emptied and the fast-save answer goes back to
  // 0, so a test sets fsBehaviour after bind, not before.
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&onError);
  table[1].func = reinterpret_cast<OleGenericFunc>(&onStatus);
  table[2].func = reinterpret_cast<OleGenericFunc>(&onLog);
  table[3].func = reinterpret_cast<OleGenericFunc>(&onUnknownFont);
  table[13].func = reinterpret_cast<OleGenericFunc>(&onFs);
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
  LoadOleExportFuncsC(table);
  errors.clear();
  logs.clear();
  statuses.clear();
  fontsAsked.clear();
  fsBehaviour = 0;
}

// Overwrites bytes in place, low byte first, and does not grow the vector: the caller has to make
// it at least at + 2 bytes long. add16 further down is the one that appends.
void put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The low word goes first, so 0x300 is stored as 00 03 00 00.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A Word 6 file: FIB, then a DOP at 0x300.
std::vector<uint8_t> word6(unsigned ident = 0xA5DC, unsigned flags = 0) {
  // The file is 0x400 bytes long, and the DOP at 0x300 takes 0x38 of them. The position and length
  // pairs start at 0x58 with 8 bytes each, which puts pair 31, the DOP, at 0x58 + 248 = 0x150. In
  // the DOP word at 0x36 the low two bits are epc and the next ones nfcFtnRef: 9 = 1 + (2 << 2).
  std::vector<uint8_t> b(0x400);
  put16(b, 0, ident);
  put16(b, 2, 101);
  put16(b, 0x0A, flags);
  put32(b, 0x18, 0x300);
  put32(b, 0x34, 1234);                // ccpText
  put32(b, 0x58 + 31 * 8, 0x300);      // fcDop
  put32(b, 0x58 + 31 * 8 + 4, 0x38);   // lcbDop
  put16(b, 0x18A, 7);                  // pnChpFirst
  put16(b, 0x300 + 0x36, 0x0009);      // epc 1, nfcFtnRef 2
  put16(b, 0x300 + 0x0A, 720);         // dxaTab
  return b;
}

// Stands in for the opening step: the bytes go to a real file and the global gets its path, its
// open stream and its size by hand. A test then runs single read steps on it through code.
struct Plain {
  fs::path path;
  FilterGlobal* g = nullptr;
  explicit Plain(const std::vector<uint8_t>& bytes) {
    // The name holds the process id and nothing else, so a second Plain built while one is alive
    // writes the same file. Tests with two of them finish reading through the first before they
    // build the next.
    path = fs::temp_directory_path() / ("w6g" + std::to_string(getpid()) + ".doc");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    FilterGlobalConstructor(&g);
    g->inputPath = path.string();
    g->plainFile = std::fopen(path.c_str(), "rb");
    g->plainSize = static_cast<uint32_t>(bytes.size());
  }
  ~Plain() {
    FilterGlobalDestructor(g);
    fs::remove(path);
  }
  // The code a fatal error or a stop threw, or 1000 when the call went through; run
  // as a phase of the conversion runs, so that a record read past its bounds ends
  // it as it ends the conversion.
  template <class F>
  int code(F f) {
    try {
      W6Bounded(g, [&] { f(g); });
    } catch (const W6Exit& e) {
      return e.code;
    }
    // 1000 is a value that no refusal tested here uses; those end with -1 or 9.
    return 1000;
  }
};

TEST(WordVersion, FromTheFirstWord) {
  bind();
  struct {
    unsigned ident;
    int version, farEast;
  } cases[] = {{0xA5DC, 0, 0}, {0xA697, 1, 1}};
  for (auto c : cases) {
    Plain p(word6(c.ident));
    // The version is asked for after ReadFIB, which also sets isFarEast from the same first word.
    EXPECT_EQ(1000, p.code(ReadFIB));
    EXPECT_EQ(c.version, GetWordVersion(p.g));
    EXPECT_EQ(c.farEast, p.g->isFarEast);
  }
  Plain bad(word6(0xA5DB));
  EXPECT_EQ(-1, bad.code(ReadFIB));
  EXPECT_EQ(std::vector<std::string>{"-1 libkvmsw.so Error: Unrecognized version of Word detected\n"}, errors);
  EXPECT_EQ(nullptr, bad.g->plainFile);  // released on the way out
}

TEST(Fib, Word6FieldsAndDop) {
  bind();
  Plain p(word6());
  ASSERT_EQ(1000, p.code(ReadFIB));
  EXPECT_EQ(1234u, p.g->fib.ccpText);
  EXPECT_EQ(0x300u, p.g->fib.fcMin);
  EXPECT_EQ(7u, p.g->fib.pnChpFirst);
  EXPECT_EQ(0x300u, p.g->fib.tables[fclDop].fc);
  // Needs the FIB read first, since the DOP's position and length come from its table entry.
  ASSERT_EQ(1000, p.code(ReadDOP));
  EXPECT_EQ(1, p.g->dop.epc);
  EXPECT_EQ(2, p.g->dop.nfcFtnRef);
  EXPECT_EQ(720, p.g->dop.dxaTab);
  EXPECT_TRUE(errors.empty());
}

TEST(Fib, FastSavedAndEncrypted) {
  bind();
  {
    // The answer has to be set after bind, which resets it to 0. Giving up on a fast-saved file
    // ends with 9 and is told through the log, so the error list stays empty.
    fsBehaviour = 1;
    Plain p(word6(0xA5DC, 0x0004));
    EXPECT_EQ(9, p.code(ReadFIB));
    EXPECT_EQ((std::vector<std::string>{"This document is Fast Saved", "Aborting import of fast save document"}), logs);
    EXPECT_TRUE(errors.empty());
  }
  bind();
  {
    Plain p(word6(0xA5DC, 0x0004));  // the host says go on
    EXPECT_EQ(1000, p.code(ReadFIB));
    EXPECT_EQ(std::vector<std::string>{"This document is Fast Saved"}, logs);
  }
  bind();
  {
    // 0x0104 has the fast-save bit 0x0004 and the encryption bit 0x0100. The one log line shows
    // that the fast-save question came first; the host lets it pass, and the password check then
    // refuses the file with -1.
    Plain p(word6(0xA5DC, 0x0104));
    EXPECT_EQ(-1, p.code(ReadFIB));
    EXPECT_EQ(1u, logs.size());  // asked first
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("-1 libkvmsw.so Error: \"" + p.g->inputPath + "\" is a password protected file \n", errors[0]);
  }
}

TEST(Fib, TruncationsAreConfusedNotCrashes) {
  bind();
  std::vector<uint8_t> full = word6();
  // Whether the file is empty, ends inside the first word or ends further on in the FIB, the
  // outcome is one error with the same text.
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{0x20}, size_t{0x239}}) {
    errors.clear();
    Plain p(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
    EXPECT_EQ(-1, p.code(ReadFIB)) << n;
    ASSERT_EQ(1u, errors.size()) << n;
    EXPECT_EQ("-1 libkvmsw.so Confused: FIB: read past the end of the stream\n", errors[0]);
  }
  // A DOP beyond the file's end is refused before it is read.
  std::vector<uint8_t> b = word6();
  // The DOP would reach 0x3F0 + 0x38 = 0x428, past the file's 0x400 bytes. ReadFIB still goes
  // through because it takes the position as it stands; ReadDOP is where the range is checked.
  put32(b, 0x58 + 31 * 8, 0x3F0);
  Plain p(b);
  ASSERT_EQ(1000, p.code(ReadFIB));
  errors.clear();
  EXPECT_EQ(-1, p.code(ReadDOP));
  EXPECT_EQ(std::vector<std::string>{"-1 libkvmsw.so Confused: DOP\n"}, errors);
}

// A Word 97 FIB with csw words after 0x20.
std::vector<uint8_t> word97(unsigned csw, unsigned flags) {
  std::vector<uint8_t> b(0x400);
  // The fields behind the counted words move with their number: 14 words give a shift of 0, 15
  // words a shift of 2 bytes. The count itself at 0x20 and the flags at 0x0A stay where they are.
  uint32_t s = 2 * csw - 28;
  put16(b, 0, 0xA5EC);
  put16(b, 2, 193);
  put16(b, 0x0A, flags);
  put16(b, 0x20, csw);
  put16(b, 0x3C + s, 0x411);
  put32(b, 0x4C + s, 4321);
  put32(b, 0x9A + s + 33 * 8, 0x55);  // fcClx
  return b;
}

struct Compound {
  fs::path path;
  FilterGlobal* g = nullptr;
  // Writes a compound file, with or without the table stream, and lets go of the root before
  // OpenOle opens the same path. The global then starts with the WordDocument stream as its
  // current one, which is where ReadFIB reads.
  Compound(const std::vector<uint8_t>& wordDocument, bool withTable) {
    path = fs::temp_directory_path() / ("w8g" + std::to_string(getpid()) + ".doc");
    std::string n = path.string();
    std::u16string w(n.begin(), n.end());
    IStorage* root = nullptr;
    StgCreateDocfile(w.c_str(), STGM_CREATE | STGM_READWRITE, 0, &root);
    IStream* s = nullptr;
    root->CreateStream(u"WordDocument", STGM_READWRITE, 0, 0, &s);
    s->Write(wordDocument.data(), static_cast<uint32_t>(wordDocument.size()), nullptr);
    s->Release();
    if (withTable) {
      root->CreateStream(u"1Table", STGM_READWRITE, 0, 0, &s);
      s->Write("table", 5, nullptr);
      s->Release();
    }
    root->Commit(0);
    root->Release();
    FilterGlobalConstructor(&g);
    g->curStream = OpenOle(path.c_str(), 0, "WordDocument");
  }
  ~Compound() {
    FilterGlobalDestructor(g);
    fs::remove(path);
  }
};

TEST(Fib, Word97FieldsMoveWithCsw) {
  bind();
  // Both sizes must give the same field values. A reader with fixed offsets would pass at 14 and
  // read two bytes too early at 15. In the flags 0x4200, bit 0x0200 picks table stream 1 and bit
  // 0x4000 is fFarEast.
  for (unsigned csw : {14u, 15u}) {
    Compound c(word97(csw, 0x4200), true);
    ASSERT_NE(nullptr, c.g->curStream);
    ReadFIB(c.g);
    EXPECT_EQ(2, GetWordVersion(c.g));
    EXPECT_EQ(0x411, c.g->fib.lidFE) << csw;
    EXPECT_EQ(4321u, c.g->fib.ccpText) << csw;
    EXPECT_EQ(0x55u, c.g->fib.tables[fclClx].fc) << csw;
    EXPECT_EQ(1, c.g->fib.fWhichTblStm);
    EXPECT_EQ(1, c.g->fib.fFarEast);

    // The FIB names table stream 1; the table is opened once.
    ASSERT_EQ(0, OpenTable(c.g));
    EXPECT_EQ("1Table", c.g->tableStreamName);
    OleHandle* table = c.g->tableStream;
    EXPECT_EQ(0, OpenTable(c.g));
    EXPECT_EQ(table, c.g->tableStream);
    // Returns the stream that was current, to be handed back to W8SetCurrentStream afterwards. In
    // between, the size and read calls work on the table stream: 5 bytes, starting with 't'.
    OleHandle* was = W8SetTableStream(c.g);
    EXPECT_EQ(5u, WFStreamSize(c.g));
    EXPECT_EQ(static_cast<unsigned>('t'), WFReadChar(c.g, 0));
    W8SetCurrentStream(c.g, was);
    EXPECT_EQ(nullptr, W8SetDataStream(c.g));  // no "Data" stream: nothing changes
    EXPECT_EQ(was, c.g->curStream);
  }
  // The FIB asks for table stream 1 but the file has none. OpenTable reports that with -1 as its
  // result, so the caller has to check it.
  Compound noTable(word97(14, 0x0200), false);
  ReadFIB(noTable.g);
  EXPECT_EQ(-1, OpenTable(noTable.g));
  EXPECT_EQ(0, noTable.g->tableStreamOpen);
}

TEST(Memory, AllocAndMoves) {
  bind();
  // A size of zero or less gives null without reporting an error, which the empty error list below
  // confirms. Other blocks come back zeroed and are released with free.
  EXPECT_EQ(nullptr, W6Alloc(0));
  EXPECT_EQ(nullptr, W6Alloc(-5));
  EXPECT_EQ(nullptr, W6ReAlloc(nullptr, 0));
  auto* p = static_cast<uint8_t*>(W6Alloc(16));
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0, p[i]);
  free(p);
  EXPECT_TRUE(errors.empty());

  char buf[16] = "0123456789";
  // Source and target overlap by 7 bytes. The ten digits have to arrive as they were, giving "012"
  // followed by "0123456789"; a plain forward copy byte by byte would repeat "012" instead.
  W6Memcpy(buf + 3, buf, 10);
  EXPECT_EQ("0120123456789", std::string(buf, 13));
  // The count comes before the fill byte, the other way round from memset, and a null target is
  // ignored.
  W6MemSet(nullptr, 4, 'x');
  W6MemSet(buf, 2, 'x');
  EXPECT_EQ('x', buf[1]);
}

// The length of a sprm whose operand bytes are given (none: no operand at hand).
template <class Length>
int lengthOf(Length length, int sprm, const std::vector<uint8_t>& operand) {
  // An empty operand means a null reader, which is a different case from a reader that is too
  // short: a sprm that needs its count answers -1 to the first, while the second throws.
  if (operand.empty()) return length(sprm, nullptr);
  KvByteReader r(operand.data(), operand.size());
  return length(sprm, &r);
}

TEST(SprmLengths, Word6) {
  const std::vector<uint8_t> count6 = {6, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> count16 = {0x05, 0x00};
  const std::vector<uint8_t> picture = {4, 0x10, 0x20, 0, 0};
  const std::vector<uint8_t> symbol = {3, 0x10, 0, 0x41};
  const std::vector<uint8_t> none;
  struct {
    // Where a count is stored, the length includes the count byte: 15 with count 6 gives 7, and
    // the picture sprm 68 with count 4 gives 5. The table sprm 188 has the 16-bit count 5 and
    // gives 6. Others, such as 187 with 12, are fixed and need no operand; 12 without an operand
    // cannot be known and gives -1.
    int sprm;
    const std::vector<uint8_t>& operand;
    int length;
  } cases[] = {
      {15, count6, 7},   {3, count16, 6},   {187, none, 12},  {250, count6, 0}, {209, count6, 0},
      {-1, count6, 0},   {68, picture, 5},  {74, symbol, 4},  {12, none, -1},   {188, count16, 6},
      {0, none, 0},      {1, none, 0},      {2, none, 2},     {4, none, 1},     {20, none, 4},
      {73, none, 3},     {193, none, 5},    {208, none, 0},   {201, none, 0},   {186, none, 1},
      {198, none, 2},    {200, none, 4},    {133, count6, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(c.length, lengthOf(W6SprmParamLength, c.sprm, c.operand)) << c.sprm;
  // A 16-bit count of which the group holds one byte is never read past it.
  EXPECT_THROW(lengthOf(W6SprmParamLength, 188, {0x05}), KvByteError);
}

TEST(SprmLengths, Word97) {
  const std::vector<uint8_t> nine = {9};
  const std::vector<uint8_t> wide = {0x20, 0x01};
  const std::vector<uint8_t> none;
  // The top three bits of the code tell the operand size: 0x2403 has 1 there and takes one byte,
  // 0x6412 has 3 and takes four, 0xF203 has 7 and takes three. With 6 the size is stored: 0xC60D
  // with 9 gives 10, and 0xD608 with the 16-bit count 0x0120 = 288 gives 289.
  struct {
    int sprm;
    const std::vector<uint8_t>& operand;
    int length;
  } cases[] = {{0x2403, none, 1}, {0x4600, none, 2}, {0x6412, none, 4},   {0xF203, none, 3},
               {0xC60D, nine, 10}, {0xD608, wide, 289}, {0xD606, wide, 289}, {0xC615, wide, 289},
               {0x0835, none, 1}, {0xA413, none, 2}, {0x8840, none, 2},   {0xC60D, none, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.length, lengthOf(W8SprmParamLength, c.sprm, c.operand)) << std::hex << c.sprm;
  EXPECT_THROW(lengthOf(W8SprmParamLength, 0xD608, {0x20}), KvByteError);
}

// A group that ends inside a sprm's 16-bit count: the walk stops there and hands
// the property nothing read from past the group.
TEST(SprmWalk, StopsAtACountCutByTheGroupsEnd) {
  for (const bool word97 : {false, true}) {
    // A one-byte sprm (Word 6 code 4 / Word 97 0x2403), then a table sprm whose count
    // word has only its first byte; the bytes after the group must not be taken.
    const std::vector<uint8_t> bytes =
        word97 ? std::vector<uint8_t>{0x03, 0x24, 0x01, 0x08, 0xD6, 0x00, 0x00, 0x00}
               : std::vector<uint8_t>{4, 0x01, 190, 0x00, 0x00, 0x00};
    // The walk is told two bytes fewer than the array holds. Those two are zeros, so a walk that
    // read on would find a complete count word and report the table sprm as well.
    const int length = static_cast<int>(bytes.size()) - 2;
    std::vector<int> codes;
    W6WalkSprms(word97, bytes.data(), length, 1, [&](int code, const uint8_t*, int) {
      codes.push_back(code);
      // The callback asks to go on each time, so the walk ends because of the group's length and
      // not because of this answer.
      return true;
    });
    EXPECT_EQ(std::vector<int>{word97 ? 0x2403 : 4}, codes) << word97;
  }
}

// A plain file of bytes read as the given version, with its FIB fields set by hand.
struct Tables : Plain {
  // ReadFIB is not run on these files, so the version that the read steps choose their layout by
  // is set here. The value 7 in some tests stands for a version no reader knows.
  Tables(std::vector<uint8_t> bytes, int version) : Plain(bytes) { g->wordVersion = version; }
};

TEST(BinTables, SizesAndCounts) {
  bind();
  std::vector<uint8_t> b(64);
  put32(b, 0, 100);
  put32(b, 4, 200);
  put16(b, 8, 3);
  {
    Tables t(b, 0);
    // With n entries a Word 6 table has n + 1 positions of 4 bytes and n page numbers of 2: 10
    // bytes are 2 × 4 + 2, one entry. 11 bytes fit no n and are refused, while 0 bytes are a valid
    // empty table.
    ASSERT_EQ(1000, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->papxBins, 0, 10); }));
    EXPECT_EQ(1, t.g->papxBins.count);
    EXPECT_EQ((std::vector<int32_t>{100, 200}), t.g->papxBins.fcs);
    EXPECT_EQ(std::vector<int32_t>{3}, t.g->papxBins.pns);
    EXPECT_EQ(-1, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->papxBins, 0, 11); }));
    EXPECT_EQ("-1 libkvmsw.so Confused: W6ReadPapxBinTable: table size error\n", errors.back());
    EXPECT_EQ(1000, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->chpxBins, 0, 0); }));
    EXPECT_EQ(0, t.g->chpxBins.count);
  }
  {
    Tables t(b, 2);
    // Word 97 page numbers take 4 bytes, so the same file read as 20 bytes is 3 × 4 + 2 × 4, two
    // entries.
    ASSERT_EQ(1000, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->chpxBins, 0, 20); }));
    EXPECT_EQ(2, t.g->chpxBins.count);
    EXPECT_EQ(-1, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->chpxBins, 0, 21); }));
    EXPECT_EQ("-1 libkvmsw.so Confused: W8ReadBinTable: table size error\n", errors.back());
    // The size 20 is right, but 60 + 20 passes the 64 bytes of the file, which is a refusal with
    // its own message.
    EXPECT_EQ(-1, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->chpxBins, 60, 20); }));
    EXPECT_EQ("-1 libkvmsw.so Confused: bin table\n", errors.back());
  }
  {
    Tables t(b, 7);
    // An unknown version is reported as an Error that names the file, not as Confused, the word
    // used for damaged tables.
    EXPECT_EQ(-1, t.code([](FilterGlobal* g) { ReadBinTable(g, &g->chpxBins, 0, 20); }));
    EXPECT_EQ("-1 libkvmsw.so Error: \"" + t.g->inputPath + "\" is not Word 6.0/97 file\n", errors.back());
  }
}

// A page of an FKP: FCs, then entries as given, the run count last.
std::vector<uint8_t> fkpPage(std::vector<int32_t> fcs) {
  // n positions enclose n - 1 runs, and byte 511 holds that number. The list must therefore have
  // at least one position. The caller fills in the entries, which start right behind the
  // positions.
  std::vector<uint8_t> p(512);
  for (size_t i = 0; i < fcs.size(); ++i) put32(p, 4 * i, static_cast<uint32_t>(fcs[i]));
  p[511] = static_cast<uint8_t>(fcs.size() - 1);
  return p;
}

TEST(Fkps, CharacterRunsAndMissingPages) {
  bind();
  std::vector<uint8_t> file(512 * 6);
  for (int pn = 1; pn <= 5; ++pn) {
    std::vector<uint8_t> p = fkpPage({pn * 100, pn * 100 + 10, pn * 100 + 20});
    // Three positions take 12 bytes, so the entries for the two runs are bytes 12 and 13. An entry
    // is half the group's offset in the page: 0x40 stands for 0x80, where a length byte of 2
    // precedes the two bytes of the group. An entry of 0 means no group at all.
    p[12] = 0;     // run 0: no properties
    p[13] = 0x40;  // run 1: group at 0x80
    p[0x80] = 2;
    p[0x81] = 0x55;
    p[0x82] = 0x66;
    std::copy(p.begin(), p.end(), file.begin() + 512 * pn);
  }
  Tables t(file, 0);
  // The table lists pages 1 to 3 while the FIB counts 5. The reader goes on with the pages that
  // follow the last one listed, 4 and 5, and the first positions 400 and 500 below prove that it
  // did.
  t.g->chpxBins = W6BinTable{3, {100, 200, 300, 400}, {1, 2, 3}};
  t.g->fib.cpnBteChp = 5;
  ASSERT_EQ(1000, t.code(ReadChpxTable));
  ASSERT_EQ(5u, t.g->chpxFkps.size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ((i + 1) * 100, t.g->chpxFkps[i].firstFc);
  const W6ChpxFkp& f = t.g->chpxFkps[4];
  EXPECT_EQ(520, f.lastFc);
  ASSERT_EQ(2u, f.runs.size());
  EXPECT_EQ(0, f.runs[0].length);
  EXPECT_TRUE(f.runs[0].group.empty());
  EXPECT_EQ(2, f.runs[1].length);
  // The stored group is one byte longer than its length says; the extra byte is 0.
  EXPECT_EQ((std::vector<uint8_t>{0x55, 0x66, 0}), f.runs[1].group);

  // A page the file does not hold, or runs that overrun the page, are refused.
  t.g->chpxBins.pns[0] = 6;
  EXPECT_EQ(-1, t.code(ReadChpxTable));
  EXPECT_EQ("-1 libkvmsw.so Confused: FKP\n", errors.back());
}

TEST(Fkps, ParagraphGroupsOfBothVersions) {
  bind();
  std::vector<uint8_t> w97(1024);
  {
    std::vector<uint8_t> p = fkpPage({0, 10, 20});
    // Word 97 entries are 13 bytes long, of which the first is the halved offset; the second entry
    // is therefore at 12 + 13.
    p[12] = 0x40;       // entry 0 at 0x80: first byte 0, then 4 words
    p[12 + 13] = 0x50;  // entry 1 at 0xA0: 2 * 3 - 1 bytes
    // There are two ways to give the size. A first byte of 0 means the next byte counts words: 4
    // words are 8 bytes, 2 for the istd and 6 of sprms. Otherwise the byte itself counts: 3 gives
    // 2 × 3 - 1 = 5 bytes, 2 for the istd and 3 of sprms.
    p[0x80] = 0;
    p[0x81] = 4;
    put16(p, 0x82, 7);  // istd, then 6 bytes of sprms
    p[0xA0] = 3;
    put16(p, 0xA1, 9);
    std::copy(p.begin(), p.end(), w97.begin() + 512);
  }
  Tables t(w97, 2);
  ASSERT_EQ(1000, t.code([](FilterGlobal* g) { ReadPapxFKP(g, 1, 0, 0); }));
  const W6PapxFkp& f = t.g->papxFkps[0];
  EXPECT_EQ(7, f.runs[0].istd);
  EXPECT_EQ(6, f.runs[0].length);
  EXPECT_EQ(8u, f.runs[0].group.size());  // the sprms and two zero bytes
  EXPECT_EQ(9, f.runs[1].istd);
  EXPECT_EQ(3, f.runs[1].length);

  std::vector<uint8_t> w6(1024);
  {
    // Two positions take 8 bytes, so the first entry is at 8. Here the size byte counts whole
    // words: 3 words are 6 bytes.
    std::vector<uint8_t> p = fkpPage({0, 10});
    p[8] = 0x40;
    p[0x80] = 3;  // 3 words: istd and 4 bytes of sprms
    put16(p, 0x81, 12);
    std::copy(p.begin(), p.end(), w6.begin() + 512);
  }
  Tables t6(w6, 0);
  ASSERT_EQ(1000, t6.code([](FilterGlobal* g) { ReadPapxFKP(g, 1, 0, 0); }));
  EXPECT_EQ(12, t6.g->papxFkps[0].runs[0].istd);
  // In a Word 6 page the length counts the istd as well, hence 6 and not 4. The Word 97 lengths
  // above leave it out.
  EXPECT_EQ(6, t6.g->papxFkps[0].runs[0].length);

  // A run count whose entries pass the page's end.
  std::vector<uint8_t> bad(1024);
  // 40 runs need 41 × 4 = 164 bytes of positions and 40 × 13 = 520 bytes of entries, more than a
  // page of 512 holds.
  bad[1023] = 40;
  Tables tb(bad, 2);
  EXPECT_EQ(-1, tb.code([](FilterGlobal* g) { ReadPapxFKP(g, 1, 0, 0); }));
}

TEST(Clx, GroupsAndPieces) {
  bind();
  // Two groups, each a type byte 1, a 16-bit count and the bytes: 3 + 5 and 3 + 7, together 18.
  // The piece table follows as a type byte 2 and a 32-bit length, so its data begins at 18 + 5 =
  // 23. The fault offsets further down are built from these numbers.
  std::vector<uint8_t> clx = {1, 5, 0, 1, 2, 3, 4, 5, 1, 7, 0, 1, 2, 3, 4, 5, 6, 7};
  // Two pieces: CPs 0, 10, 30; 8-bit text at 0x800 / 2, then 16-bit text at 0x800.
  std::vector<uint8_t> table(4 + 12 * 2);
  put32(table, 0, 0);
  put32(table, 4, 10);
  put32(table, 8, 30);
  put16(table, 12, 0x0001);
  // Bit 30 marks 8-bit text, and the position is then stored doubled: 0x800 / 2 = 0x400. The piece
  // has 10 characters and ends at 0x40A. The second piece lacks the bit, so its 20 characters take
  // 40 bytes from 0x800.
  put32(table, 14, 0x40000800);
  // Bit 0 is set, so the rest is a group number: 0x0B >> 1 = 5. In the second piece's 0x2A0E the
  // bit is clear: sprm 0x0E >> 1 = 7 with the value 0x2A.
  put16(table, 18, 0x000B);
  put32(table, 22, 0x800);
  put16(table, 26, 0x2A0E);
  clx.push_back(2);
  clx.resize(clx.size() + 4);
  put32(clx, clx.size() - 4, static_cast<uint32_t>(table.size()));
  for (uint8_t v : table) clx.push_back(v);
  std::vector<uint8_t> file(0x100);
  std::copy(clx.begin(), clx.end(), file.begin() + 0x40);
  Tables t(file, 2);
  t.g->fib.tables[fclClx] = {0x40, static_cast<uint32_t>(clx.size())};
  ASSERT_EQ(1000, t.code(ReadCLX));
  const W6Complex& c = t.g->clx;
  ASSERT_EQ(2u, c.grpprls.size());
  // A stored group begins with its length as two bytes, high byte first, although the file has the
  // low byte first. Code that builds such groups by hand has to do the same.
  EXPECT_EQ((std::vector<uint8_t>{0, 5, 1, 2, 3, 4, 5}), c.grpprls[0]);
  EXPECT_EQ(7u + 2, c.grpprls[1].size());
  ASSERT_EQ(2, c.pieceCount);
  ASSERT_EQ(3u, c.pieces.size());
  EXPECT_EQ(0x400, c.pieces[0].fc);
  EXPECT_EQ(0x400 + 10, c.pieces[0].fcLim);
  EXPECT_EQ(0u, c.pieces[0].isUnicode);
  EXPECT_EQ(1, c.pieces[0].flags & 1);
  EXPECT_EQ(1, c.pieces[0].prm.fComplex);
  EXPECT_EQ(5, c.pieces[0].prm.igrpprl);
  EXPECT_EQ(0x800, c.pieces[1].fc);
  EXPECT_EQ(0x800 + 40, c.pieces[1].fcLim);
  EXPECT_EQ(1u, c.pieces[1].isUnicode);
  EXPECT_EQ(0, c.pieces[1].prm.fComplex);
  EXPECT_EQ(7, c.pieces[1].prm.sprm);
  EXPECT_EQ(0x2A, c.pieces[1].prm.value);

  // Lengths that pass the CLX's end, unknown entry types and falling CPs.
  struct {
    size_t at;
    uint8_t value;
  } faults[] = {{0x41, 200}, {0x40, 9}, {0x40 + 18 + 5 + 4, 50}};
  // One byte is changed at a time: the first group's count becomes 200, its type becomes 9, or the
  // second position becomes 50, which is larger than the third, 30. Each of them ends the read
  // with -1.
  for (auto f : faults) {
    std::vector<uint8_t> broken = file;
    broken[f.at] = f.value;
    Tables tb(broken, 2);
    tb.g->fib.tables[fclClx] = {0x40, static_cast<uint32_t>(clx.size())};
    EXPECT_EQ(-1, tb.code(ReadCLX)) << f.at;
  }
  // A 16-bit piece longer than any stream can hold has no place.
  std::vector<uint8_t> huge = file;
  // Raises the last position, so the second piece has 0x46000006 - 10 = 0x45FFFFFC characters.
  // Twice that is more than a signed 32-bit position can hold. The table is still read, and the
  // piece gets -1 for start and end.
  put32(huge, 0x40 + 18 + 5 + 8, 0x46000006);
  Tables th(huge, 2);
  th.g->fib.tables[fclClx] = {0x40, static_cast<uint32_t>(clx.size())};
  ASSERT_EQ(1000, th.code(ReadCLX));
  EXPECT_EQ(-1, th.g->clx.pieces[1].fc);
  EXPECT_EQ(-1, th.g->clx.pieces[1].fcLim);
}

// Reads a file as the entry does: the status, or 0 when it went through.
int readFile(const std::string& path, FilterGlobal** keep = nullptr) {
  // Takes the whole reading path with the path name as its input and turns a W6Exit into its code,
  // so refusals can be compared as plain numbers.
  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  g->inputPath = path;
  int code = 0;
  try {
    ReadInputFile(g);
  } catch (const W6Exit& e) {
    code = e.code;
  }
  // With keep, the global is handed over whether or not the read succeeded, and the caller has to
  // destroy it. Without keep it ends here.
  if (keep)
    *keep = g;
  else
    FilterGlobalDestructor(g);
  return code;
}

TEST(ReadInput, AWord97FileFromAnotherProgram) {
  bind();
  FilterGlobal* g = nullptr;
  ASSERT_EQ(0, readFile(KV_TEST_DATA "/textflow.doc", &g));
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(2, GetWordVersion(g));
  EXPECT_EQ(1, g->tableStreamOpen);
  // The tables are read from the other stream, so this checks that the word stream is current
  // again at the end. WFStreamSize further down depends on it, as it measures the current stream.
  EXPECT_EQ(g->wordStream, g->curStream);
  const char* tableName = g->fib.fWhichTblStm ? "1Table" : "0Table";
  EXPECT_EQ(tableName, g->tableStreamName);
  // The pieces cover the stories from CP 0 at positions inside the word stream.
  const W6Complex& c = g->clx;
  ASSERT_GE(c.pieceCount, 1);
  EXPECT_EQ(0, c.pieceCps[0]);
  // Greater or equal, because the pieces also cover the stories that come after the main text.
  EXPECT_GE(static_cast<uint32_t>(c.pieceCps[c.pieceCount]), g->fib.ccpText);
  for (int i = 0; i < c.pieceCount; ++i) {
    EXPECT_GE(c.pieces[i].fc, 0);
    EXPECT_LE(static_cast<uint32_t>(c.pieces[i].fcLim), WFStreamSize(g));
  }
  // The formatted disk pages, in ascending order, cover the text's positions.
  ASSERT_FALSE(g->papxFkps.empty());
  ASSERT_FALSE(g->chpxFkps.empty());
  // One page may end exactly where the next begins, so equal positions are allowed.
  for (size_t i = 1; i < g->papxFkps.size(); ++i) EXPECT_LE(g->papxFkps[i - 1].lastFc, g->papxFkps[i].firstFc);
  EXPECT_LE(g->chpxFkps.front().firstFc, c.pieces[0].fc);
  EXPECT_EQ((std::vector<std::string>{"Reading information block", "Reading complex document information",
                                      "Reading style sheets", "Reading font table", "Reading document properties",
                                      "Reading section properties", "Reading paragraph properties",
                                      "Reading character properties", "Reading paragraph formatting properties",
                                      "Reading character formatting properties"}),
            statuses);
  // Each status message moves the progress on by 50, so the ten above end at 500.
  EXPECT_EQ(50 * static_cast<int>(statuses.size()), g->progress);
  FilterGlobalDestructor(g);
}

TEST(ReadInput, ADocumentHeldAsAStorageOfAnotherFile) {
  bind();
  std::string in = KV_TEST_DATA "/textflow.doc";
  std::string out = (fs::temp_directory_path() / ("w6embed" + std::to_string(getpid()) + ".cfb")).string();
  std::u16string win(in.begin(), in.end()), wout(out.begin(), out.end());
  IStorage* from = nullptr;
  IStorage* to = nullptr;
  ASSERT_EQ(S_OK, StgOpenStorage(win.c_str(), nullptr, STGM_READ, nullptr, 0, &from));
  ASSERT_EQ(S_OK, StgCreateDocfile(wout.c_str(), STGM_CREATE | STGM_READWRITE, 0, &to));
  IStorage* sub = nullptr;
  ASSERT_EQ(S_OK, to->CreateStorage(u"_1", STGM_READWRITE, 0, 0, &sub));
  ASSERT_EQ(S_OK, from->CopyTo(0, nullptr, nullptr, sub));
  IStream* s = nullptr;
  // OpenOle opens a file by way of one of its streams. This empty stream beside the copied
  // document serves as that way in.
  to->CreateStream(u"Outer", STGM_READWRITE, 0, 0, &s);
  s->Release();
  sub->Release();
  to->Commit(0);
  to->Release();
  from->Release();

  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  OleHandle* outer = OpenOle(out.c_str(), 0, "Outer");
  ASSERT_NE(nullptr, outer);
  // The storage handle takes the place of a path: no input path or stream is set, and the reader
  // has to find the WordDocument and table streams inside the storage itself.
  g->embeddedStorage = OpenOleStorage(outer, "_1");
  ASSERT_NE(nullptr, g->embeddedStorage);
  EXPECT_EQ(0, ReadEmbeddedWordStorage(g));
  EXPECT_EQ(2, GetWordVersion(g));
  EXPECT_EQ(1, g->tableStreamOpen);
  EXPECT_FALSE(g->papxFkps.empty());
  // Destroyed while the outer file is still open, since the embedded storage was opened through
  // its handle.
  FilterGlobalDestructor(g);
  CloseStream(outer);
  fs::remove(out);
}

TEST(ReadInput, Refusals) {
  bind();
  fs::path dir = fs::temp_directory_path() / ("w6refuse" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto file = [&dir](const std::string& name, const std::string& bytes) {
    std::ofstream((dir / name).string(), std::ios::binary) << bytes;
    return (dir / name).string();
  };
  struct Case {
    std::string path;
    int status;
    std::string error;
  };
  // The cases go from outside to inside: no file, no compound file, a Word 97 mark on a plain
  // file, then faults inside a real document. Setting bit 0 of byte 0x0B is the encryption bit
  // 0x0100 of the flags word at 0x0A. The 16 zeros at 0x9A wipe the first two position and length
  // pairs, among them the style sheet's.
  std::vector<Case> cases = {
      {(dir / "none.doc").string(), -1, "Error: Could not Open Input File"},
      {file("garbage.doc", std::string(3000, 'g')), -1, "Error: the file is not a valid OLE format."},
      {file("w97plain.doc", std::string("\xEC\xA5") + std::string(1000, '\0')), -1,
       "Error: the file is not a valid OLE format."},
      {WordVariant("wident", [](std::vector<uint8_t>& b) { b[0] = 0xDB; }), -1,
       "Error: Unrecognized version of Word detected"},
      {WordVariant("encrypted", [](std::vector<uint8_t>& b) { b[0x0B] |= 1; }), -1, "is a password protected file"},
      {WordVariant("notable", nullptr, u"1Table"), -1, "Error: File Identity is bad or can't open Table stream"},
      {WordVariant("nostyles", [](std::vector<uint8_t>& b) { std::memset(&b[0x9A], 0, 16); }), -1,
       "Error: Why no stylesheet"},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_EQ(c.status, readFile(c.path)) << c.path;
    // Exactly one error: a refusal deep inside the reader must not be reported again on the way
    // out.
    ASSERT_EQ(1u, errors.size()) << c.path;
    EXPECT_NE(std::string::npos, errors[0].find(c.error)) << errors[0];
  }
  // Fast-saved: refused with 9 when the host says so, read otherwise.
  std::string fast = WordVariant("fast", [](std::vector<uint8_t>& b) { b[0x0A] |= 4; });
  // Set by hand between the two reads, because bind is not called again. The same file is refused
  // with 9 and then read to the end.
  fsBehaviour = 1;
  EXPECT_EQ(9, readFile(fast));
  fsBehaviour = 0;
  EXPECT_EQ(0, readFile(fast));

  // Cut anywhere, the WordDocument stream ends in a clear refusal.
  std::vector<uint8_t> whole;
  {
    std::string one = WordVariant("whole", nullptr);
    FilterGlobal* g = nullptr;
    readFile(one, &g);
    // WFStreamSize measures whichever stream is current, so the word stream is selected explicitly
    // before its length is taken.
    g->curStream = g->wordStream;
    whole.resize(WFStreamSize(g));
    FilterGlobalDestructor(g);
  }
  for (int i = 1; i <= 10; ++i) {
    // The lambda has no captures, and it can still see this variable because it is static. The
    // cuts fall at 1/11 to 10/11 of the stream, so the whole stream is not among them.
    static size_t cut;
    cut = whole.size() * static_cast<size_t>(i) / 11;
    std::string p = WordVariant("cut", [](std::vector<uint8_t>& b) { b.resize(cut); });
    errors.clear();
    EXPECT_EQ(-1, readFile(p)) << cut;
    EXPECT_EQ(1u, errors.size()) << cut;
  }
  fs::remove_all(dir);
}

// Words of a text, whitespace of any kind between them.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (unsigned char c : text) {
    // Everything up to the blank counts as a separator, which includes the paragraph and cell
    // marks and the other control characters of the document. The loop takes bytes as unsigned, so
    // the bytes of UTF-8 sequences lie above this limit and stay in their word.
    if (c <= ' ') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

void appendUtf8(std::string& out, unsigned u) {
  // Takes one 16-bit unit and writes one, two or three bytes. For example 0xE9 becomes C3 A9, and
  // 0x2019 becomes E2 80 99.
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

TEST(Positions, TheMainTextThroughThePiecesAsCatdocReadsIt) {
  bind();
  FilterGlobal* g = nullptr;
  ASSERT_EQ(0, readFile(KV_TEST_DATA "/textflow.doc", &g));
  ASSERT_TRUE(W6WalkedByPieces(g));
  std::string text;
  // Each character position goes through the piece table to a stream position and back again, and
  // the way back must give the same number. The piece decides whether the character is read as one
  // byte or two.
  for (int32_t cp = 0; cp < static_cast<int32_t>(g->fib.ccpText); ++cp) {
    int32_t fc = GetFc(g, cp);
    ASSERT_GE(fc, 0);
    const PieceEntry* p = GetCpPiece(g, cp);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(cp, GetCp(g, fc));
    unsigned u = p->isUnicode ? WFReadShort(g, fc) : WFReadChar(g, fc);
    appendUtf8(text, u);
  }
  const std::string catdoc = CommandOutput("catdoc -d utf-8 " KV_TEST_DATA "/textflow.doc");
  ASSERT_FALSE(catdoc.empty());
  // Compared word by word, because catdoc breaks lines in its own way.
  EXPECT_EQ(words(catdoc), words(text));

  // Paragraph by paragraph from the first piece: five paragraphs end in CRs.
  int cursor = 0;
  // Walks the paragraphs by stream position: the end of one is the start of the next, and cursor
  // is carried from call to call. The text's end is one byte past the position of its last
  // character.
  int32_t fc = g->clx.pieces[0].fc, end = 0, count = 0;
  const int32_t textEnd = GetFc(g, static_cast<int32_t>(g->fib.ccpText) - 1) + 1;
  while (fc < textEnd && count < 20) {
    W6Papx holder;
    FindPfc(g, fc, &end, &holder, &cursor);
    // Without progress the loop would turn on the spot. This check stops it at once, and the limit
    // of 20 bounds it in case the text's end is missed.
    ASSERT_GT(end, fc);
    fc = end;
    ++count;
  }
  EXPECT_EQ(5, count);
  int32_t runEnd = 0;
  W6Chpx run;
  EXPECT_GT(FindTfc(g, g->clx.pieces[0].fc, &runEnd, &run), g->clx.pieces[0].fc);
  FilterGlobalDestructor(g);
}

TEST(Positions, WithoutAPieceTable) {
  bind();
  Plain p(word6());
  ASSERT_EQ(1000, p.code(ReadFIB));
  EXPECT_FALSE(W6WalkedByPieces(p.g));
  // Without pieces, positions follow from fcMin alone: 0x300 + 5 for one byte a character. With
  // the Far East flag a character takes two bytes, and the same position 5 lies at 0x300 + 10.
  EXPECT_EQ(0x300 + 5, GetFc(p.g, 5));
  EXPECT_EQ(5, GetCp(p.g, 0x305));
  p.g->isFarEast = 1;
  EXPECT_EQ(0x300 + 10, GetFc(p.g, 5));
  EXPECT_EQ(nullptr, GetCpPiece(p.g, 0));
  // No run holds the position: a plain file answers 0 with an end of -1.
  int32_t end = 0;
  EXPECT_EQ(0, FindTfc(p.g, 0x300, &end, nullptr));
  EXPECT_EQ(-1, end);
  // The two searches differ when nothing is found: the run search above returns, while the
  // paragraph search ends the conversion with an error.
  EXPECT_EQ(-1, p.code([](FilterGlobal* g) {
    int32_t e;
    FindPfc(g, 0x300, &e, nullptr, nullptr);
  }));
  EXPECT_EQ("-1 libkvmsw.so Error: W6FindPFc: could not find para begin\n", errors.back());
  // A run's bytes are read only when the stream holds them.
  Plain q(word6());
  // Large enough for either request below: the first asks for 16 bytes, the second for 32. The
  // second range ends at 0x410, past the file's 0x400 bytes, and is refused.
  uint8_t text[0x20];
  EXPECT_EQ(1000, q.code([&text](FilterGlobal* g) { GetTextString(g, 0x300, 0x310, text); }));
  EXPECT_EQ(0xD0, text[0x0A]);  // the low byte of dxaTab, 720, at DOP offset 0x0A
  EXPECT_EQ(-1, q.code([&text](FilterGlobal* g) { GetTextString(g, 0x3F0, 0x410, text); }));
  EXPECT_EQ("-1 libkvmsw.so Confused: text\n", errors.back());
}

}  // namespace

namespace {

// Little-endian builders of the tables below.
void add16(std::vector<uint8_t>& b, unsigned v) {
  // Appends at the end, where put16 and put32 overwrite at a given place.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void add32(std::vector<uint8_t>& b, uint32_t v) {
  add16(b, v & 0xFFFF);
  add16(b, v >> 16);
}

// A Word 97 style: its head, 16-bit name and groups, aligned as the file aligns them.
std::vector<uint8_t> style97(unsigned sti, unsigned sgc, unsigned base, const std::string& name,
                             const std::vector<uint8_t>& papx, const std::vector<uint8_t>& chpx) {
  std::vector<uint8_t> e;
  add16(e, sti);
  // The kind of style sits in the low four bits and the base style above them: a paragraph style
  // without a base is 1 | 0xFFF << 4 = 0xFFF1. The next word says how many groups follow, 2 for a
  // paragraph style and 1 for the others.
  add16(e, sgc | base << 4);
  add16(e, (sgc == 1 ? 2 : 1) | 0 << 4);
  add16(e, 0);
  add16(e, 0);
  add16(e, static_cast<unsigned>(name.size()));
  for (char c : name) add16(e, static_cast<unsigned char>(c));
  add16(e, 0);
  // A paragraph style alone has a paragraph group, and it stands before the character group.
  // Either group is padded to an even length, but its count word gives the length without the
  // padding.
  if (sgc == 1) {
    add16(e, static_cast<unsigned>(papx.size()));
    e.insert(e.end(), papx.begin(), papx.end());
    if (e.size() & 1) e.push_back(0);
  }
  add16(e, static_cast<unsigned>(chpx.size()));
  e.insert(e.end(), chpx.begin(), chpx.end());
  if (e.size() & 1) e.push_back(0);
  std::vector<uint8_t> slot;
  // The slot's leading word counts the bytes after it, so a slot of {0, 0} is an empty one.
  add16(slot, static_cast<unsigned>(e.size()));
  slot.insert(slot.end(), e.begin(), e.end());
  return slot;
}

// A file whose bytes from 0x400 hold the table; the reader is pointed at it.
struct At400 : Plain {
  // The length is passed separately from the bytes, so a test can state one that does not fit the
  // table. The file is made by the base class first; the version and table entry are set
  // afterwards.
  At400(const std::vector<uint8_t>& table, int version, W6FcLcb which, uint32_t lcb)
      : Plain(withTable(table)) {
    g->wordVersion = version;
    g->fib.fcMin = 0x400;
    g->fib.tables[which] = {0x400, lcb};
  }
  static std::vector<uint8_t> withTable(const std::vector<uint8_t>& t) {
    std::vector<uint8_t> b(0x400);
    b.insert(b.end(), t.begin(), t.end());
    return b;
  }
};

std::vector<uint8_t> styleSheet97(unsigned cstd, const std::vector<std::vector<uint8_t>>& slots) {
  std::vector<uint8_t> t;
  // The header's own length, not counting this word: nine words follow, 18 bytes. The 10 among
  // them is the length of the fixed head that style97 writes before the name.
  add16(t, 18);
  add16(t, cstd);
  add16(t, 10);
  for (int i = 0; i < 7; ++i) add16(t, 0);
  for (const auto& s : slots) t.insert(t.end(), s.begin(), s.end());
  return t;
}

std::vector<uint8_t> fonts97(const std::vector<std::pair<int, std::u16string>>& fonts) {
  std::vector<uint8_t> t;
  // The number of fonts, then a zero word. Each entry starts with a length byte that does not
  // count itself, and the name begins 39 bytes into the entry. The length has to fit one byte: 15
  // characters give 39 + 2 × 16 = 71.
  add16(t, static_cast<unsigned>(fonts.size()));
  add16(t, 0);
  for (const auto& [chs, name] : fonts) {
    std::vector<uint8_t> e = {0x26, 0x90, 0x01, static_cast<uint8_t>(chs), 0};
    e.resize(e.size() + 34);
    for (char16_t c : name) add16(e, c);
    add16(e, 0);
    t.push_back(static_cast<uint8_t>(e.size()));
    t.insert(t.end(), e.begin(), e.end());
  }
  return t;
}

}  // namespace

TEST(StyleSheet, Word97SlotsBasesNamesAndGroups) {
  bind();
  // Slot by slot: a paragraph style with both groups, an empty slot, a paragraph style whose
  // paragraph group has an istd and nothing else, and a character style.
  const std::vector<uint8_t> t = styleSheet97(
      4, {style97(0, 1, 0xFFF, "Normal", {0, 0, 0x03, 0x24, 0x01}, {0x35, 0x08, 0x01}), {0, 0},
          style97(1, 1, 0xFFF, "Heading 1", {1, 0}, {}), style97(0, 2, 0xFFF, "Other", {}, {0x36, 0x08, 0x01})});
  At400 f(t, 2, fclStshf, static_cast<uint32_t>(t.size()));
  ASSERT_EQ(1000, f.code(ReadStyleSheet)) << (errors.empty() ? "" : errors[0]);
  const std::vector<W6Style>& s = f.g->styles;
  ASSERT_EQ(4u, s.size());
  EXPECT_EQ("Normal", s[0].name);
  // The first two bytes of the paragraph group are the style's own number and are not kept, so
  // three of the five remain.
  EXPECT_EQ((std::vector<uint8_t>{0x03, 0x24, 0x01}), s[0].papx.group);
  EXPECT_EQ((std::vector<uint8_t>{0x35, 0x08, 0x01}), s[0].chpx.group);
  EXPECT_FALSE(s[1].present);
  EXPECT_EQ("Heading 1", s[2].name);
  EXPECT_EQ(9u, s[2].name.size());
  EXPECT_EQ(0, s[2].istdBase);  // sti 1 with no base: based on style 0
  EXPECT_EQ(0xFFF, s[3].istdBase);
  EXPECT_EQ(2, s[3].sgc);
  EXPECT_TRUE(s[3].hasChpx);
  EXPECT_FALSE(s[3].hasPapx);
  EXPECT_EQ(3, f.g->builtinStyleCount);
}

TEST(StyleSheet, DamagedSheetsAreConfusedWithinTheTable) {
  bind();
  struct {
    const char* name;
    std::vector<uint8_t> table;
  } cases[] = {
      {"more styles than bytes", styleSheet97(5000, {})},
      {"a slot past the end", styleSheet97(1, {{0xFF, 0x7F, 1, 2}})},
      {"a header past the end", {0x40, 0x00, 1, 0}},
  };
  // The count promises 5000 styles with no slots behind it, a slot claims 0x7FFF bytes, or the
  // header claims 0x40 bytes in a table of four. Each must be noticed before anything outside the
  // table is read, and reported once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    At400 f(c.table, 2, fclStshf, static_cast<uint32_t>(c.table.size()));
    EXPECT_EQ(-1, f.code(ReadStyleSheet));
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("style sheet")) << errors[0];
  }
  // A name longer than its entry is cut at the entry's end.
  std::vector<uint8_t> slot = style97(0, 1, 0xFFF, "Normal", {0, 0}, {});
  // 16 bytes are the 10 of the head, 2 of the name's length and 4 of the name, which is room for
  // two characters: "No".
  slot[0] = 16;  // the entry ends inside the name
  const std::vector<uint8_t> t = styleSheet97(1, {slot});
  At400 f(t, 2, fclStshf, static_cast<uint32_t>(t.size()));
  ASSERT_EQ(1000, f.code(ReadStyleSheet));
  EXPECT_EQ("No", f.g->styles[0].name);
}

TEST(FontTable, SubstitutesNumbersAndDoubleByteNames) {
  bind();
  const std::vector<uint8_t> t = fonts97({{0, u"Times New Roman"}, {0, u"Arial"}, {0, u"Courier New"}, {0, u" "},
                                          {128, std::u16string{char16_t(0x8140), u'A'}}});
  // Two conversions in one process number their fonts from 0 each.
  for (int run = 0; run < 2; ++run) {
    fontsAsked.clear();
    At400 f(t, 2, fclSttbfffn, static_cast<uint32_t>(t.size()));
    // Runs on a new global each time. Numbers that were kept outside the global would go on from 5
    // in the second round.
    ASSERT_EQ(1000, f.code(ReadFontTable));
    std::vector<std::string> names;
    std::vector<int> numbers;
    for (const FontEntry& e : f.g->fonts) {
      names.push_back(e.name);
      numbers.push_back(e.number);
    }
    // Arial is replaced by the name the host gave, and the others keep their own. The last font
    // has the double-byte character set 128: its unit 0x8140 is stored as the two bytes 81 and 40,
    // high byte first, and 40 is '@'.
    EXPECT_EQ((std::vector<std::string>{"Times New Roman", "Helvetica", "Courier New", " ", "\x81" "@A"}), names);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), numbers);
    // A single blank is not offered to the host.
    EXPECT_EQ((std::vector<std::string>{"Times New Roman", "Arial", "Courier New", "\x81" "@A"}), fontsAsked);
    EXPECT_EQ("Courier New", GetFont(f.g, 2)->name);
    EXPECT_EQ(nullptr, GetFont(f.g, 5));
  }
  // Counts that do not fit the table.
  std::vector<uint8_t> many = t;
  // Changes the count from 5 to 255, far more entries than the table has bytes for.
  many[0] = 0xFF;
  // A Word 6 table begins with its length in bytes. This one says 16, and the table has 8.
  std::vector<uint8_t> word6 = {0x10, 0x00, 5, 0, 0, 0, 0, 0};
  struct {
    const char* name;
    std::vector<uint8_t> table;
    int version;
  } cases[] = {{"Word 97 count", many, 2}, {"Word 6 length word", word6, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    At400 f(c.table, c.version, fclSttbfffn, static_cast<uint32_t>(c.table.size()));
    EXPECT_EQ(-1, f.code(ReadFontTable));
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("W6ReadFontTable: count of bytes mismatch")) << errors[0];
  }
}

TEST(SectionTable, SizesDefaultsAndGroups) {
  bind();
  // Two sections: the first without a group, the second with {142, 0, 164, 0xD0, 0x3D}.
  std::vector<uint8_t> t;
  // Three positions of 4 bytes and two descriptors of 12 make 36 bytes. In a descriptor the
  // group's position comes after the first word, and 0xFFFFFFFF there means that the section has
  // no group.
  for (uint32_t cp : {0u, 10u, 20u}) add32(t, cp);
  add16(t, 0);
  add32(t, 0xFFFFFFFFu);
  add16(t, 0);
  add32(t, 0);
  add16(t, 0);
  add32(t, 0x400 + 40);
  add16(t, 0);
  add32(t, 0);
  // Fills up to offset 40, the place that the second descriptor names as 0x400 + 40. The group
  // starts with a 16-bit count.
  t.resize(40);
  add16(t, 5);
  t.insert(t.end(), {142, 0, 164, 0xD0, 0x3D});
  At400 f(t, 0, fclPlcfsed, 36);
  ASSERT_EQ(1000, f.code(ReadSedTable)) << (errors.empty() ? "" : errors[0]);
  ASSERT_EQ(2, f.g->sedTable.count);
  SEP plain, grouped;
  W6ConstructSep(f.g, &plain, &f.g->sedTable.entries[0], nullptr);
  W6ConstructSep(f.g, &grouped, &f.g->sedTable.entries[1], nullptr);
  // These are the defaults a section has without a group. Lengths are in twentieths of a point,
  // 1440 to the inch, so the page is 8.5 by 11 inches with side margins of 1.25.
  EXPECT_EQ((std::vector<int>{2, 12240, 15840, 1800, 1800, 1440, 1440, 720, 720, 1}),
            (std::vector<int>{plain.bkc, plain.xaPage, plain.yaPage, plain.dxaLeft, plain.dxaRight, plain.dyaTop,
                              plain.dyaBottom, plain.dyaHdrTop, plain.dyaHdrBottom, plain.fEvenlySpaced}));
  // Sprm 142 sets bkc to 0, and sprm 164 sets the page width from D0 3D: 0x3DD0 = 15824.
  EXPECT_EQ(0, grouped.bkc);
  EXPECT_EQ(15824, grouped.xaPage);
  SEP w97;
  // Neither a descriptor nor a style sheet is needed to get the defaults; the Word 97 group is
  // then applied on top by itself.
  W6ConstructSep(f.g, &w97, nullptr, nullptr);
  const uint8_t group97[] = {0x09, 0x30, 0x01};
  W8SepxPrl(&w97, group97, 3);
  EXPECT_EQ(1, w97.bkc);
  // A table of 37 bytes; a group that lies past the stream.
  struct {
    const char* name;
    uint32_t lcb;
    uint32_t groupAt;
    const char* message;
  } bad[] = {{"37 bytes", 37, 0x400 + 40, "ReadSedTable: SED table size error"},
             {"group past the end", 36, 0x7FFFFFF0, "section properties"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    errors.clear();
    std::vector<uint8_t> b = t;
    // The second descriptor starts after 12 bytes of positions and 12 of the first descriptor, and
    // its group position is 2 bytes in.
    put32(b, 12 + 12 + 2, c.groupAt);
    At400 g(b, 0, fclPlcfsed, c.lcb);
    EXPECT_EQ(-1, g.code(ReadSedTable));
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find(c.message)) << errors[0];
  }
}

TEST(StyleSheet, Word6NamesAndBothGroupsOfAParagraphStyle) {
  bind();
  // One paragraph style whose cupx says 1: both groups are read all the same.
  std::vector<uint8_t> e;
  add16(e, 0);
  add16(e, 1 | 0xFFF << 4);
  add16(e, 1 | 0 << 4);
  add16(e, 0);
  // Word 6 gives the name's length in one byte and stores one byte a character, where Word 97 uses
  // 16 bits for both.
  e.push_back(7);
  for (char c : std::string("Heading")) e.push_back(static_cast<uint8_t>(c));
  e.push_back(0);
  // The stream position is odd here: one byte aligns the first group.
  e.push_back(0);
  add16(e, 4);
  e.insert(e.end(), {0, 0, 5, 1});
  add16(e, 2);
  e.insert(e.end(), {85, 1});
  std::vector<uint8_t> t;
  add16(t, 14);
  add16(t, 1);
  add16(t, 10);
  for (int i = 0; i < 5; ++i) add16(t, 0);
  add16(t, static_cast<unsigned>(e.size()));
  t.insert(t.end(), e.begin(), e.end());
  At400 f(t, 0, fclStshf, static_cast<uint32_t>(t.size()));
  ASSERT_EQ(1000, f.code(ReadStyleSheet)) << (errors.empty() ? "" : errors[0]);
  const W6Style& s = f.g->styles[0];
  EXPECT_EQ("Heading", s.name);
  // The count was written as 1 in the file and is corrected to 2, the number of groups a paragraph
  // style has.
  EXPECT_EQ(2, s.cupx);
  // All four bytes are kept here, the two of the style number included. The Word 97 sheet drops
  // them.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 5, 1}), s.papx.group);
  EXPECT_EQ((std::vector<uint8_t>{85, 1}), s.chpx.group);
  EXPECT_EQ(W6_ISTD_NIL, s.istdBase);
}

TEST(Stories, NoteTablesThatDoNotAddUpAreLeftOut) {
  bind();
  // Two notes: three reference CPs and two descriptors at 0, four text CPs at 32.
  std::vector<uint8_t> b(64);
  for (int i = 0; i < 3; ++i) put32(b, 4 * i, 10 * i + 5);
  put16(b, 12, 1);
  put16(b, 14, 0);
  for (int i = 0; i < 4; ++i) put32(b, 32 + 4 * i, 7 * i);
  Tables t(b, 2);
  NotesTable n;
  n.name = "Footnote$";
  // For n notes the reference table has n + 1 positions and n words: 3 × 4 + 2 × 2 = 16 bytes. The
  // text table has n + 2 positions, 4 × 4 = 16. The count comes from the first table, and the
  // second has to agree with it.
  EXPECT_EQ(0, ReadNotesTable(t.g, &n, 0, 16, 32, 16));
  EXPECT_EQ(2, n.count);
  EXPECT_STREQ("Footnote$", n.name);
  EXPECT_EQ((std::vector<int32_t>{5, 15, 25}), n.refCps);
  EXPECT_EQ((std::vector<int16_t>{1, 0}), n.frd);
  EXPECT_EQ((std::vector<int32_t>{0, 7, 14, 21}), n.txtCps);
  // A Word 6 text plex without its closing position: the last note's end stands
  // for it. Word 97 writers always give it.
  t.g->wordVersion = 0;
  // 12 bytes are three positions where two notes need four. Under Word 6 the last one, 14, is
  // repeated to close the list; with version 2 the same size is among the refused ones below.
  EXPECT_EQ(0, ReadNotesTable(t.g, &n, 0, 16, 32, 12));
  EXPECT_EQ((std::vector<int32_t>{0, 7, 14, 14}), n.txtCps);
  t.g->wordVersion = 2;
  struct {
    uint32_t fcRef, lcbRef, fcTxt, lcbTxt;
  } const bad[] = {
      {0, 16, 32, 12},  // three text CPs for two notes
      {0, 16, 32, 20},  // five
      {0, 15, 32, 16},  // not count × 6 + 4
      {0, 4, 32, 8},    // no note
      {0, 0, 32, 16},
      {0, 16, 56, 16},  // the text plex passes the stream's end
  };
  for (const auto& c : bad) {
    // A bad table is answered with 1, not with an end of the conversion. Whatever an earlier call
    // left in n must be gone, and no error is reported, so the document is read without its notes.
    EXPECT_EQ(1, ReadNotesTable(t.g, &n, c.fcRef, c.lcbRef, c.fcTxt, c.lcbTxt)) << c.lcbRef << " " << c.lcbTxt;
    EXPECT_EQ(0, n.count);
    EXPECT_TRUE(n.refCps.empty() && n.txtCps.empty() && n.frd.empty());
  }
  EXPECT_TRUE(errors.empty());
}

TEST(Stories, HeaderPlexOfBothVersions) {
  bind();
  std::vector<uint8_t> b(0x400);
  // Each position tells its own index: the value 106 is number 6. That shows below which ones were
  // skipped.
  for (int i = 0; i < 16; ++i) put32(b, 0x300 + 4 * i, 100 + i);
  {
    Tables t(b, 2);
    t.g->fib.tables[fclPlcfhdd] = {0x300, 64};
    ASSERT_EQ(1000, t.code(ReadHdrFtrTable));
    // 64 bytes are 16 positions. Word 97 puts six separator stories first, and these are skipped;
    // of the remaining ten positions the last is the end and is kept apart, which leaves 9
    // stories.
    EXPECT_EQ(9, t.g->hdrFtrCount);
    EXPECT_EQ((std::vector<int32_t>{106, 107, 108, 109, 110, 111, 112, 113, 114}), t.g->hdrFtrCps);
    EXPECT_EQ(115, t.g->hdrFtrLastCp);
  }
  {
    Tables t(b, 2);
    t.g->fib.tables[fclPlcfhdd] = {0x300, 16};  // no separator stories
    ASSERT_EQ(1000, t.code(ReadHdrFtrTable));
    // Four positions are too few to hold the separator stories, so none is skipped: three stories
    // and the end, 103.
    EXPECT_EQ(3, t.g->hdrFtrCount);
    EXPECT_EQ((std::vector<int32_t>{100, 101, 102}), t.g->hdrFtrCps);
    EXPECT_EQ(103, t.g->hdrFtrLastCp);
  }
  {
    Tables t(b, 1);
    t.g->fib.tables[fclPlcfhdd] = {0x300, 64};
    ASSERT_EQ(1000, t.code(ReadHdrFtrTable));
    // In the older layout all 16 positions stay in the list, the count is two less than that, and
    // no separate end is set.
    EXPECT_EQ(14, t.g->hdrFtrCount);
    ASSERT_EQ(16u, t.g->hdrFtrCps.size());
    EXPECT_EQ(115, t.g->hdrFtrCps[15]);
    EXPECT_EQ(-1, t.g->hdrFtrLastCp);
  }
  // 62 is no multiple of 4, and 0x3F0 + 64 passes the file's 0x400 bytes. Both give the same
  // message.
  for (W6FcLcbPair bad : {W6FcLcbPair{0x300, 62}, W6FcLcbPair{0x3F0, 64}}) {
    Tables t(b, 0);
    t.g->fib.tables[fclPlcfhdd] = bad;
    EXPECT_EQ(-1, t.code(ReadHdrFtrTable));
    EXPECT_EQ("-1 libkvmsw.so Confused: ReadHdrFtrTable: table size error\n", errors.back());
  }
  Tables t(b, 7);
  t.g->fib.tables[fclPlcfhdd] = {0x300, 64};
  EXPECT_EQ(-1, t.code(ReadHdrFtrTable));
  EXPECT_EQ("-1 libkvmsw.so Error: can't determine version in ReadHdrFtrTable\n", errors.back());
}

TEST(Stories, FieldMarksAndTextBoxes) {
  bind();
  // Three marks: CPs 3, 9, 12 and the end 20, then the words.
  std::vector<uint8_t> b(64);
  // With n marks there are n + 1 positions and n words: 4 × 4 + 3 × 2 = 22 bytes.
  for (int i = 0; i < 4; ++i) put32(b, 4 * i, std::vector<int>{3, 9, 12, 20}[i]);
  // The low byte is the mark: 0x13 = 19 begins a field, 20 separates and 21 ends it. The high byte
  // is the field's type for a beginning, here 0x25, and flags for an end, here 0x41.
  put16(b, 16, 0x2513);
  put16(b, 18, 0x0014);
  put16(b, 20, 0x4115);
  {
    Tables t(b, 2);
    FieldTable f;
    ASSERT_EQ(1000, t.code([&f](FilterGlobal* g) { ReadFldTable(g, &f, 0, 22); }));
    ASSERT_EQ(3, f.count);
    EXPECT_EQ((std::vector<int32_t>{3, 9, 12, 20}), f.cps);
    EXPECT_EQ(19, f.flds[0].ch);
    EXPECT_EQ(0x25, f.flds[0].flt);
    EXPECT_EQ(20, f.flds[1].ch);
    EXPECT_EQ(21, f.flds[2].ch);
    EXPECT_EQ(0, f.flds[2].flt);
    EXPECT_EQ(0x41, f.flds[2].flags);  // fDiffer and fNested
    struct {
      uint32_t fc, lcb;
      const char* message;
    } const bad[] = {
        {0, 21, "ReadFldTable: iMac error"}, {0, 2, "ReadFldTable: size error"}, {48, 22, "ReadFldTable: size error"}};
    // 21 bytes fit no number of marks, 2 bytes cannot hold even one position, and 48 + 22 passes
    // the 64 bytes of the file.
    for (const auto& c : bad) {
      EXPECT_EQ(-1, t.code([&f, &c](FilterGlobal* g) { ReadFldTable(g, &f, c.fc, c.lcb); }));
      EXPECT_EQ(std::string("-1 libkvmsw.so Confused: ") + c.message + "\n", errors.back());
    }
  }
  {
    Tables t(b, 2);
    FLD f;
    // A single mark is one word of 2 bytes, so a size of 4 is refused.
    EXPECT_EQ(-1, t.code([&f](FilterGlobal* g) { ReadFld(g, &f, 0, 4); }));
    EXPECT_EQ("-1 libkvmsw.so Confused: ReadFld: size error\n", errors.back());
  }
  // One text box: two CPs, then its record.
  std::vector<uint8_t> x(64);
  // Two positions of 4 bytes, then one record of 22: 30 bytes for one text box. The four bytes at
  // offset 18, between fReusable and lid, are left at 0.
  put32(x, 0, 0);
  put32(x, 4, 30);
  put32(x, 8, 0xFFFFFFFF);  // cTxbx
  put32(x, 12, 2);          // cReusable
  put16(x, 16, 1);          // fReusable
  put32(x, 22, 0x409);      // lid
  put32(x, 26, 77);         // txidUndo
  Tables t(x, 2);
  TextBoxTable tb;
  ASSERT_EQ(1000, t.code([&tb](FilterGlobal* g) { ReadTextBoxTable(g, &tb, 0, 30); }));
  ASSERT_EQ(1, tb.count);
  EXPECT_EQ((std::vector<int32_t>{0, 30}), tb.cps);
  EXPECT_EQ(-1, tb.boxes[0].cTxbx);
  EXPECT_EQ(2, tb.boxes[0].cReusable);
  EXPECT_EQ(1, tb.boxes[0].fReusable);
  EXPECT_EQ(0x409, tb.boxes[0].lid);
  EXPECT_EQ(77, tb.boxes[0].txidUndo);
}

// The text of CPs from to to, one byte a character (the fixture's text is Latin).
std::string storyText(FilterGlobal* g, int32_t from, int32_t to) {
  std::string s;
  for (int32_t cp = from; cp < to; ++cp) {
    const PieceEntry* p = GetCpPiece(g, cp);
    uint8_t c[2] = {0, 0};
    // Two bytes are asked for where the piece holds 16-bit text and one elsewhere. The low byte
    // comes first in the file, so c[0] is the Latin character in both cases.
    GetTextString(g, GetFc(g, cp), GetFc(g, cp) + (p && p->isUnicode ? 2 : 1), c);
    s += static_cast<char>(c[0]);
  }
  return s;
}

TEST(Stories, NotesHeadersAndFieldsOfAFileFromAnotherProgram) {
  bind();
  FilterGlobal* g = nullptr;
  ASSERT_EQ(0, readFile(KV_TEST_DATA "/notes.doc", &g));
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(logs.empty()) << logs[0];
  const W6Fib& f = g->fib;
  // Footnotes two auto-numbered and one starred, as soffice reads them back.
  ASSERT_EQ(3, g->footnotes.count);
  EXPECT_STREQ("Footnote$", g->footnotes.name);
  // A descriptor that is not 0 means an automatic number. Where it is 0 the mark is typed into the
  // text, so the star can be read at the note's reference position.
  EXPECT_NE(0, g->footnotes.frd[0]);
  EXPECT_NE(0, g->footnotes.frd[1]);
  EXPECT_EQ(0, g->footnotes.frd[2]);
  EXPECT_EQ("*", storyText(g, g->footnotes.refCps[2], g->footnotes.refCps[2] + 1));
  const int32_t ftn = static_cast<int32_t>(f.ccpText);
  const auto noteText = [&](const NotesTable& n, int i, int32_t base) {
    // Note positions count from the start of their own story, so the story's first position has to
    // be added before the pieces can be asked.
    return storyText(g, base + n.txtCps[i], base + n.txtCps[i + 1]);
  };
  EXPECT_NE(std::string::npos, noteText(g->footnotes, 0, ftn).find("First note."));
  EXPECT_NE(std::string::npos, noteText(g->footnotes, 1, ftn).find("Second note."));
  EXPECT_NE(std::string::npos, noteText(g->footnotes, 2, ftn).find("Starred note."));
  ASSERT_EQ(1, g->endnotes.count);
  EXPECT_STREQ("Endnote$", g->endnotes.name);
  // The stories lie one after another in one row of positions: main text, footnotes, headers,
  // annotations, endnotes. A story's start is the sum of the lengths before it.
  const int32_t edn = static_cast<int32_t>(f.ccpText + f.ccpFtn + f.ccpHdd + f.ccpAtn);
  EXPECT_NE(std::string::npos, noteText(g->endnotes, 0, edn).find("The endnote."));
  // The header stories of both sections, each story's text found in its range.
  ASSERT_GE(g->hdrFtrCount, 2 * 6 - 1);
  const int32_t hdd = static_cast<int32_t>(f.ccpText + f.ccpFtn);
  std::string headers;
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(g->hdrFtrCps.size()); ++i) {
    EXPECT_LE(g->hdrFtrCps[i], g->hdrFtrCps[i + 1]);
    headers += storyText(g, hdd + g->hdrFtrCps[i], hdd + g->hdrFtrCps[i + 1]) + "|";
  }
  for (const char* h : {"Odd header", "Even header", "Odd footer of", "Second section header", "Second section footer"})
    EXPECT_NE(std::string::npos, headers.find(h)) << headers;
  EXPECT_GE(g->hdrFtrLastCp, g->hdrFtrCps.back());
  // The hyperlink in the main text (type 88), the page number and count in the
  // headers (33, 26; soffice repeats the odd footer for the first page): every
  // field begins, separates and ends.
  const auto types = [](const FieldTable& t) {
    std::vector<int32_t> v;
    for (const FLD& d : t.flds)
      if (d.ch == 19) v.push_back(d.flt);
    // As many marks as three for each beginning: if one field lacked its separator or its end, the
    // total would not fit.
    EXPECT_EQ(3 * v.size(), t.flds.size());
    return v;
  };
  EXPECT_EQ(std::vector<int32_t>{88}, types(g->fldMain));
  EXPECT_EQ((std::vector<int32_t>{33, 26, 26}), types(g->fldHeader));
  FilterGlobalDestructor(g);
}

// Little-endian bytes appended to a table under construction.
struct Bytes {
  std::vector<uint8_t> b;
  // Returns the object itself, so that a record can be written as one chain in the order of its
  // fields.
  Bytes& u8(unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // A level: its 28-byte head, a character group of chpx bytes, the number text.
  Bytes& level(int32_t startAt, unsigned flags = 0, unsigned chpx = 0, const std::u16string& text = u"") {
    // The head adds up to 4 + 1 + 1 + 9 + 1 + 4 + 4 + 1 + 1 + 2 = 28 bytes. Its last byte counts
    // name the sizes of the character and paragraph groups; the latter is 0 here. The text's
    // length is in characters, so a level without group and text takes 30 bytes.
    u32(static_cast<uint32_t>(startAt)).u8(0).u8(flags);
    for (int i = 0; i < 9; ++i) u8(i == 0 ? 1 : 0);
    u8(0).u32(0).u32(0).u8(chpx).u8(0).u16(0);
    for (unsigned i = 0; i < chpx; ++i) u8(0x40 + i);
    u16(static_cast<unsigned>(text.size()));
    for (char16_t c : text) u16(c);
    return *this;
  }
};

TEST(Lists, DefinitionsOverridesAndLinkedStyles) {
  bind();
  Bytes lst;
  lst.u16(4);
  // lsid, simple or not, rgistd[0] and rgistd[3] (the others none).
  const struct {
    int32_t lsid;
    bool simple;
    unsigned istd0, istd3;
  } lists[] = {{100, true, 0xFFF, 0xFFF}, {101, false, 5, 0}, {102, true, 0, 0xFFF}, {103, true, 5, 0xFFF}};
  for (const auto& l : lists) {
    lst.u32(static_cast<uint32_t>(l.lsid)).u32(0);
    for (int i = 0; i < 9; ++i) lst.u16(i == 0 ? l.istd0 : i == 3 ? l.istd3 : 0xFFF);
    lst.u8(l.simple ? 1 : 0).u8(0);
  }
  // Taken before the levels are added, since the length in the FIB covers the count and the four
  // records, 2 + 4 × 28 = 114 bytes. The levels follow directly behind it.
  const uint32_t lcbLst = static_cast<uint32_t>(lst.b.size());
  // The text is given with its length because it starts with a zero, the place where the number
  // goes. In the flags 0x45 the low two bits are jc = 1, 0x04 is fLegal and 0x40 is fWord6.
  lst.level(3, 0x45, 6, std::u16string(u"\0.", 2));
  // A simple list has one level and the others nine, so 1 + 9 + 1 + 1 = 12 levels are needed, this
  // loop's eleven and the one above. The start values 0 to 10 show which list a level ended up in.
  for (int i = 0; i < 11; ++i) lst.level(i);
  const uint32_t fcLfo = static_cast<uint32_t>(lst.b.size());
  Bytes lfo;
  // The count, then one override of 16 bytes for list 101 with two levels. These 20 bytes are the
  // stated length, and the levels come after them.
  lfo.u32(1).u32(101).u32(0).u32(0).u8(2).u8(0).u16(0);
  // 0x31 is level 1 in the low four bits, 0x10 for a start value of its own and 0x20 for a full
  // level that follows at once. The next entry, 0x02, has neither bit, so no level follows it.
  lfo.u32(7).u8(0x31).u8(0).u16(0).level(9);
  lfo.u32(4).u8(0x02).u8(0).u16(0);
  std::vector<uint8_t> file = lst.b;
  file.insert(file.end(), lfo.b.begin(), lfo.b.end());
  file.resize(file.size() + 8);
  {
    Tables t(file, 2);
    t.g->fib.plcfLst = {0, lcbLst};
    t.g->fib.plfLfo = {fcLfo, 20};
    ASSERT_EQ(1000, t.code([](FilterGlobal* g) {
      ReadListTable(g);
      ReadListOverrideTable(g);
    }));
    ASSERT_EQ(4, t.g->lstCount);
    const std::vector<size_t> levelCounts = {t.g->lsts[0].levels.size(), t.g->lsts[1].levels.size(),
                                             t.g->lsts[2].levels.size(), t.g->lsts[3].levels.size()};
    EXPECT_EQ((std::vector<size_t>{1, 9, 1, 1}), levelCounts);
    const LVL& first = t.g->lsts[0].levels[0];
    EXPECT_EQ(3, first.iStartAt);
    EXPECT_EQ(1, first.jc);
    EXPECT_EQ(1, first.fLegal);
    EXPECT_EQ(1, first.fWord6);
    EXPECT_TRUE(first.papx.empty());
    ASSERT_EQ(7u, first.chpx.size());  // the group and one byte past it
    EXPECT_EQ(0x45, first.chpx[5]);
    EXPECT_EQ((std::vector<uint16_t>{0, '.', 0}), first.text);
    // Levels follow one another: the last list's one level is the eleventh plain one.
    EXPECT_EQ(10, t.g->lsts[3].levels[0].iStartAt);
    // Style 5 for list 1 only (list 3 comes later); list 1's level 3 at style 0 is
    // no link, list 2's level 0 at style 0 is.
    ASSERT_EQ(2u, t.g->lstStyleMaps.size());
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 5}), (std::vector<uint32_t>{t.g->lstStyleMaps[0].list,
                                                                       t.g->lstStyleMaps[0].level,
                                                                       t.g->lstStyleMaps[0].istd}));
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 0}), (std::vector<uint32_t>{t.g->lstStyleMaps[1].list,
                                                                       t.g->lstStyleMaps[1].level,
                                                                       t.g->lstStyleMaps[1].istd}));
    // The override: its first level carries a full level before the second one.
    ASSERT_EQ(1, t.g->lfoCount);
    const LFO& o = t.g->lfos[0];
    EXPECT_EQ(101, o.lsid);
    ASSERT_EQ(2u, o.levels.size());
    EXPECT_EQ(7, o.levels[0].iStartAt);
    EXPECT_EQ(1, o.levels[0].ilvl);
    EXPECT_EQ(1, o.levels[0].fStartAt);
    ASSERT_EQ(1u, o.levels[0].levels.size());
    EXPECT_EQ(9, o.levels[0].levels[0].iStartAt);
    EXPECT_EQ(4, o.levels[1].iStartAt);
    EXPECT_EQ(2, o.levels[1].ilvl);
    EXPECT_TRUE(o.levels[1].levels.empty());
  }
  // Counts their tables cannot hold, and levels cut off by the stream's end.
  struct {
    const char* name;
    W6FcLcbPair lst, lfo;
    size_t size;
    const char* message;
  } const bad[] = {
      {"lists", {0, 100}, {0, 0}, file.size(), "list table"},
      {"overrides", {0, 0}, {fcLfo, 19}, file.size(), "list override table"},
      {"levels", {0, lcbLst}, {0, 0}, lcbLst + 100, "list table: read past the end of the stream"},
  };
  // The four records need 114 bytes but 100 are stated; one override needs 20 but 19 are stated.
  // In the last case the stream ends 100 bytes into the levels, exactly after the third: 40 + 30 +
  // 30. Reading the fourth runs into the end.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(c.size));
    Tables t(cut, 2);
    t.g->fib.plcfLst = c.lst;
    t.g->fib.plfLfo = c.lfo;
    EXPECT_EQ(-1, t.code([](FilterGlobal* g) {
      ReadListTable(g);
      ReadListOverrideTable(g);
    }));
    EXPECT_EQ(std::string("-1 libkvmsw.so Confused: ") + c.message + "\n", errors.back());
  }
}

// The lists of a document soffice made, against soffice's own reading of it: the
// numbered list's format, start value and the texts around the number, its
// nested level, and the bullet list's character.
TEST(Lists, AFileFromAnotherProgramAsSofficeReadsIt) {
  bind();
  FilterGlobal* g = nullptr;
  ASSERT_EQ(0, readFile(KV_TEST_DATA "/lists.doc", &g));
  EXPECT_TRUE(errors.empty()) << errors[0];
  const fs::path out = fs::temp_directory_path() / ("w6lists" + std::to_string(getpid()));
  // A user profile inside the output directory keeps this run apart from any other soffice on the
  // machine. The result is an XML file that the queries below read.
  CommandOutput("soffice -env:UserInstallation=file://" + (out / "profile").string() +
                " --headless --convert-to fodt --outdir " + out.string() + " " KV_TEST_DATA "/lists.doc");
  const std::string fodt = (out / "lists.fodt").string();
  const auto xpath = [&fodt](const std::string& e) {
    std::string v = CommandOutput("xmllint --xpath 'string(" + e + ")' " + fodt + " 2>/dev/null");
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  // Finds the numbered list by its start value 3, the same sign by which the loop below picks it
  // among the lists read. The bullet list is found by its number format 23.
  const std::string number = "//*[local-name()=\"list-level-style-number\"][@*[local-name()=\"start-value\"]=\"3\"]";
  const auto attr = [](const char* n) { return std::string("/@*[local-name()=\"") + n + "\"]"; };
  ASSERT_EQ("1", xpath(number + attr("num-format")));
  const LST* numbered = nullptr;
  const LST* bullets = nullptr;
  for (const LST& l : g->lsts) {
    if (!l.levels.empty() && l.levels[0].iStartAt == 3) numbered = &l;
    if (!l.levels.empty() && l.levels[0].nfc == 23) bullets = &l;
  }
  ASSERT_NE(nullptr, numbered);
  ASSERT_NE(nullptr, bullets);
  const LVL& first = numbered->levels[0];
  EXPECT_EQ(0, first.nfc);  // decimal, soffice's "1"
  // The number text: what soffice puts before and after the level's number.
  ASSERT_EQ(3, first.cch);
  EXPECT_EQ(xpath(number + attr("num-prefix")), std::string(1, static_cast<char>(first.text[0])));
  EXPECT_EQ(0, first.text[1]);
  EXPECT_EQ(xpath(number + attr("num-suffix")), std::string(1, static_cast<char>(first.text[2])));
  ASSERT_EQ(9u, numbered->levels.size());
  EXPECT_EQ(4, numbered->levels[1].nfc);  // lower-case letters, soffice's "a"
  // soffice counts levels from 1, so its level 2 is levels[1] here.
  EXPECT_EQ("a", xpath(number + "/../*[@*[local-name()=\"level\"]=\"2\"]" + attr("num-format")));
  // The bullet: one character, soffice's bullet character.
  ASSERT_EQ(1, bullets->levels[0].cch);
  const std::string bullet =
      xpath("//*[local-name()=\"list-level-style-bullet\"][@*[local-name()=\"level\"]=\"1\"]" + attr("bullet-char"));
  char16_t want = 0;
  // The three bytes carry 4, 6 and 6 bits: E2 80 A2 would give 0x2022. For an answer of another
  // length want stays 0, which does not match a real bullet character.
  if (bullet.size() == 3)  // one UTF-8 character of three bytes
    want = static_cast<char16_t>(((bullet[0] & 0x0F) << 12) | ((bullet[1] & 0x3F) << 6) | (bullet[2] & 0x3F));
  EXPECT_EQ(want, bullets->levels[0].text[0]);
  // The paragraphs refer to the lists through the overrides.
  EXPECT_GE(g->lfoCount, 2);
  FilterGlobalDestructor(g);
  fs::remove_all(out);
}
