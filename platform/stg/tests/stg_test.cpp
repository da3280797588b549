/*
 * Exercises the structured-storage calls of stg.h and checks the files they make or read, where
 * the content matters, against outside tools: python3-olefile and gsf. The common measure is a map
 * from slash-joined stream path to hex bytes. olefileStreams fills it from the outside reader and
 * kitStreams from the storage interfaces, so one comparison covers names, nesting, sizes and
 * content. Tests that write release the child objects, commit the root and release it before an
 * outside tool opens the file. Named files live in the fixture's directory, which goes when the
 * test ends.
 */
#include "commandoutput.h"
#include "stg.h"
#include "memorybytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Widens byte by byte with no UTF-8 decoding, so names and paths passed here have to be ASCII.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Two lowercase digits for each byte, leading zero kept (7 gives "07"), because the result is
// compared as text with what Python's bytes.hex() prints.
std::string hex(const std::vector<uint8_t>& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

// Every stream of a compound file as python3-olefile reads it: path -> hex bytes.
std::map<std::string, std::string> olefileStreams(const std::string& path) {
  // The path is appended unquoted and reaches the script as sys.argv[1], so it must hold no blanks
  // or shell characters.
  std::string out = CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir(streams=True,storages=False): "
      "print('/'.join(e), o.openstream(e).read().hex())\" " + path);
  std::map<std::string, std::string> m;
  size_t at = 0;
  while (at < out.size()) {
    size_t nl = out.find('\n', at);
    // Without a final newline nl is npos and the length is huge; substr cuts it at the end of the
    // text, and the step below then ends the loop.
    std::string line = out.substr(at, nl - at);
    size_t sp = line.find(' ');
    // An empty stream still has an entry: print puts the blank before the empty hex text, so
    // "Empty " splits into "Empty" and "". The first blank splits the line, so stream names here
    // contain none.
    if (sp != std::string::npos) m[line.substr(0, sp)] = line.substr(sp + 1);
    at = nl == std::string::npos ? out.size() : nl + 1;
  }
  return m;
}

// Takes the size from Stat and reads it in one call from the current position, so the stream must
// be freshly opened: from any later position the count read would fall short. It returns a value,
// which rules out the ASSERT macros; hence EXPECT.
std::vector<uint8_t> readAll(IStream* s) {
  STATSTG st{};
  EXPECT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
  std::vector<uint8_t> d(st.cbSize);
  uint32_t done = 0;
  EXPECT_EQ(S_OK, s->Read(d.data(), static_cast<uint32_t>(d.size()), &done));
  EXPECT_EQ(d.size(), done);
  return d;
}

// Walks a storage through the kit: path -> hex bytes of every stream.
void kitStreams(IStorage* stg, const std::string& prefix, std::map<std::string, std::string>& m) {
  // ASSERT leaves only the function it stands in, and needs that function to return void. After a
  // failure here the caller carries on with whatever the map holds so far.
  IEnumSTATSTG* en = nullptr;
  ASSERT_EQ(S_OK, stg->EnumElements(0, nullptr, 0, &en));
  STATSTG st{};
  uint32_t got = 0;
  while (en->Next(1, &st, &got) == S_OK && got == 1) {
    // The name is copied before it is freed, since the copy is needed below to open the element.
    // Each name handed out by Next belongs to the caller.
    std::u16string name(st.pwcsName);
    free(st.pwcsName);
    std::string n(name.begin(), name.end());
    if (st.type == STGTY_STORAGE) {
      IStorage* sub = nullptr;
      ASSERT_EQ(S_OK, stg->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                       nullptr, 0, &sub));
      // The prefix grows by one storage at each level, as in "ObjectPool/" and then
      // "ObjectPool/_123/". A storage without streams leaves no trace in the map.
      kitStreams(sub, prefix + n + "/", m);
      sub->Release();
    } else {
      IStream* s = nullptr;
      ASSERT_EQ(S_OK, stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s));
      auto d = readAll(s);
      // The size told by the enumeration must agree with the one the opened stream tells.
      EXPECT_EQ(st.cbSize, d.size()) << n;
      m[prefix + n] = hex(d);
      s->Release();
    }
  }
  en->Release();
}

// Gives each test a directory named by process id and test name, so that runs side by side don't
// share files; it is removed with all its content afterwards.
class StgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stgtest" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }
  fs::path dir;
};

// Creates without STGM_CREATE, so a name already present fails the test. Empty data is allowed and
// still makes a stream. Nothing is committed here: the caller commits the root.
void writeStream(IStorage* stg, const std::string& name, const std::vector<uint8_t>& data) {
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, stg->CreateStream(u16(name).c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s));
  uint32_t done = 0;
  ASSERT_EQ(S_OK, s->Write(data.data(), static_cast<uint32_t>(data.size()), &done));
  EXPECT_EQ(data.size(), done);
  s->Release();
}

// Repeatable content: the same size and seed give the same bytes, so tests call it again for the
// expected value instead of keeping a copy. With seed 1 the first two are 7 >> 1 = 3 and 138 >> 1
// = 69.
std::vector<uint8_t> pattern(size_t n, unsigned seed) {
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>((i * 131 + seed * 7) >> 1);
  return d;
}

// Reads a file the kit had no part in making, so that a mistake shared by its own writer and
// reader cannot hide.
TEST_F(StgTest, ReadsAFileGsfMadeAsOlefileSeesIt) {
  // Small streams live in the mini stream, large ones in sectors: both kinds.
  fs::create_directories(dir / "src/sub");
  std::ofstream(dir / "src/a") << "0123456789";
  {
    // 70000 bytes is well over the format's usual 4096-byte limit for the mini stream, while the
    // ten bytes of "a" are under it.
    auto big = pattern(70000, 3);
    std::ofstream(dir / "src/sub/b", std::ios::binary).write(reinterpret_cast<char*>(big.data()), big.size());
  }
  std::ofstream(dir / "src/empty");
  std::string cfb = path("t.cfb");
  CommandOutput("cd " + dir.string() + "/src && gsf createole " + cfb + " a sub empty 2>/dev/null");
  auto expected = olefileStreams(cfb);
  // Stops here if gsf or olefile gave nothing; otherwise two empty maps could compare as equal.
  // The three are a, sub/b and empty.
  ASSERT_EQ(3u, expected.size());

  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgOpenStorage(u16(cfb).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                                 nullptr, 0, &root));
  std::map<std::string, std::string> got;
  kitStreams(root, "", got);
  EXPECT_EQ(expected, got);

  // Names match without regard to case; the root's name is the file's path.
  IStream* s = nullptr;
  EXPECT_EQ(S_OK, root->OpenStream(u"A", nullptr, STGM_READ, 0, &s));
  s->Release();
  STATSTG st{};
  ASSERT_EQ(S_OK, root->Stat(&st, STATFLAG_DEFAULT));
  EXPECT_EQ(u16(cfb), std::u16string(st.pwcsName));
  free(st.pwcsName);
  root->Release();
}

// Writes both stream sizes, an empty stream and nested storages, then reads the result back three
// ways. The inner storages are released without a commit of their own; the root's commit has to
// carry their content.
TEST_F(StgTest, CreatedFileReadsBackInOlefileGsfAndTheKit) {
  std::string cfb = path("made.doc");
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(u16(cfb).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                   0, &root));
  writeStream(root, "WordDocument", pattern(9000, 1));
  writeStream(root, "1Table", pattern(300, 2));
  writeStream(root, "Empty", {});
  IStorage* pool = nullptr;
  ASSERT_EQ(S_OK, root->CreateStorage(u"ObjectPool", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pool));
  IStorage* obj = nullptr;
  ASSERT_EQ(S_OK, pool->CreateStorage(u"_123", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &obj));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the C
  // of "CompObj" would become part of it.
  writeStream(obj, "\x01" "CompObj", pattern(40, 4));
  CLSID clsid{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  EXPECT_EQ(S_OK, root->SetClass(clsid));
  obj->Release();
  pool->Release();
  ASSERT_EQ(S_OK, root->Commit(0));
  root->Release();

  std::map<std::string, std::string> expected = {
      {"WordDocument", hex(pattern(9000, 1))},
      {"1Table", hex(pattern(300, 2))},
      {"Empty", ""},
      {"ObjectPool/_123/\x01" "CompObj", hex(pattern(40, 4))}};
  EXPECT_EQ(expected, olefileStreams(cfb));
  std::string listing = CommandOutput("gsf list " + cfb);
  for (const char* n : {"WordDocument", "1Table", "Empty", "ObjectPool/_123"})
    EXPECT_NE(std::string::npos, listing.find(n)) << listing;
  std::string clsidText = CommandOutput("/usr/bin/python3 -c \"import olefile,sys\n"
                              "print(olefile.OleFileIO(sys.argv[1]).root.clsid)\" " + cfb);
  // The first three fields of a class id are stored little-endian, so bytes 1 2 3 4 print as
  // 04030201, 5 6 as 0605 and 7 8 as 0807; the last eight print in stored order.
  EXPECT_EQ("04030201-0605-0807-090A-0B0C0D0E0F10\n", clsidText);

  ASSERT_EQ(S_OK, StgOpenStorage(u16(cfb).c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  std::map<std::string, std::string> got;
  kitStreams(root, "", got);
  EXPECT_EQ(expected, got);
  STATSTG st{};
  ASSERT_EQ(S_OK, root->Stat(&st, STATFLAG_NONAME));
  EXPECT_EQ(0, memcmp(clsid.bytes, st.clsid.bytes, 16));
  root->Release();
}

// Follows one position through writes, seeks and reads. With no file name given, the storage is
// made in a temporary file.
TEST_F(StgTest, WriteStreamKeepsARealPosition) {
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root));
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, root->CreateStream(u"S", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s));
  uint32_t done = 0;
  uint64_t pos = 0;
  ASSERT_EQ(S_OK, s->Write("0123456789", 10, &done));
  ASSERT_EQ(S_OK, s->Seek(2, STREAM_SEEK_SET, &pos));
  // Overwrites in place: the "23" at offset 2 becomes "ab" and the length stays 10, which the seek
  // to the end confirms.
  ASSERT_EQ(S_OK, s->Write("ab", 2, &done));
  ASSERT_EQ(S_OK, s->Seek(0, STREAM_SEEK_END, &pos));
  EXPECT_EQ(10u, pos);
  ASSERT_EQ(S_OK, s->Seek(-3, STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(7u, pos);
  // From 7, a step of -8 would land at -1, before the start, and is refused. The next call is
  // refused for its origin: 3 is none of the set, current and end values.
  EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(-8, STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(0, 3, &pos));
  ASSERT_EQ(S_OK, s->Seek(0, STREAM_SEEK_SET, &pos));
  char buf[16] = {};
  ASSERT_EQ(S_OK, s->Read(buf, sizeof buf, &done));
  EXPECT_EQ(10u, done);
  EXPECT_EQ("01ab456789", std::string(buf, done));
  // Reading at the end is a success with a count of 0, so callers must look at the count and not
  // only at the status.
  ASSERT_EQ(S_OK, s->Read(buf, sizeof buf, &done));
  EXPECT_EQ(0u, done);
  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(S_OK, s->Seek(12, STREAM_SEEK_SET, &pos));
  ASSERT_EQ(S_OK, s->Write("z", 1, &done));
  STATSTG st{};
  ASSERT_EQ(S_OK, s->Stat(&st, STATFLAG_DEFAULT));
  // One byte written at offset 12 makes the length 13; offsets 10 and 11 are the gap.
  EXPECT_EQ(13u, st.cbSize);
  EXPECT_EQ(u"S", std::u16string(st.pwcsName));
  free(st.pwcsName);
  s->Release();

  // A temporary compound file has a name of its own and goes with its storage.
  ASSERT_EQ(S_OK, root->Stat(&st, STATFLAG_DEFAULT));
  std::u16string n(st.pwcsName);
  free(st.pwcsName);
  std::string tmp(n.begin(), n.end());
  ASSERT_EQ(S_OK, root->Commit(0));
  EXPECT_TRUE(fs::exists(tmp));
  root->Release();
  // The commit does not make the file permanent: the last release removes it even so.
  EXPECT_FALSE(fs::exists(tmp));
}

// Pins the error code for each kind of refusal, first for opening and creating files, then for
// names within a storage, then for changes through a read-only root.
TEST_F(StgTest, Refusals) {
  IStorage* root = nullptr;
  EXPECT_EQ(STG_E_FILENOTFOUND, StgOpenStorage(u16(path("none")).c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  EXPECT_EQ(nullptr, root);
  std::ofstream(path("garbage")) << std::string(2000, 'x');
  EXPECT_EQ(STG_E_INVALIDHEADER, StgOpenStorage(u16(path("garbage")).c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  std::ofstream(path("empty"));
  EXPECT_EQ(STG_E_INVALIDHEADER, StgOpenStorage(u16(path("empty")).c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  // Without STGM_CREATE an existing file is not replaced, whatever it contains.
  EXPECT_EQ(STG_E_FILEALREADYEXISTS, StgCreateDocfile(u16(path("garbage")).c_str(), STGM_READWRITE, 0, &root));
  EXPECT_NE(S_OK, StgCreateDocfile(u16(path("no/such/dir/f")).c_str(), STGM_READWRITE, 0, &root));
  EXPECT_EQ(STG_E_INVALIDNAME, StgOpenStorage(u"", nullptr, STGM_READ, nullptr, 0, &root));

  std::string cfb = path("f.cfb");
  ASSERT_EQ(S_OK, StgCreateDocfile(u16(cfb).c_str(), STGM_READWRITE, 0, &root));
  writeStream(root, "One", {1, 2, 3});
  IStream* s = nullptr;
  EXPECT_EQ(STG_E_FILEALREADYEXISTS, root->CreateStream(u"ONE", STGM_READWRITE, 0, 0, &s));
  // A directory entry holds 32 UTF-16 units including the terminating zero, so 31 is the longest
  // name: 32 fails and 31 passes.
  EXPECT_EQ(STG_E_INVALIDNAME, root->CreateStream(u16(std::string(32, 'n')).c_str(), STGM_READWRITE, 0, 0, &s));
  EXPECT_EQ(S_OK, root->CreateStream(u16(std::string(31, 'n')).c_str(), STGM_READWRITE, 0, 0, &s));
  s->Release();
  EXPECT_EQ(STG_E_INVALIDNAME, root->CreateStream(u"a/b", STGM_READWRITE, 0, 0, &s));
  EXPECT_EQ(STG_E_FILENOTFOUND, root->OpenStream(u"Two", nullptr, STGM_READ, 0, &s));
  IStorage* sub = nullptr;
  // "One" exists, but as a stream; asking for it as a storage counts as not found.
  EXPECT_EQ(STG_E_FILENOTFOUND, root->OpenStorage(u"One", nullptr, STGM_READ, nullptr, 0, &sub));
  // STGM_CREATE replaces the stream.
  ASSERT_EQ(S_OK, root->CreateStream(u"One", STGM_CREATE | STGM_READWRITE, 0, 0, &s));
  s->Release();
  ASSERT_EQ(S_OK, root->Commit(0));
  root->Release();

  // Opened for reading, nothing may be written.
  ASSERT_EQ(S_OK, StgOpenStorage(u16(cfb).c_str(), nullptr, STGM_READ, nullptr, 0, &root));
  ASSERT_EQ(S_OK, root->OpenStream(u"One", nullptr, STGM_READ, 0, &s));
  STATSTG st{};
  ASSERT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
  // The three bytes written first are gone, which shows that STGM_CREATE left a new, empty stream.
  EXPECT_EQ(0u, st.cbSize);
  EXPECT_EQ(nullptr, st.pwcsName);
  // Starts at 5 so that the 0 expected below shows that the refused Write set the count itself.
  uint32_t done = 5;
  EXPECT_EQ(STG_E_ACCESSDENIED, s->Write("x", 1, &done));
  EXPECT_EQ(0u, done);
  s->Release();
  EXPECT_EQ(STG_E_ACCESSDENIED, root->CreateStream(u"New", STGM_READWRITE, 0, 0, &s));
  EXPECT_EQ(STG_E_ACCESSDENIED, root->OpenStream(u"One", nullptr, STGM_READWRITE, 0, &s));
  EXPECT_EQ(STG_E_ACCESSDENIED, root->SetClass(CLSID{}));
  root->Release();
}

// A commit after reopening must write out streams that were not touched in that session too:
// "Keep" is never opened after the reopening, yet has to come through whole.
TEST_F(StgTest, OpenedReadWriteAndCommittedKeepsWhatWasThere) {
  std::string cfb = path("rw.cfb");
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(u16(cfb).c_str(), STGM_READWRITE, 0, &root));
  writeStream(root, "Keep", pattern(5000, 9));
  ASSERT_EQ(S_OK, root->Commit(0));
  root->Release();

  ASSERT_EQ(S_OK, StgOpenStorage(u16(cfb).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                 nullptr, 0, &root));
  writeStream(root, "Added", {7, 7});
  ASSERT_EQ(S_OK, root->Commit(0));
  root->Release();
  std::map<std::string, std::string> expected = {{"Keep", hex(pattern(5000, 9))}, {"Added", "0707"}};
  EXPECT_EQ(expected, olefileStreams(cfb));
}

// Copies from a source that was never committed, so CopyTo has to see its current content, the
// nested "Sub/C" included.
TEST_F(StgTest, CopyToLeavesOutExcludedNames) {
  IStorage* from = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(nullptr, STGM_READWRITE, 0, &from));
  writeStream(from, "A", {1});
  writeStream(from, "B", {2, 2});
  IStorage* sub = nullptr;
  ASSERT_EQ(S_OK, from->CreateStorage(u"Sub", STGM_READWRITE, 0, 0, &sub));
  writeStream(sub, "C", {3, 3, 3});
  sub->Release();

  std::string cfb = path("copy.cfb");
  IStorage* to = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfile(u16(cfb).c_str(), STGM_READWRITE, 0, &to));
  std::u16string b = u"b";
  // The exclusion list ends with a null pointer and takes non-const strings, hence the local copy.
  // Lowercase "b" has to leave out "B", since names match without regard to case.
  char16_t* names[] = {b.data(), nullptr};
  ASSERT_EQ(S_OK, from->CopyTo(0, nullptr, names, to));
  ASSERT_EQ(S_OK, to->Commit(0));
  to->Release();
  from->Release();
  std::map<std::string, std::string> expected = {{"A", "01"}, {"Sub/C", "030303"}};
  EXPECT_EQ(expected, olefileStreams(cfb));
}

// Runs the storage over a caller's byte source instead of a file, and watches the reference count:
// an open root holds one reference, and its release gives that back.
TEST_F(StgTest, StoragesOnAByteSource) {
  MemoryBytes bytes;
  IStorage* root = nullptr;
  ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(&bytes, STGM_READWRITE, 0, &root));
  EXPECT_EQ(2u, bytes.refs);
  writeStream(root, "Book", pattern(100, 5));
  ASSERT_EQ(S_OK, root->Commit(0));
  root->Release();
  EXPECT_EQ(1u, bytes.refs);

  // What the byte source holds is a compound file olefile reads.
  std::string cfb = path("mem.cfb");
  std::ofstream(cfb, std::ios::binary).write(reinterpret_cast<char*>(bytes.data.data()), bytes.data.size());
  std::map<std::string, std::string> expected = {{"Book", hex(pattern(100, 5))}};
  EXPECT_EQ(expected, olefileStreams(cfb));

  ASSERT_EQ(S_OK, StgOpenStorageOnILockBytes(&bytes, nullptr, STGM_READ, nullptr, 0, &root));
  std::map<std::string, std::string> got;
  kitStreams(root, "", got);
  EXPECT_EQ(expected, got);
  root->Release();

  MemoryBytes junk;
  // At 600 bytes the source is longer than the format's 512-byte header, so it is refused for its
  // content and not for being short. The failed open must keep no reference.
  junk.data.assign(600, 0xEE);
  EXPECT_EQ(STG_E_INVALIDHEADER, StgOpenStorageOnILockBytes(&junk, nullptr, STGM_READ, nullptr, 0, &root));
  EXPECT_EQ(1u, junk.refs);
}

}  // namespace
