// The host's look into files through its registry, as the Dedir module calls it:
// the kind and application of real files of several kinds (suite documents, a PNG
// netpbm made, a Word file LibreOffice made), the read-version check, the template
// of a new embedded document, and the deciphering of data read from files.
#include "kvfileinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "afileinfo.h"
#include "hostfiles.h"
#include "kvregistry.h"
#include "revfilt.h"

namespace fs = std::filesystem;

namespace {

// A built-in by name through the registry with one argument; the status, and the
// result in *out (the caller frees it).
int CallOne(const char* name, KelData arg, KelData* out) {
  // The registry returns its result as a plain machine word, which is turned into a KelData only
  // after the call. It starts at 0 so that *out is always set.
  uintptr_t result = 0;
  const int status = KelCallByName(name, &result, 1, arg);
  KvFreeData(arg);
  *out = KelData(result);
  return status;
}

// The length is passed along with the characters, so it comes from the string and not from a
// search for NUL.
KelData Str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// Gives each test a directory of its own, removed with all its files afterwards.
class FileInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvfileinfoXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Write(const std::string& path, const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  std::string dir_;
};

// Path of a sample document kept with the test sources, as opposed to Path, which names a file the
// test makes.
std::string Data(const char* name) { return std::string(KV_TEST_DATA) + "/recognize/" + name; }

}  // namespace

TEST_F(FileInfoTest, FilesOfEachKindAreRecognisedWithTheApplicationThatOpensThem) {
  const std::string png = Path("red.png");
  // Needs the netpbm programs. The test stops here if they fail, as the picture is one of the
  // cases below.
  ASSERT_EQ(std::system(("ppmmake red 4 3 | pnmtopng > " + png + " 2>/dev/null").c_str()), 0);
  Write(Path("plain.txt"), "just text\n");
  // The length is given because the literal holds a NUL: 4 bytes and the 7 of " binary" make 11,
  // where a plain conversion would stop after 2.
  Write(Path("blob.bin"), std::string("\x01\x02\x00\x7f binary", 11));
  struct Case {
    std::string path;
    // The two numbers expected at the front of the result. Plain text has kind 0 and unknown bytes
    // have -1, and neither has an application.
    int docType, appType;
  };
  for (const Case& c : {Case{Data("doc.kw"), A_DOC_RIVAD, 1}, Case{Data("drawing.kg"), A_DOC_GRAPHICS, 2},
                        Case{Data("sheet.ks"), A_DOC_SPREADSHEETS, 3}, Case{png, 87, 2},
                        Case{Data("note.doc"), 39, 1}, Case{Path("plain.txt"), 0, 0},
                        Case{Path("blob.bin"), -1, 0}}) {
    KelData info;
    ASSERT_EQ(CallOne("RECOGNIZE_FILE_INFO@", Str(c.path), &info), 0) << c.path;
    ASSERT_TRUE(KvIsArray(info)) << c.path;
    ASSERT_EQ(KvArraySize(info), 4);
    EXPECT_EQ(KvIntFromArray(info, 0), c.docType) << c.path;
    EXPECT_EQ(KvIntFromArray(info, 1), c.appType) << c.path;
    EXPECT_STREQ(KvStrPtrFromArray(info, 2), "");
    EXPECT_STREQ(KvStrPtrFromArray(info, 3), "");
    KvFreeData(info);
  }
  // A compound file that holds no word-processor stream is of no known kind.
  std::string other = ReadAll(Data("note.doc"));
  // The stream name is stored as two-byte characters, so the pattern is 9 bytes with NULs between
  // the letters. Overwriting the W stops a match at that place, and the next search therefore
  // moves on.
  for (size_t at = 0; (at = other.find(std::string("W\0o\0r\0d\0D", 9), at)) != std::string::npos;) other[at] = 'X';
  Write(Path("other.ole"), other);
  EXPECT_EQ(KvRecognizeDocType(Path("other.ole").c_str()), -1);
  KelData none;
  // A missing file is not an error here: the call succeeds with KV_NULL.
  EXPECT_EQ(CallOne("RECOGNIZE_FILE_INFO@", Str(Path("missing.kw")), &none), 0);
  EXPECT_EQ(none, KV_NULL);
}

TEST_F(FileInfoTest, TheReadVersionCheckRefusesOnlyDocumentsForNewerReaders) {
  // Asks for a reader version of 900, and is the only case refused. A file with no header at all
  // counts as readable.
  Write(Path("newer.kw"), "*BEGIN RIVAD VERSION=900/900 ENCODING=7BIT\n<Corvex Dedir>\n");
  Write(Path("plain.txt"), "no header\n");
  for (auto [path, readable] : {std::pair{Data("doc.kw"), true}, {Data("sheet.ks"), true},
                                {Path("newer.kw"), false}, {Path("plain.txt"), true}}) {
    KelData ok;
    ASSERT_EQ(CallOne("READ_VERSION_CHECK$", Str(path), &ok), 0) << path;
    EXPECT_EQ(KvBoolFromDataPtr(ok) != 0, readable) << path;
    KvFreeData(ok);
  }
  KelData ok;
  // Unlike the recognition call, this one reports a missing file through its status.
  EXPECT_EQ(CallOne("READ_VERSION_CHECK$", Str(Path("missing.kw")), &ok), SuiteCode(ENOENT));
}

TEST_F(FileInfoTest, ANewEmbeddedDocumentStartsFromTheSuitesTemplateOfItsApplication) {
  char* before = RuveCorvexDir;
  // The global points into dir_ itself, so it must be set to something else before the fixture
  // goes away.
  RuveCorvexDir = dir_.data();
  struct Case {
    int appId;
    const char* path;  // under the suite directory; none for no template
  };
  // No template is created in the directory, so the names are expected although the files do not
  // exist. Ids 101 to 103 have one, and 105 and 999 give KV_NULL.
  for (const Case& c : {Case{101, "/templates/inset.kw"}, Case{102, "/templates/inset.kg"},
                        Case{103, "/templates/inset.ks"}, Case{105, nullptr}, Case{999, nullptr}}) {
    KelData file;
    ASSERT_EQ(CallOne("new_inset_filename@", KvMakeIntData(c.appId), &file), 0);
    if (c.path) EXPECT_EQ(std::string(KvStrPtrFromDataPtr(file)), dir_ + c.path) << c.appId;
    else EXPECT_EQ(file, KV_NULL) << c.appId;
    KvFreeData(file);
  }
  RuveCorvexDir = nullptr;
  KelData file;
  EXPECT_EQ(CallOne("new_inset_filename@", KvMakeIntData(101), &file), 0);
  EXPECT_EQ(file, KV_NULL) << "no suite directory, no template";
  RuveCorvexDir = before;
}

namespace {
// A test cipher: every byte of the body turned by 0x20.
int Flip(char* bytes, int length) {
  // Applying the same change twice restores the byte, so this both enciphers and deciphers: 'C',
  // 0x43, becomes 0x63 and then 0x43 again.
  for (int i = 0; i < length; ++i) bytes[i] ^= 0x20;
  return 0;
}
// Leaves the bytes alone and returns a status of its own, which must reach the caller unchanged.
int Refuse(char*, int) { return 77; }
}  // namespace

TEST_F(FileInfoTest, OnlyEncipheredSuiteDocumentsAreDecipheredAndOnlyWithACipher) {
  const std::string header = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT ENCRYPTED=ON\n";
  std::string body = "<Corvex Dedir>\n";
  // The newline is enciphered with the rest: 0x0a becomes 0x2a, a '*'.
  for (char& c : body) c ^= 0x20;
  // The newline added here is not enciphered. The expected text ends in two newlines, so this last
  // one must be kept from the cipher, which would turn it into a '*'.
  const std::string enciphered = header + body + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    const KvDocumentCipher* cipher;
    int status;
    std::string after;
  };
  static const KvDocumentCipher flip{Flip}, refuse{Refuse};
  std::string plainHeader = header;
  // The mark with its leading space is 13 characters and is overwritten by 13 spaces, so the
  // header keeps its length and the body stays in place.
  plainHeader.replace(plainHeader.find(" ENCRYPTED=ON"), 13, std::string(13, ' '));
  for (const Case& c : {Case{"a plain document", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nx\n", &flip, 0,
                             "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nx\n"},
                        Case{"picture bytes", "\x89PNG\r\n\x1a\n\x00\x01", &flip, 0, "\x89PNG\r\n\x1a\n\x00\x01"},
                        Case{"enciphered, no cipher", enciphered, nullptr, KV_ERR_ENCIPHERED, enciphered},
                        Case{"enciphered, cipher refuses", enciphered, &refuse, 77, enciphered},
                        Case{"enciphered", enciphered, &flip, 0, plainHeader + "<Corvex Dedir>\n\n"}}) {
    // The cipher is shared by the whole process, so the earlier one is kept and put back after
    // each case.
    const KvDocumentCipher* before = KvSetDocumentCipher(c.cipher);
    // Deciphering works in place, so it gets a copy and the case stays as written.
    std::string bytes = c.bytes;
    EXPECT_EQ(KvDecryptBuffer(bytes.data(), int(bytes.size()), 0), c.status) << c.what;
    EXPECT_EQ(bytes, c.after) << c.what;
    KvSetDocumentCipher(before);
  }
  // No data at all is accepted and gives 0.
  EXPECT_EQ(KvDecryptBuffer(nullptr, 0, 0), 0);
}
