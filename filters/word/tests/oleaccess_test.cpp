// The compound-file access layer over the kit, bound as a caller binds it.
#include "commandoutput.h"
#include "oleaccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each byte becomes one UTF-16 unit; the cast keeps bytes from 0x80 up from being sign-extended.
// The result is the number of units written, which does not count a terminator.
int widen(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}

// Holds the first argument of each status call, in order. It is shared by the whole file, so SetUp
// empties it before a test counts reports.
std::vector<int> statusCalls;
int recordStatus(int done, int, const char*) {
  statusCalls.push_back(done);
  return 0;
}

// Slots that are not filled stay null. Without the status callback, slot 1 is null too and the
// storage functions still work, which is how the progress test checks that reports are optional.
void bind(bool withStatus = true) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[1].func = withStatus ? reinterpret_cast<OleGenericFunc>(&recordStatus) : nullptr;
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&widen);
  LoadOleExportFuncsC(table);
}

class OleAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bound anew for each test, because Refusals leaves an empty table loaded behind it.
    bind();
    statusCalls.clear();
    // Process id and test name together keep tests that run side by side out of each other's
    // directory.
    dir = fs::temp_directory_path() /
          ("oleaccess" + std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "src/ObjectPool");
    std::ofstream(dir / "src/WordDocument") << std::string(300, 'w');
    std::ofstream(dir / "src/1Table") << "0123456789";
    std::ofstream(dir / "src/ObjectPool/Inner") << "abc";
    cfb = (dir / "in.doc").string();
    // The gsf tool builds the input, so the reader is checked against a file that the kit did not
    // write. Its streams hold 300, 10 and 3 bytes, and the tests below count on these sizes.
    CommandOutput("cd " + (dir / "src").string() + " && gsf createole " + cfb + " WordDocument 1Table ObjectPool 2>&1");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string cfb;
};

// Reads from the handle's present position but expects the full stream size, so it fits a handle
// just opened and not yet read from.
std::string readAll(OleHandle* h) {
  std::string s(OleGetStreamSize(h), '\0');
  EXPECT_EQ(static_cast<int>(s.size()), ReadOle_NR(h, static_cast<uint32_t>(s.size()), s.data()));
  return s;
}

TEST_F(OleAccess, StreamsReadAsOlefileListsThem) {
  // One line for each stream: name, size and content, separated by blanks. The loop that fills
  // "mine" must build exactly this form, with the newline that print adds.
  std::string listed = CommandOutput("/usr/bin/python3 -c \"import olefile,sys\n"
                           "o=olefile.OleFileIO(sys.argv[1])\n"
                           "for e in ['WordDocument','1Table','ObjectPool/Inner']: "
                           "print(e, o.get_size(e), o.openstream(e).read().decode())\" " + cfb);
  OleHandle* h = OpenOle(cfb.c_str(), 0, "WordDocument");
  ASSERT_NE(nullptr, h);
  // The stream named in OpenOle takes entry 0 of the handle table; later handles of the same file
  // take the following entries.
  EXPECT_EQ(0, h->index);
  OleHandle* t = OpenOleStream(h, "1Table");
  ASSERT_NE(nullptr, t);
  OleHandle* pool = OpenOleStorage(h, "ObjectPool");
  ASSERT_NE(nullptr, pool);
  OleHandle* inner = OpenOleStream(pool, "Inner");
  ASSERT_NE(nullptr, inner);
  std::string mine;
  for (auto [name, handle] : {std::pair{"WordDocument", h}, {"1Table", t}, {"ObjectPool/Inner", inner}})
    mine += std::string(name) + " " + std::to_string(OleGetStreamSize(handle)) + " " + readAll(handle) + "\n";
  EXPECT_EQ(listed, mine);

  char16_t* name = nullptr;
  // The name comes back in memory that the caller releases with free, as UTF-16 units widened from
  // the path's bytes.
  GetOleFileName(h, &name);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(std::u16string(cfb.begin(), cfb.end()), std::u16string(name));
  free(name);

  EXPECT_EQ(nullptr, OpenOleStream(h, "Missing"));
  EXPECT_EQ(-1, CloseStream(pool));  // a storage entry has no stream: it stays
  EXPECT_EQ(1, CloseStream(inner));
  EXPECT_EQ(1, CloseStream(t));
  // CloseStream has just refused the storage entry, so it is given up through the destructor. The
  // first handle must still close with 1 afterwards.
  OleGlobalDestructor(pool);
  EXPECT_EQ(1, CloseStream(h));
}

TEST_F(OleAccess, ReadsSeeksAndTheEnd) {
  OleHandle* h = OpenOle(cfb.c_str(), 0, "1Table");
  ASSERT_NE(nullptr, h);
  char buf[32] = {};
  // The stream has 10 bytes. Reading 4 leaves the position at 4, asking for 20 then yields the
  // remaining 6, and with nothing left the answer is -1, not 0.
  EXPECT_EQ(4, ReadOle(h, 4, buf));
  EXPECT_EQ(4, TellOle(h));
  EXPECT_EQ(6, ReadOle(h, 20, buf));  // only what is left
  EXPECT_EQ("456789", std::string(buf, 6));
  EXPECT_EQ(-1, ReadOle(h, 1, buf));
  EXPECT_EQ(8, SeekOle(h, 8, 0));
  EXPECT_EQ(2, ReadOle(h, 2, buf));  // exactly the rest
  EXPECT_EQ(-1, ReadOle(h, 2, buf));
  // The position is 10 after the last good read, and the refused read did not move it: 10 - 3 = 7.
  EXPECT_EQ(7, SeekOle(h, -3, 1));
  EXPECT_EQ(11, SeekOle(h, 0, 2));  // size plus one, whatever the offset
  EXPECT_EQ(11, SeekOle(h, 5, 2));
  EXPECT_EQ(11, TellOle(h));
  EXPECT_EQ(-1, ReadOle(h, 1, buf));
  EXPECT_EQ(11, SeekOle(h, 0, 7));  // unknown whence leaves the position
  // A position past the end is accepted by the seek; it is the next read that answers -1.
  EXPECT_EQ(100, SeekOle(h, 100, 0));
  EXPECT_EQ(-1, ReadOle(h, 1, buf));
  EXPECT_EQ(1, CloseStream(h));
  EXPECT_EQ(-1, ReadOle(nullptr, 1, buf));
  EXPECT_EQ(-1, SeekOle(nullptr, 0, 0));
  EXPECT_EQ(-1, TellOle(nullptr));
  EXPECT_EQ(-1, CloseStream(nullptr));
}

TEST_F(OleAccess, ProgressFollowsTheReadCounter) {
  OleHandle* h = OpenOle(cfb.c_str(), 0, "WordDocument");
  ASSERT_NE(nullptr, h);
  std::vector<char> buf(300);
  // The counter is shared by all handles, so it is set to a known value before the reports are
  // compared.
  __bytesRead = 0;
  EXPECT_EQ(64, ReadOle(h, 64, buf.data()));
  EXPECT_TRUE(statusCalls.empty());
  EXPECT_EQ(64, ReadOle(h, 64, buf.data()));  // the counter reaches 128
  EXPECT_EQ(std::vector<int>{128}, statusCalls);
  EXPECT_EQ(64, ReadOle_NR(h, 64, buf.data()));  // no reports, still counted
  EXPECT_EQ(1u, statusCalls.size());
  // The counter stands at 3 × 64 = 192, so 300 - 192 = 108 bytes are left. The report says 392 =
  // 192 + 200: the counter grows by what was asked for, not by what was delivered.
  EXPECT_EQ(108, ReadOle(h, 200, buf.data()));  // over 128 asked: always reported
  EXPECT_EQ((std::vector<int>{128, 392}), statusCalls);
  CloseStream(h);

  bind(false);  // without the status callback nothing is reported
  h = OpenOle(cfb.c_str(), 0, "WordDocument");
  EXPECT_EQ(200, ReadOle(h, 200, buf.data()));
  // Still the two reports from before, since binding again does not empty the list.
  EXPECT_EQ(2u, statusCalls.size());
  CloseStream(h);
}

TEST_F(OleAccess, TwentyEntriesATable) {
  OleHandle* h = OpenOle(cfb.c_str(), 0, "WordDocument");
  ASSERT_NE(nullptr, h);
  std::vector<OleHandle*> more;
  // Starts at 1 because the handle from OpenOle already holds entry 0.
  for (int i = 1; i < OLE_MAX_STREAMS; ++i) {
    more.push_back(OpenOleStream(h, "1Table"));
    ASSERT_NE(nullptr, more.back());
    EXPECT_EQ(i, more.back()->index);
  }
  EXPECT_EQ(nullptr, OpenOleStream(h, "1Table"));
  // more[0] has index 1, so more[4] is entry 5. It is the one free entry afterwards, and the next
  // open has to reuse it although the table was full a moment ago.
  EXPECT_EQ(1, CloseStream(more[4]));
  OleHandle* again = OpenOleStream(h, "1Table");
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(5, again->index);
  more[4] = again;
  for (OleHandle* m : more) EXPECT_EQ(1, CloseStream(m));
  EXPECT_EQ(1, CloseStream(h));
}

TEST_F(OleAccess, Refusals) {
  EXPECT_EQ(nullptr, OpenOle((dir / "none.doc").string().c_str(), 0, "WordDocument"));
  EXPECT_EQ(nullptr, OpenOle(cfb.c_str(), 0, "NoSuchStream"));
  EXPECT_EQ(nullptr, OpenOle("", 0, "WordDocument"));
  EXPECT_EQ(nullptr, OpenOle(nullptr, 0, "WordDocument"));
  std::string garbage = (dir / "garbage.doc").string();
  std::ofstream(garbage) << std::string(4096, 'g');
  EXPECT_EQ(nullptr, OpenOle(garbage.c_str(), 0, "WordDocument"));
  // A name must fit the 1024-unit buffer with its terminator.
  std::string longName(1023, 'n');
  EXPECT_EQ(nullptr, OpenOle(longName.c_str(), 0, "WordDocument"));
  OleHandle* h = OpenOle(cfb.c_str(), 0, "WordDocument");
  EXPECT_EQ(nullptr, OpenOleStream(h, longName.c_str()));
  CloseStream(h);

  ofShlibFuncInfo none[OF_HOST_CALLBACK_COUNT] = {};
  // The file opened a few lines above, so the refusal here comes from the empty table: without the
  // storage functions nothing can be opened or created.
  LoadOleExportFuncsC(none);
  EXPECT_EQ(nullptr, OpenOle(cfb.c_str(), 0, "WordDocument"));
  EXPECT_EQ(nullptr, CreateOleStgTemp());
}

TEST_F(OleAccess, WrittenStreamsKeepTheirOwnPosition) {
  OleHandle* tmp = CreateOleStgTemp();
  ASSERT_NE(nullptr, tmp);
  OleHandle* w = CreateOleStream(tmp, "Out");
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(0u, OleGetStreamSize(w));
  EXPECT_EQ(10, WriteOle(w, 10, "0123456789"));
  EXPECT_EQ(2, SeekOle(w, 2, 0));
  // Overwrites in place: "0123456789" with "ab" at 2 becomes "01ab456789", and the position moves
  // on to 4.
  EXPECT_EQ(2, WriteOle(w, 2, "ab"));
  EXPECT_EQ(4, TellOle(w));
  // On a stream being written, the end is the size itself, 10, and the offset counts: 10 - 11 lies
  // before the start and is refused. Streams opened for reading answer size plus one instead.
  EXPECT_EQ(10, SeekOle(w, 0, 2));
  EXPECT_EQ(-1, SeekOle(w, -11, 2));
  EXPECT_EQ(-1, WriteOle(tmp, 1, "x"));  // the storage entry has no stream
  EXPECT_EQ(1, CloseStream(w));

  // Copied into a file of its own, the stream is there with what was written.
  std::string out = (dir / "copy.cfb").string();
  std::u16string wout(out.begin(), out.end());
  IStorage* dest = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(wout.c_str(), STGM_READWRITE, 0, &dest));
  OleHandle* d = OleGlobalConstructor();
  ASSERT_NE(nullptr, d);
  // The destination handle is put together by hand: entry 0 is marked in use and given the new
  // file's storage, which is where the copy goes.
  d->table->entries[0].inUse = 1;
  d->table->entries[0].storage = dest;
  EXPECT_EQ(0, CopyOleToStg(tmp, d));
  EXPECT_EQ(1, CopyOleToStg(tmp, nullptr));
  // Committed before the handle is destroyed, so that the file on disk is complete when OpenOle
  // reads it back.
  dest->Commit(0);
  OleGlobalDestructor(d);
  OleHandle* back = OpenOle(out.c_str(), 0, "Out");
  ASSERT_NE(nullptr, back);
  EXPECT_EQ("01ab456789", readAll(back));
  CloseStream(back);
  CloseOleStgTemp(tmp);
  OleGlobalDestructor(tmp);
}

TEST_F(OleAccess, CreatedFilesHoldTheirClassAndAreWrittenWhenClosed) {
  const CLSID book = {{0x10, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const std::string out = (dir / "made.xls").string();
  // A file is already there, and reading back below shows that its content was replaced.
  std::ofstream(out) << "an older file";
  OleHandle* w = CreateOle(out.c_str(), "Book", &book);
  ASSERT_NE(nullptr, w);
  OleHandle* extra = CreateOleStream(w, "Extra");
  ASSERT_NE(nullptr, extra);
  EXPECT_EQ(3, WriteOle(extra, 3, "xyz"));
  // The second stream is closed while the first is still open; both must be in the file once the
  // last handle is closed.
  EXPECT_EQ(1, CloseStream(extra));
  EXPECT_EQ(6, WriteOle(w, 6, "abcdef"));
  EXPECT_EQ(0, SeekOle(w, 0, 0));
  // Written over the first byte alone: "abcdef" becomes "Abcdef".
  EXPECT_EQ(1, WriteOle(w, 1, "A"));
  EXPECT_EQ(1, TellOle(w));
  EXPECT_EQ(1, CloseStream(w));

  OleHandle* back = OpenOle(out.c_str(), 0, "Book");
  ASSERT_NE(nullptr, back);
  EXPECT_EQ("Abcdef", readAll(back));
  OleHandle* second = OpenOleStream(back, "Extra");
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("xyz", readAll(second));
  CloseStream(second);
  CloseStream(back);
  std::u16string wout(out.begin(), out.end());
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgOpenStorage(wout.c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  STATSTG st{};
  // With STATFLAG_NONAME no name is allocated, so there is none to free.
  ASSERT_EQ(S_OK, root->Stat(&st, STATFLAG_NONAME));
  EXPECT_EQ(0, std::memcmp(st.clsid.bytes, book.bytes, 16));
  root->Release();

  EXPECT_EQ(nullptr, CreateOle((dir / "no/such/dir/x.xls").string().c_str(), "Book"));
}

// A workbook stream's first records tell its version.
TEST(XlsVersionTest, FromTheBeginningOfFileRecord) {
  // The byte pairs are little-endian: 09 08 is record 0x0809, whose version word 0x0600 gives 8
  // and 0x0500 gives 5. For 0x0009, 0x0209 and 0x0409 the record number alone gives 2, 3 and 4.
  // The fourth case has another, empty record in front.
  struct Case {
    std::vector<uint8_t> bytes;
    int version;
  } cases[] = {
      {{0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00}, 8},
      {{0x09, 0x08, 0x10, 0x00, 0x00, 0x05, 0x05, 0x00}, 5},
      {{0x09, 0x00, 0x04, 0x00}, 2},
      {{0x01, 0x02, 0x00, 0x00, 0x09, 0x02, 0x06, 0x00}, 3},
      {{0x09, 0x04, 0x06, 0x00}, 4},
      {{0x01, 0x02, 0x03}, 0},
      {{0x09, 0x08, 0x10, 0x00}, 0},  // cut before the version
  };
  // This test does not use the fixture, so it binds the table itself.
  bind();
  // The stream of a temporary storage, read back as any stream is.
  auto versionOf = [](const std::vector<uint8_t>& bytes) {
    OleHandle* tmp = CreateOleStgTemp();
    OleHandle* w = CreateOleStream(tmp, "Book");
    if (!bytes.empty()) WriteOle(w, uint32_t(bytes.size()), bytes.data());
    CloseStream(w);
    // Opened again by name, so that XlsVersion gets a reading handle at position 0 and not the
    // writer's.
    OleHandle* r = OpenOleStream(tmp, "Book");
    const int version = XlsVersion(r);
    CloseStream(r);
    OleGlobalDestructor(tmp);
    return version;
  };
  for (const Case& c : cases) EXPECT_EQ(c.version, versionOf(c.bytes));
  // A BOF beyond the first block of the scan, on the block's last step.
  std::vector<uint8_t> late(65536 - 4, 0x01);
  // The record starts at 65532, so its first four bytes end the first 65536 and its version word
  // lies just behind them. A scan that looked at one block alone would miss the version.
  for (uint8_t b : {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00}) late.push_back(b);
  EXPECT_EQ(8, versionOf(late));
}

TEST(GetOleFuncsTest, NineSlotsFromTheTable) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  // Slot i holds the number i + 1 in place of a function, so a value in the block names the slot
  // it came from. The numbers are compared and not called.
  for (int i = 0; i < OF_HOST_CALLBACK_COUNT; ++i)
    table[i].func = reinterpret_cast<OleGenericFunc>(static_cast<uintptr_t>(i + 1));
  OleGenericFunc* block = nullptr;
  ASSERT_EQ(0, GetOleFuncs(table, &block));
  // The order is not the table's: block[2] comes from slot 3, block[8] from slot 2, and block[7]
  // stays empty.
  int expected[] = {1, 2, 4, 5, 6, 7, 8, 0, 3};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(static_cast<uintptr_t>(expected[i]), reinterpret_cast<uintptr_t>(block[i])) << i;
}

}  // namespace
