// The font manager library as the host loads it: its table taken through the
// host's loader and its functions called by name with KEL arrays, administering
// the font directories of a private X server, checked with xset, xlsfonts,
// mkfontdir and pcf2bdf.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgutil.h"
#include "fontstesting.h"
#include "kvvalue.h"
#include "ssaddins.h"
#include "xserver.h"

namespace fs = std::filesystem;
using fontstesting::Output;
using fontstesting::ReadFile;

namespace {

// Calls a FontManager function; its value (freed by the caller through Value).
class Call {
 public:
  Call(const char* name, std::initializer_list<KelData> args) {
    KelData array = KvMakeArray(0);
    int i = 0;
    for (KelData a : args) array = KvAddDataToArray(array, i++, a);
    status_ = ssAddinCall(name, &value_, array);
    KvFreeData(array);
  }
  ~Call() { KvFreeData(value_); }
  int status() const { return status_; }
  KelData value() const { return value_; }
  int Int() const { return KvIntFromDataPtr(value_); }
  std::string Str() const { return KvIsString(value_) ? KvStrPtrFromDataPtr(value_) : "<not a text>"; }
  int Size() const { return KvIsArray(value_) ? KvArraySize(value_) : -1; }
  std::string At(int row, int col) const {
    KelData d = KvArrayElement(KvArrayElement(value_, row), col);
    return KvIsString(d) ? KvStrPtrFromDataPtr(d) : std::to_string(KvIntFromDataPtr(d));
  }

 private:
  int status_ = 0;
  KelData value_ = KV_NULL;
};

KelData S(const std::string& s) { return KvMakeStrData(-1, s.c_str()); }
KelData I(int v) { return KvMakeIntData(v); }

class FontManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("fmgmgr" + std::to_string(::getpid()));
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "one");
    fs::create_directories(root_ / "two");
    fs::create_directories(root_ / "cd");
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"})
      fs::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + font, root_ / "one" / font);
    pcf_ = root_ / "two" / "6x13-ISO8859-1.pcf";
    std::system(("gzip -dc /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz > " + pcf_.string()).c_str());
    for (const char* dir : {"one", "two"})
      std::system(("cd " + (root_ / dir).string() + " && mkfontscale . && mkfontdir .").c_str());
    std::ofstream(root_ / "fontfm.cfg") << "RuziZizeve.Version:\t4.0\n"
                                        << "Service.xs:\tX Server\nxs.Type:\tx_server\nxs.FontTypes:\tTrueType, Type1\n"
                                        << "Service.xs2:\tSecond\nxs2.Type:\tx server\nxs2.FontTypes:\tother\n";
    setenv("HOME", (root_ / "home").c_str(), 1);
    unsetenv("FONTSERVER");
    server_ = new kvtesting::PrivateXServer(
        {"-fp", (root_ / "one").string() + "," + (root_ / "two").string() + ",built-ins"});
    if (!server_->display().empty()) setenv("DISPLAY", server_->display().c_str(), 1);
    // The server reads a directory again only when its time stamp, in whole
    // seconds, differs from the one it read: let the changes fall in a later second.
    sleep(1);
    loaded_ = ssAddinLoadLibrary(KV_LIBFONTMGR, &error_);
  }
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(root_);
  }
  void SetUp() override {
    ASSERT_EQ(loaded_, 17) << error_;
    if (server_->display().empty()) GTEST_SKIP() << "no X server";
  }
  static std::string Xlsfonts(const std::string& pattern) {
    return Output("xlsfonts -display " + server_->display() + " -fn '" + pattern + "' 2>/dev/null");
  }
  static inline fs::path root_, pcf_;
  static inline kvtesting::PrivateXServer* server_ = nullptr;
  static inline int loaded_ = 0;
  static inline std::string error_;
};

TEST_F(FontManagerTest, AdministersTheXServersDirectories) {
  // Before the start nothing is found; a configuration that does not load gives 0.
  EXPECT_EQ(Call("getCatalogueList", {}).Size(), 0);
  EXPECT_EQ(Call("fmgInit", {S((root_ / "missing.cfg").string())}).Int(), 0);
  ASSERT_EQ(Call("fmgInit", {S((root_ / "fontfm.cfg").string())}).Int(), -1);

  // The first X-server description only; its directories, not the built-ins.
  Call services("getServiceList", {});
  ASSERT_EQ(services.Size(), 1);
  EXPECT_EQ(services.At(0, 0), "X Server");
  EXPECT_EQ(services.At(0, 1), "1");
  EXPECT_EQ(services.At(0, 2), "-1");  // local
  Call writable("getWritableFPEList", {I(0)});
  ASSERT_EQ(writable.Size(), 2);
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(KvArrayElement(writable.value(), 1))), (root_ / "two").string());

  Call cats("getCatalogueList", {});
  ASSERT_EQ(cats.Size(), 2);
  EXPECT_EQ(cats.At(0, 0), "one");
  EXPECT_EQ(cats.At(0, 1), "Active");
  EXPECT_EQ(cats.At(0, 2), "X Server");
  EXPECT_EQ(cats.At(0, 3), (root_ / "one").string());
  EXPECT_EQ(Call("getFamilyList", {I(5)}).Size(), 0);

  // Every font of mkfontdir's fonts.dir is listed.
  Call files("getFontFileList", {I(0)});
  const std::string listing = ReadFile(root_ / "one" / "fonts.dir");
  ASSERT_GT(files.Size(), 0);
  std::string serif_xlfd;
  for (int i = 0; i < files.Size(); ++i) {
    EXPECT_NE(listing.find(files.At(i, 3) + " " + files.At(i, 4)), std::string::npos) << files.At(i, 4);
    if (files.At(i, 3) == "DejaVuSerif-Bold.ttf" && serif_xlfd.empty()) serif_xlfd = files.At(i, 4);
  }
  ASSERT_FALSE(serif_xlfd.empty());
  EXPECT_FALSE(Xlsfonts(serif_xlfd).empty());

  // Deactivating a font and updating: the server reads its path again and no
  // longer has the font; the host is told to read its font information again.
  const int before = fmu_init_font_info_calls();
  const std::string path_before = Output("xset -display " + server_->display() + " q | grep -A1 'Font Path'");
  int family = -1;
  Call families("getFamilyList", {I(0)});
  for (int i = 0; i < families.Size(); ++i)
    if (families.At(i, 0) == "Dejavu serif") family = i;
  ASSERT_GE(family, 0);
  ASSERT_EQ(Call("modifyFamily", {I(0), I(family), I(1)}).Int(), -1);
  ASSERT_EQ(Call("fmgUpdate", {}).Int(), -1);
  EXPECT_EQ(fmu_init_font_info_calls(), before + 1);
  EXPECT_EQ(Output("xset -display " + server_->display() + " q | grep -A1 'Font Path'"), path_before);
  EXPECT_TRUE(Xlsfonts(serif_xlfd).empty());
  EXPECT_EQ(ReadFile(root_ / "one" / "fonts.dir").find("DejaVuSerif-Bold.ttf"), std::string::npos);
  sleep(1);  // a later second again, for the server to see the next change
  ASSERT_EQ(Call("modifyFamily", {I(0), I(family), I(0)}).Int(), -1);
  ASSERT_EQ(Call("fmgUpdate", {}).Int(), -1);
  EXPECT_FALSE(Xlsfonts(serif_xlfd).empty());
}

TEST_F(FontManagerTest, InstallsAndNamesFonts) {
  ASSERT_EQ(Call("fmgInit", {S((root_ / "fontfm.cfg").string())}).Int(), -1);
  const fs::path t1 = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";
  ASSERT_EQ(std::system(("t1binary " + t1.string() + " '" + (root_ / "cd" / "NIMBUSROMAN-REGULAR.PFB;1").string() +
                         "'")
                            .c_str()),
            0);
  fs::copy_file("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm",
                root_ / "cd" / "NIMBUSROMAN-REGULAR.AFM;1");
  // The name the library forms for the file is the one it installs it under.
  Call named("getXLFD", {S((root_ / "cd" / "NIMBUSROMAN-REGULAR.PFB;1").string())});
  const std::string xlfd = named.Str();
  EXPECT_EQ(xlfd, "--nimbus roman-medium-r-normal--0-0-0-0-p-0-adobe-standard");
  EXPECT_EQ(Call("copyFontFile", {S((root_ / "cd").string()), S("NIMBUSROMAN-REGULAR.PFB;1"), S(xlfd), I(9)}).Int(),
            0);
  ASSERT_EQ(Call("copyFontFile", {S((root_ / "cd").string()), S("NIMBUSROMAN-REGULAR.PFB;1"), S(xlfd), I(1)}).Int(),
            -1);
  EXPECT_TRUE(fs::exists(root_ / "two" / "NIMBUSROMAN-REGULAR.pfb"));
  EXPECT_TRUE(fs::exists(root_ / "two" / "NIMBUSROMAN-REGULAR.AFM"));
  ASSERT_EQ(Call("fmgUpdate", {}).Int(), -1);
  EXPECT_NE(Xlsfonts("--nimbus roman-medium-r-normal--0-0-0-0-p-0-adobe-standard"), "")
      << ReadFile(root_ / "two" / "fonts.dir");
  // The same name from another file comes back as the error text in an array.
  fs::copy_file(root_ / "cd" / "NIMBUSROMAN-REGULAR.PFB;1", root_ / "cd" / "COPY.PFB");
  Call again("copyFontFile", {S((root_ / "cd").string()), S("COPY.PFB"), S(xlfd), I(1)});
  ASSERT_EQ(again.Size(), 1);
  EXPECT_EQ(std::string(KvStrPtrFromDataPtr(KvArrayElement(again.value(), 0))),
            "The font 'Nimbus roman' already exists\nin the catalogue with different data.");
  EXPECT_FALSE(fs::exists(root_ / "two" / "COPY.pfb"));

  // Names of other kinds: TrueType, and a bitmap font's FONT property.
  EXPECT_EQ(Call("getXLFD", {S((root_ / "one" / "DejaVuSans.ttf").string())}).Str(),
            "--dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1");
  // A font with only a Macintosh Roman character map is named by the Latin-1 name.
  const fs::path roman = root_ / "MacRoman.ttf";
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\n"
                         "f=TTFont('" + (root_ / "one" / "DejaVuSans.ttf").string() + "')\n"
                         "f['cmap'].tables=[t for t in f['cmap'].tables if (t.platformID,t.platEncID)==(1,0)]\n"
                         "f.save('" + roman.string() + "')\"").c_str()),
            0);
  EXPECT_EQ(Call("getXLFD", {S(roman.string())}).Str(), "--dejavu sans-medium-r-normal--0-0-0-0-p-0-iso8859-1");
  // A font the file cuts inside its names has no name (it was "unknown tt").
  const fs::path cut = root_ / "Cut.ttf";
  ASSERT_EQ(std::system(("n=$(/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\n"
                         "print(TTFont('" + (root_ / "one" / "DejaVuSans.ttf").string() + "').reader.tables['name'].offset + 40)\") "
                         "&& head -c $n " + (root_ / "one" / "DejaVuSans.ttf").string() + " > " + cut.string()).c_str()),
            0);
  EXPECT_EQ(Call("getXLFD", {S(cut.string())}).Str(), "");
  const std::string bdf = Output("pcf2bdf " + pcf_.string() + " | grep '^FONT '");
  EXPECT_EQ("FONT " + Call("getXLFD", {S(pcf_.string())}).Str() + "\n", bdf);
  // A bitmap font the file cuts inside its FONT name has no name (it was the part
  // before the cut).
  const std::string pcf = ReadFile(pcf_);
  const fs::path cutPcf = root_ / "Cut.pcf";
  std::ofstream(cutPcf, std::ios::binary) << pcf.substr(0, pcf.rfind(std::string("FONT\0", 5)) + 13);
  EXPECT_EQ(Call("getXLFD", {S(cutPcf.string())}).Str(), "");
  EXPECT_EQ(Call("getXLFD", {S((root_ / "fontfm.cfg").string())}).Str(), "");
  EXPECT_EQ(Call("getScalableXLFD", {S(xlfd), I(12)}).Str(),
            "--nimbus roman-medium-r-normal--0-120-0-0-p-0-adobe-standard");

  // Catalogues: a taken name is changed; renaming; the last file of a family.
  EXPECT_EQ(Call("createCatalogue", {S((root_ / "two").string()), S("two")}).Str(), "twoA");
  EXPECT_EQ(Call("createCatalogue", {S("/no/such/dir"), S("x")}).Str(), "");
  Call cats("getCatalogueList", {});
  ASSERT_EQ(cats.Size(), 3);
  EXPECT_EQ(Call("renameCatalogue", {I(2), S("Fresh")}).Int(), -1);
  EXPECT_EQ(Call("getCatalogueList", {}).At(2, 0), "Fresh");
  Call families("getFamilyList", {I(1)});
  int nimbus = -1;
  for (int i = 0; i < families.Size(); ++i)
    if (families.At(i, 0) == "Nimbus roman") nimbus = i;
  ASSERT_GE(nimbus, 0);
  ASSERT_EQ(Call("modifyFontFile", {I(1), I(nimbus), I(0), I(2)}).Int(), -1);
  EXPECT_EQ(Call("getFamilyList", {I(1)}).At(nimbus, 1), "Deleted");

  // The library's exit releases its state and leaves the host running.
  void* lib = dlopen(KV_LIBFONTMGR, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto exit_fn = reinterpret_cast<KelData (*)()>(dlsym(lib, "fmgExit"));
  ASSERT_NE(exit_fn, nullptr);
  KelData exited = exit_fn();
  EXPECT_EQ(KvIntFromDataPtr(exited), -1);
  KvFreeData(exited);
  dlclose(lib);
  EXPECT_EQ(Call("getCatalogueList", {}).Size(), 0);
  EXPECT_EQ(Call("getServiceList", {}).Size(), 0);
}

// A bad line of a directory's catalogue file costs only that line, and a directory
// gone from the X font path only itself, wherever it stands: the service stays with
// every other catalogue, and the message names the file and the line, or the
// directory. The server's path is C, one, D for these cases, and set back after.
TEST_F(FontManagerTest, ABadLineOrAMissingDirectoryCostsOnlyItself) {
  using namespace std::string_literals;
  void* lib = dlopen(KV_LIBFONTMGR, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto exit_fn = reinterpret_cast<KelData (*)()>(dlsym(lib, "fmgExit"));
  ASSERT_NE(exit_fn, nullptr);
  auto restart = [&] { KvFreeData(exit_fn()); };
  const std::string xlfd = "-misc-fixed-bold-r-normal--14-130-75-75-c-70-iso8859-15";
  const fs::path c = root_ / "C", d = root_ / "D";
  for (const fs::path& dir : {c, d}) {
    fs::create_directories(dir);
    fs::copy_file("/usr/share/fonts/X11/misc/7x14B-ISO8859-15.pcf.gz", dir / "a.pcf.gz");
    std::ofstream(dir / "fonts.dir") << "1\na.pcf.gz " << xlfd << "\n";
  }
  const std::string good = "C* Main\nD* a.pcf.gz " + xlfd + "\n";
  const std::string xset = "xset -display " + server_->display() + " fp= ";
  ASSERT_EQ(std::system((xset + c.string() + "," + (root_ / "one").string() + "," + d.string()).c_str()), 0);
  const std::string catalogueFile = (c / "RuziZizeve.fm").string();
  const std::string gone = std::string(std::strerror(ENOENT)) + "); it is passed over.\n";
  struct Case {
    const char* what;
    std::string catalogue;  // C's catalogue file
    const char* removed;    // a directory taken away, or null
    std::string message;
    std::vector<std::string> catalogues;  // each the service's
  } cases[] = {
      {"a good file", good, nullptr, "", {"Main", "one", "D"}},
      {"a line of an unknown kind", good + "Q junk line\n", nullptr,
       "FMG: " + catalogueFile + ": line 3 is passed over: its kind is unknown.\n", {"Main", "one", "D"}},
      {"a binary line", "C* Main\n\x89\x01\xfe\x7fzz\nD* a.pcf.gz " + xlfd + "\n", nullptr,
       "FMG: " + catalogueFile + ": line 2 is passed over: its kind is unknown.\n", {"Main", "one", "D"}},
      {"a zero octet in a font's line", "C* Main\nD* a.pcf.gz \0"s + xlfd + "\n", nullptr,
       "FMG: " + catalogueFile + ": line 2 is passed over: it holds a zero octet.\n", {"Main", "one", "D"}},
      // The fonts of an over-long catalogue line go with it, not into Main.
      {"a catalogue name past the line limit",
       good + "C* " + std::string(600, 'n') + "\nD* b.pcf.gz -misc-fixed-medium-r-normal--13-120-75-75-c-60-iso8859-1\n",
       nullptr,
       "FMG: " + catalogueFile + ": line 3 is passed over: it is longer than 499 characters.\nFMG: " + catalogueFile +
           ": line 4 is passed over: its catalogue's line was passed over.\n",
       {"Main", "one", "D"}},
      {"the first directory gone", good, "C", "FMG: Font directory '" + c.string() + "' cannot be read (" + gone,
       {"one", "D"}},
      {"the last directory gone", good, "D", "FMG: Font directory '" + d.string() + "' cannot be read (" + gone,
       {"Main", "one"}},
  };
  for (const Case& k : cases) {
    restart();
    std::ofstream(c / "RuziZizeve.fm", std::ios::binary) << k.catalogue;
    if (k.removed) fs::rename(root_ / k.removed, root_ / (std::string(k.removed) + ".gone"));
    testing::internal::CaptureStderr();
    const int init = Call("fmgInit", {S((root_ / "fontfm.cfg").string())}).Int();
    // The font-service library's own complaints are not the manager's.
    std::string said;
    std::istringstream lines(testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("FMG: ", 0) == 0) said += line + "\n";
    if (k.removed) fs::rename(root_ / (std::string(k.removed) + ".gone"), root_ / k.removed);
    EXPECT_EQ(init, -1) << k.what;
    EXPECT_EQ(said, k.message) << k.what;
    Call services("getServiceList", {});
    ASSERT_EQ(services.Size(), 1) << k.what;
    EXPECT_EQ(services.At(0, 0), "X Server") << k.what;
    Call cats("getCatalogueList", {});
    std::vector<std::string> names;
    for (int i = 0; i < cats.Size(); ++i) {
      names.push_back(cats.At(i, 0));
      EXPECT_EQ(cats.At(i, 2), "X Server") << k.what << ": " << cats.At(i, 0);
    }
    EXPECT_EQ(names, k.catalogues) << k.what;
    // The bad line's catalogue still takes a new catalogue.
    if (!k.removed) {
      EXPECT_EQ(Call("createCatalogue", {S(c.string()), S("Fresh")}).Str(), "Fresh") << k.what;
    }
  }
  restart();
  EXPECT_EQ(std::system((xset + (root_ / "one").string() + "," + (root_ / "two").string() + ",built-ins").c_str()), 0);
  fs::remove_all(c);
  fs::remove_all(d);
}

}  // namespace
