// The mail module loaded by the host stand-in and its built-ins called by name:
// digests against md5sum, crypt against Python's, addresses, file names and inbox
// lines, and folder files written by the SDK's data-file writer, rewritten by the
// module and read back by the SDK's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kvdatafile.h"
#include "kvmodules.h"
#include "ofruntime.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Shell(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  for (size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  if (p) pclose(p);
  return out;
}

// A mail directory that the profile names, for the length of a test.
class MailModule : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    static bool loaded = [] {
      std::string error;
      EXPECT_EQ(KelLoadModule(KV_LIB_DIR "/libmailmod.so", "MAIL", &error), 0) << error;
      return true;
    }();
    (void)loaded;
    char pattern[] = "/tmp/kvmailXXXXXX";
    dir = mkdtemp(pattern);
    UPSetByName("kvMailPath", dir.c_str());
    KelSetSysVar("CURFLDR!", "Mail");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    UPSetByName("kvMailPath", nullptr);
    UPSetByName("kmShowNumbers", nullptr);
  }
  // Calls the built-in; the result as text (numbers as "%d"), or "error <code>".
  std::string Call(const char* name, KelData args) {
    KelData result;
    KelCallError error;
    bool ok = KelCallModuleBuiltin(name, args, &result, &error);
    KvFreeData(args);
    if (!ok) {
      last = error;
      return "error " + std::to_string(error.code);
    }
    std::string text = KvIsArray(result) ? "array" : KvStrFromDataPtr(result);
    KvFreeData(result);
    return text;
  }
  KelData Value(const char* name, KelData args) {
    KelData result = KV_NULL;
    KelCallError error;
    EXPECT_TRUE(KelCallModuleBuiltin(name, args, &result, &error)) << error.text;
    KvFreeData(args);
    return result;
  }
  KelCallError last;
};

KelData Strs(std::initializer_list<std::string> texts) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const std::string& t : texts) a = KvAddStrToArray(a, i++, t.c_str());
  return a;
}

// The argument array of the values given (taken over).
template <class... T>
KelData Args(T... items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  (..., (a = KvAddDataToArray(a, i++, items)));
  return a;
}

KelData S(const std::string& s) { return KvMakeStrData(int(s.size()), s.data()); }
KelData I(int v) { return KvMakeIntData(v); }
KelData One(KelData v) { return Args(v); }

TEST_F(MailModule, DigestsEqualMd5sum) {
  for (std::string text : {std::string(), std::string("abc"), std::string("<1.2@host>secret"),
                           std::string(3000, 'x') + std::string("\x01\xff", 2)}) {
    SCOPED_TRACE(text.substr(0, 10));
    Spill(dir + "/t", text);
    std::string expected = Shell("md5sum < '" + dir + "/t'").substr(0, 32);
    EXPECT_EQ(Call("KelbMailBltins", Args(I(3), S(text))), expected);
    EXPECT_EQ(Call("KelbMailBltins", Args(I(4), S(dir + "/t"))), expected);
  }
  EXPECT_EQ(Call("KelbMailBltins", Args(I(4), S(dir + "/missing"))), "");
}

TEST_F(MailModule, EncryptionEqualsTheSystemsCryptAndSaltsAreTwoCharacters) {
  for (auto [text, salt] : {std::pair{"secret", "ab"}, std::pair{"", "Zz"}, std::pair{"pass word", "09"}}) {
    std::string expected = Shell(std::string("/usr/bin/python3 -W ignore -c \"import crypt,sys; "
                                             "print(crypt.crypt(sys.argv[1], sys.argv[2]), end='')\" '") +
                                 text + "' '" + salt + "'");
    EXPECT_EQ(Call("KelbEncryptString", Args(S(text), S(salt))), expected);
  }
  std::string key = Call("KelbMkRandKey", KvMakeArray(0));
  ASSERT_EQ(key.size(), 2u);
  for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
}

TEST_F(MailModule, AddressesAndFileNames) {
  KelData list = Value("KelbAddressParse", One(S("Joe Bloggs <joe>, \"Doe, Jane\" <jane>, bob (Bob, B.)")));
  ASSERT_EQ(KvArraySize(list), 3);
  EXPECT_STREQ(KvStrFromArray(list, 0), "joe");
  EXPECT_STREQ(KvStrFromArray(list, 1), "jane");
  EXPECT_STREQ(KvStrFromArray(list, 2), "bob");
  KvFreeData(list);
  EXPECT_EQ(Call("KelbAddressParse", One(S(""))), "0");
  EXPECT_EQ(Call("KelbReplaceSpace", One(S("begin 644 /tmp/my file.txt"))), "my_file.txt");
  EXPECT_EQ(Call("KelbReplaceSpace", One(S("  begin 644 plain name"))), "plain_name");
  EXPECT_EQ(Call("KelbReplaceSpace", One(S("begin 644"))), "");
}

// A message record of the folder file with the fields the inbox line uses.
KelData Record(const std::string& id, const std::string& status, const std::string& from = "joe",
               const std::string& date = "Mon, 12 Jun 2000 10:22:33 +0200", const std::string& display = "") {
  KelData r = KvMakeArray(0);
  for (int i = 0; i < 12; ++i) r = KvAddDataToArray(r, i, KV_NULL);
  r = KvAddStrToArray(r, 0, from.c_str());
  r = KvAddStrToArray(r, 2, date.c_str());
  r = KvAddStrToArray(r, 3, ("subject " + id).c_str());
  r = KvAddStrToArray(r, 4, status.c_str());
  r = KvAddStrToArray(r, 5, id.c_str());
  r = KvAddStrToArray(r, 10, display.c_str());
  return KvAddStrToArray(r, 11, id.c_str());
}

TEST_F(MailModule, InboxLines) {
  struct Case {
    KelData record;
    const char* expected;
  } cases[] = {
      {Record("m1", "N"), "\\a(monospace)\\a(bold)\\i(mail_blank)\\i(mail_blank) joe                    "
                          "Mon, 10:22:33 +0200    subject m1"},
      {Record("m2", "AU", "x", "Mon, 12 Jun 2000 9:05:00", "Someone With A Long Name"),
       "\\a(monospace)\\i(mail_attach)\\i(mail_urgent) Someone With A Lo...   Mon,  9:05:00      subject m2"},
      {Record("m3", "F", "host!host2!longusername1234", "12 June 2000 and more"),
       "\\a(monospace)\\i(mail_blank) ...!longusername1234   12 June 2000       subject m3"},
      {Record("m4", "DQ"), nullptr},
  };
  std::filesystem::create_directories(dir + "/fft/m5");
  Spill(dir + "/fft/m5/refcnt", "1");
  Spill(dir + "/fft/m5/report.ks", "");
  for (auto& c : cases) {
    if (!c.expected) continue;
    EXPECT_EQ(Call("KelbFormatMailItem", Args(c.record, I(1), I(0))), c.expected);
  }
  std::string dq = Call("KelbFormatMailItem", Args(cases[3].record, I(1), I(0)));
  EXPECT_EQ(dq.substr(0, 27), "\\a(monospace)\\i(mail-dc)\\i(");
  // A document's icon from the first attachment of its directory; colour; numbers.
  KelData doc = Record("m5", "D");
  doc = KvAddStrToArray(doc, 13, "dkred");
  UPSetByName("kmShowNumbers", "1");
  EXPECT_EQ(Call("KelbFormatMailItem", Args(doc, I(7), I(0))),
            "\\a(monospace)\\i(mail-ss)\\i(mail_blank)\\c(127,0,0) 7   joe                    "
            "Mon, 10:22:33 +0200    subject m5");
  // In the Outbox: the certified icon, the placeholder icon of an F message.
  KelSetSysVar("CURFLDR!", "Outbox");
  EXPECT_EQ(Call("KelbFormatMailItem", Args(Record("m6", "FC"), I(2), I(0))).substr(0, 58),
            "\\a(monospace)\\i(mail_fake)\\i(mail_blank)\\i(mail_cert) 2   ");
}

// Writes the folder with the SDK's data-file writer.
void WriteFolder(const std::string& path, KelData records) {
  char* text;
  int length;
  KelWriteDataToBuf(records, &text, &length);
  Spill(path, std::string(text, size_t(length)));
  KelDestroyDataBuf();
  KvFreeData(records);
}

KelData Folder(std::initializer_list<KelData> records) {
  KelData f = KvMakeArray(0);
  int i = 0;
  for (KelData r : records) f = KvAddDataToArray(f, i++, r);
  return f;
}

std::vector<std::string> Ids(const std::string& path) {
  KelData folder = KvReadKelFile(path.c_str());
  std::vector<std::string> ids;
  for (int i = 0; i < KvArraySize(folder); ++i) ids.push_back(KvStrFromArray(KvArrayElement(folder, i), 11));
  KvFreeData(folder);
  return ids;
}

std::string FirstLine(const std::string& path) {
  std::string text = Slurp(path);
  return text.substr(0, text.find('\n'));
}

TEST_F(MailModule, DeletingRewritesTheFolderAndItsCount) {
  std::string path = dir + "/work.sp";
  WriteFolder(path, Folder({Record("m1", "N"), Record("m2", "N"), Record("m3", ""), Record("m4", "N"),
                            Record("m5", "")}));
  EXPECT_EQ(Call("KelbNewMailCount", One(S("work"))), "3");
  EXPECT_EQ(Call("KelbHasUnreadMail", One(S("work"))), "-1");
  EXPECT_EQ(Call("KelbDeleteMessages", Args(S("work"), Strs({"m2", "m4"}))), "0");
  EXPECT_EQ(FirstLine(path), "@3    ");
  EXPECT_EQ(Ids(path), (std::vector<std::string>{"m1", "m3", "m5"}));
  EXPECT_EQ(Call("KelbNewMailCount", One(S("work"))), "1");
  // The only message of the Inbox (file Inbox.sp, folder "Mail").
  std::string inbox = dir + "/Inbox.sp";
  WriteFolder(inbox, Folder({Record("only", "")}));
  Call("KelbDeleteMessages", Args(S("Mail"), Strs({"only"})));
  EXPECT_EQ(FirstLine(inbox), "-     ");
  EXPECT_EQ(Call("KelbHasUnreadMail", One(S("Inbox"))), "0");
  // No scratch file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(MailModule, ManyRecordsAreCountedWhole) {
  std::string path = dir + "/big.sp";
  std::ofstream out(path);
  out << "@100001\n";
  for (int i = 0; i < 100001; ++i) out << "@12\n\"a\n-\n-\n-\n\"\n-\n-\n-\n-\n-\n-\n\"id" << i << "\n";
  out.close();
  Call("KelbDeleteMessages", Args(S("big"), Strs({"id0"})));
  EXPECT_EQ(FirstLine(path), "@100000");
  EXPECT_EQ(Ids(path).size(), 100000u);
}

TEST_F(MailModule, ColouringExtendsTheRecord) {
  std::string path = dir + "/work.sp";
  WriteFolder(path, Folder({Record("m1", ""), Record("m2", "")}));
  EXPECT_EQ(Call("KelbMailBltins", Args(I(2), S("colour"), S("work"), Strs({"m2"}), S("red"))), "0");
  KelData folder = KvReadKelFile(path.c_str());
  ASSERT_EQ(KvArraySize(folder), 2);
  EXPECT_EQ(KvArraySize(KvArrayElement(folder, 0)), 12);
  KelData coloured = KvArrayElement(folder, 1);
  ASSERT_EQ(KvArraySize(coloured), 14);
  EXPECT_STREQ(KvStrFromArray(coloured, 13), "red");
  EXPECT_EQ(KvArrayElement(coloured, 12), KV_NULL);
  KvFreeData(folder);
}

TEST_F(MailModule, AddingADataFileAndFaults) {
  std::string path = dir + "/work.sp";
  WriteFolder(path, Folder({Record("old", "")}));
  WriteFolder(dir + "/new.kd", Folder({Record("new1", "N"), Record("new2", "N")}));
  EXPECT_EQ(Call("KelbMailBltins", Args(I(1), S(dir + "/new.kd"), S("work"))), "0");
  EXPECT_EQ(Ids(path), (std::vector<std::string>{"new1", "new2", "old"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/new.kd"));
  Spill(dir + "/bad.sp", "not data\n");
  EXPECT_EQ(Call("KelbDeleteMessages", Args(S("bad"), Strs({"x"}))), "error 4135");
  EXPECT_EQ(last.text, "Not KEL data");
  EXPECT_EQ(Call("KelbMailBltins", Args(I(2), S("c"), S("bad"), Strs({"x"}), S("red"))), "error 4135");
  EXPECT_EQ(last.text, "Not Kel data");
  EXPECT_EQ(Call("KelbNewMailCount", One(S("absent"))), "-1");
  EXPECT_EQ(Call("KelbHasUnreadMail", One(S("absent"))), "0");
  EXPECT_EQ(Call("KelbDeleteMessages", Args(S("absent"), Strs({"x"}))), "error 10254");
  EXPECT_EQ(last.path, dir + "/absent.sp");
  // Without a mail directory.
  UPSetByName("kvMailPath", nullptr);
  EXPECT_EQ(Call("KelbDeleteMessages", Args(S("work"), Strs({"x"}))), "error 4135");
  EXPECT_EQ(last.text, "Unable to locate folder");
  EXPECT_EQ(last.path, "work");
  EXPECT_EQ(Call("KelbNewMailCount", One(S("work"))), "0");
  EXPECT_EQ(Call("KelbMailBltins", Args(I(2), S("c"), S("work"), Strs({"old"}), S("red"))), "0");
  EXPECT_EQ(Call("KelbFormatMailItem", Args(Record("m1", "N"), I(1), I(0))), "");
}

TEST_F(MailModule, PasswordEntryAndThePackages) {
  KelData root = Value("KelbMailBltins", Args(I(5), S("root")));
  ASSERT_EQ(KvArraySize(root), 7);
  EXPECT_STREQ(KvStrFromArray(root, 0), "root");
  EXPECT_EQ(KvIntFromArray(root, 2), 0);
  KvFreeData(root);
  EXPECT_EQ(Call("KelbMailBltins", Args(I(5), S("no-such-user-here"))), "0");
  EXPECT_EQ(Call("KelbMailBltins", Args(I(9), S("x"))), "0");
  Call("MailKelInstall", KvMakeArray(0));
  const auto& packages = KelInstalledPackages();
  ASSERT_EQ(packages.size(), 20u);
  EXPECT_STREQ(packages.front().name, "KEL_BIN_kmcvtdoc");
  EXPECT_STREQ(packages[18].name, "KEL_BIN_pop");
  EXPECT_STREQ(packages.back().name, "KEL_BIN_imap");
  bool found = false;
  for (int i = 0; i < packages[18].macroCount; ++i) found |= std::string(packages[18].macros[i]) == "POP_INIT$";
  EXPECT_TRUE(found);
}

}  // namespace
