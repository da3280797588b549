// Font services as the configuration describes them, font-server configuration
// files, the update switch and the embedded and application services; font
// installation and its file operations on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "fontcat.h"
#include "fontinstall.h"
#include "fontpath.h"
#include "fontstesting.h"
#include "fontsvc.h"

namespace fs = std::filesystem;
using fontstesting::ReadFile;

namespace {

// Follows font services from their configuration entries to the files they change, and then fonts
// being copied into a catalogue. ServiceTest writes a configuration into a temporary tree, opens
// it with config_open and lets service_read_config or service_init act on it; InstallTest reuses
// the tree but sets up its service and catalogue directly. Services, the open configuration and
// environment variables belong to the whole process. Setup therefore closes any configuration left
// open, and teardown ends the services, closes the configuration and restores PATH before deleting
// the tree.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("fmgsvc" + std::to_string(::getpid()));
    fs::create_directories(root_ / "home");
    setenv("HOME", (root_ / "home").c_str(), 1);
    unsetenv("DISPLAY");  // no X server: only the embedded and application services
    const char* path = std::getenv("PATH");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    path_ = path ? path : "";
    config_close();
  }
  void TearDown() override {
    fmg_exit();
    config_close();
    // The search path pointed at the fixture for one test only: later tests run tools.
    setenv("PATH", path_.c_str(), 1);
    fs::remove_all(root_);
  }
  void Write(const fs::path& p, const std::string& text) {
    // Parent directories are made on the way, so tests can name nested files such as bin/fs/config
    // at once.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void Configure(const std::string& entries) {
    Write(root_ / "fontfm.cfg", "RuziZizeve.Version:\t4.0\n" + entries);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(config_open((root_ / "fontfm.cfg").c_str()));
  }
  // A font server's configuration, found along PATH, whose catalogue entry lists the
  // directories; no font server answers, so the configuration is read directly.
  void EmbeddedServer(const std::string& catalogue, const std::string& more = "") {
    Write(root_ / "bin" / "fs" / "config", "catalogue = " + catalogue + "\n");
    // PATH now holds nothing but the fixture's directory, so shell tools cannot be found until
    // TearDown puts it back.
    setenv("PATH", (root_ / "bin").c_str(), 1);
    unsetenv("FONTSERVER");
    // The file name is tried under the directories of ConfigPath: /nowhere has no such file, and
    // $PATH expands to the fixture's bin, which gives bin/fs/config.
    Configure(
        "Service.fsv:\tFont Server\nfsv.Type:\tfsv\nfsv.FontTypes:\tType1\nfsv.ConfigFile:\tfs/config\n"
        "fsv.ConfigPath:\t/nowhere, $PATH\n" + more);
  }
  fs::path root_;
  std::string path_;
};

TEST_F(ServiceTest, DescriptionsAndTheirFaults) {
  // Two of the five descriptions are valid. Spelling is lenient: "X Server" and "x_server" both
  // pass as types, and "type 1 afm" draws no complaint although its service fails for other
  // reasons.
  Configure(
      "Service.xs:\tX Server\nxs.Type:\tX Server\nxs.FontTypes:\tType1, speedo\nxs.Mnemonic:\tF\n"
      "Service.xs2:\tSecond\nxs2.Type:\tx_server\nxs2.FontTypes:\tother\n"
      "Service.bad:\tBad\nbad.Type:\tx_server\nbad.FontTypes:\tType1, bogus\n"
      "Service.notype:\tNo type\nnotype.Type:\tcloud\nnotype.FontTypes:\ttruetype\n"
      "Service.emb:\tEmbedded\nemb.Type:\tembedded fs\nemb.FontTypes:\ttype 1 afm\n");
  std::vector<std::string> faults;
  service_read_config(&faults);
  const auto& info = service_info();
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].label, "X Server");
  EXPECT_EQ(info[0].type, 1);
  // Font types are bits that add up: Type1 and speedo together give 0x60, while "other" alone
  // gives 0x80.
  EXPECT_EQ(info[0].font_types, 0x60u);
  // The mnemonic is kept as a character code; F is 0x46.
  EXPECT_EQ(info[0].mnemonic, 0x46u);
  EXPECT_EQ(info[1].font_types, 0x80u);
  // There is one text per rejected service, not per fault, so the two missing entries of emb share
  // the last one.
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0], "Errors detected for: Service.bad\nInvalid values for bad.FontTypes: bogus\n");
  EXPECT_EQ(faults[1], "Errors detected for: Service.notype\nThe value 'cloud' is invalid for 'notype.Type:'.\n");
  EXPECT_EQ(faults[2],
            "Errors detected for: Service.emb\nA 'emb.ConfigFile:' entry is required.\n"
            "A 'emb.ConfigPath:' entry is required.\n");
  char label[64], file[64], path[64];
  // Without a font-server description the default one answers.
  ASSERT_TRUE(service_type_data(2, label, sizeof label, file, sizeof file, path, sizeof path));
  EXPECT_STREQ(label, "RuziZizeve Font Server");
  EXPECT_STREQ(file, "fs/config");
  EXPECT_STREQ(path, "$PATH, /usr/RuziZizeve");
  EXPECT_FALSE(service_type_data(5, label, sizeof label, nullptr, 0, nullptr, 0));
  // Type 1 is described above, so here it is the label buffer of size 0 that makes the call fail.
  EXPECT_FALSE(service_type_data(1, label, 0, nullptr, 0, nullptr, 0));
}

TEST_F(ServiceTest, FontServerConfigurationPaths) {
  // The first case yields three directories: the list continues after a comma at a line end,
  // blanks around names are dropped, and # hides the rest of its line. A commented-out catalogue
  // does not count, and a missing or empty one gives no directories.
  const struct {
    const char* text;
    std::vector<std::string> dirs;
  } cases[] = {
      {"clone-self = on\ncatalogue = /a/b,\n   /c/d , /e # not /f\nerror-file = /x\n", {"/a/b", "/c/d", "/e"}},
      {"# catalogue = /no\ncatalogue=/only\n", {"/only"}},
      {"port = 7100\n", {}},
      {"catalogue = \n", {}},
  };
  for (const auto& c : cases) {
    Write(root_ / "fs.cfg", c.text);
    // Starting from -1 shows that a count of 0 was really written.
    int count = -1;
    char** dirs = fmg_get_fs_path((root_ / "fs.cfg").c_str(), &count);
    std::vector<std::string> got;
    // The array ends with a null pointer that the count leaves out. The loop also accepts a null
    // array as an empty list.
    for (char** d = dirs; d && *d; ++d) got.push_back(*d);
    EXPECT_EQ(got, c.dirs) << c.text;
    EXPECT_EQ(count, int(c.dirs.size()));
    fmg_free_fs_path(dirs);
  }
  // The count pointer may be null, and a file that cannot be opened gives a null result.
  EXPECT_EQ(fmg_get_fs_path((root_ / "none").c_str(), nullptr), nullptr);
}

// With no font server running, a font-server description whose configuration
// file is found is administered as an embedded service; application services
// exist even without their file; the update is forced or switched on.
TEST_F(ServiceTest, EmbeddedAndApplicationServices) {
  Write(root_ / "fonts" / "one" / kFpeFontsDir, "1\na.pfa -x-a-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  EmbeddedServer((root_ / "fonts" / "one").string(),
                 "Service.fm:\tFrame\nfm.Type:\tframe4\nfm.FontTypes:\tType1\nfm.ConfigFile:\tfm.cfg\nfm.ConfigPath:\t/nowhere\n");
  ASSERT_TRUE(service_init());
  FmgService* embedded = service_find(nullptr, "Font Server", 0);
  ASSERT_NE(embedded, nullptr);
  // The description says fsv, yet the service comes out as type 4 because no font server answers
  // and its configuration file was found.
  EXPECT_EQ(embedded->type, 4);
  EXPECT_EQ(embedded->config, (root_ / "bin" / "fs" / "config").string());
  EXPECT_TRUE(embedded->flags & kServiceLocal);
  // A null label matches by type alone, just as type 0 above matches by label alone.
  FmgService* frame = service_find(nullptr, nullptr, 6);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->label, "Frame");
  // Passing a service continues the search behind it, and nothing follows frame.
  EXPECT_EQ(service_find(frame, nullptr, 0), nullptr);

  FmgElement* one = fpe_find(nullptr, (root_ / "fonts" / "one").c_str(), embedded);
  ASSERT_NE(one, nullptr);
  char names[100];
  FmgService* both[] = {embedded, frame};
  EXPECT_STREQ(fmg_service_name(2, both, names, sizeof names), "Font Server, Frame");
  EXPECT_STREQ(fmg_service_name(0, both, names, sizeof names), "");

  FmgCatalogue* cat = cat_find(nullptr, nullptr, one);
  ASSERT_NE(cat, nullptr);
  ASSERT_TRUE(cat_modify(cat, kFmgDeactivate));
  // The change was made to a catalogue, but it marks the owning service as well, which is how
  // fmg_update knows there is work.
  EXPECT_TRUE(embedded->flags & kServiceNeedsUpdate);
  option_set(3, false);
  // With option 3 off, an unforced update does nothing and returns false, and the pending mark
  // stays. Passing true overrides the option.
  EXPECT_FALSE(fmg_update(false));
  EXPECT_TRUE(embedded->flags & kServiceNeedsUpdate);
  EXPECT_TRUE(fmg_update(true));
  EXPECT_FALSE(embedded->flags & kServiceNeedsUpdate);
  // A server that is not on the X font path must be restarted to see it.
  EXPECT_TRUE(embedded->flags & kServiceRestart);
  // The directory's only catalogue is inactive, so the listing is rewritten with a count of 0 and
  // no entries.
  EXPECT_EQ(ReadFile(root_ / "fonts" / "one" / kFpeFontsDir), "0\n");
}

// A directory of the server's catalogue that cannot be loaded is named and passed
// over wherever it stands, and the service keeps the others; with none loaded there
// is no service.
TEST_F(ServiceTest, AFailingDirectoryCostsTheServerOnlyItself) {
  const fs::path one = root_ / "fonts" / "one", two = root_ / "fonts" / "two", gone = root_ / "fonts" / "gone",
                 empty = root_ / "fonts" / "empty";
  Write(one / kFpeFontsDir, "1\na.pfa -x-a-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  Write(two / kFpeFontsDir, "1\nb.pfa -x-b-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  // This directory exists but has neither list file, so it draws a different message from the
  // missing one.
  fs::create_directories(empty);
  // strerror supplies the wording, so the expected text matches whatever this system says for a
  // missing file.
  const std::string missing = "FMG: Font directory '" + gone.string() + "' cannot be read (" + std::strerror(ENOENT) +
                              "); it is passed over.\n";
  const std::string bare = "FMG: Font directory '" + empty.string() + "' holds neither " + kFpeCatalogueFile +
                           " nor " + kFpeFontsDir + "; it is passed over.\n";
  struct Case {
    std::vector<fs::path> dirs;
    std::string message;
    std::vector<fs::path> kept;  // none: no service
  } cases[] = {
      {{gone, one, two}, missing, {one, two}},
      {{one, gone, two}, missing, {one, two}},
      {{one, two, gone}, missing, {one, two}},
      {{one, empty, two}, bare, {one, two}},
      {{gone, empty}, missing + bare, {}},
  };
  for (const Case& k : cases) {
    std::string list;
    for (const fs::path& d : k.dirs) list += (list.empty() ? "" : ",") + d.string();
    EmbeddedServer(list);
    testing::internal::CaptureStderr();
    // The result is not asserted because the last case ends without any service.
    service_init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), k.message) << list;
    FmgService* server = service_find(nullptr, "Font Server", 0);
    std::vector<fs::path> kept;
    // Passing the previous element continues the search behind it, so kept is filled in the order
    // of the server's list.
    for (FmgElement* e = server ? fpe_find(nullptr, nullptr, server) : nullptr; e; e = fpe_find(e, nullptr, server))
      kept.push_back(e->path);
    EXPECT_EQ(kept, k.kept) << list;
    EXPECT_EQ(server != nullptr, !k.kept.empty()) << list;
    // Services and configuration are process-wide; without closing both, the next case would start
    // with this one's state.
    fmg_exit();
    config_close();
  }
}

class InstallTest : public ServiceTest {
 protected:
  // A catalogue "Installed" in the font directory root_/fonts of a local service.
  FmgCatalogue* Catalogue() {
    // A listing with no entries is enough to make the directory loadable. Tests call this when
    // they need it, so they can put files into fonts beforehand.
    Write(root_ / "fonts" / kFpeFontsDir, "0\n");
    service_.flags = kServiceLocal;
    FmgElement* fpe = fpe_create((root_ / "fonts").c_str(), &service_, true);
    return fpe ? cat_create(fpe, "Installed", true) : nullptr;
  }
  // A member, not a local of Catalogue, so that it is still there when TearDown calls fmg_exit.
  FmgService service_;
};

TEST_F(InstallTest, CopyFileAndLineEnds) {
  Write(root_ / "a", "same bytes");
  Write(root_ / "b", "same bytes");
  Write(root_ / "c", "other bytes");
  bool same = false;
  EXPECT_EQ(fmg_copy_file((root_ / "a").c_str(), (root_ / "new").c_str(), &same), nullptr);
  EXPECT_FALSE(same);
  EXPECT_EQ(ReadFile(root_ / "new"), "same bytes");
  // Null means success. An existing destination with the same bytes also counts as success, and
  // same tells this apart from a fresh copy.
  EXPECT_EQ(fmg_copy_file((root_ / "a").c_str(), (root_ / "b").c_str(), &same), nullptr);
  EXPECT_TRUE(same);
  // A destination with other bytes is refused and left as it was.
  EXPECT_EQ(std::string(fmg_copy_file((root_ / "a").c_str(), (root_ / "c").c_str(), &same)),
            "Destination file exists:\n" + (root_ / "c").string());
  EXPECT_EQ(ReadFile(root_ / "c"), "other bytes");
  EXPECT_EQ(std::string(fmg_copy_file((root_ / "none").c_str(), (root_ / "d").c_str(), &same)),
            "Cannot open file:\n" + (root_ / "none").string());
  EXPECT_EQ(std::string(fmg_copy_file((root_ / "a").c_str(), (root_ / "no" / "d").c_str(), &same)),
            "Cannot create file:\n" + (root_ / "no" / "d").string());

  // Only a carriage return directly before a line feed is removed. The one between b and c stays,
  // and so does the last byte, which has nothing after it.
  Write(root_ / "t.afm", "a\r\nb\rc\r\n\r");
  EXPECT_EQ(fmg_fix_ASCII_file((root_ / "t.afm").c_str()), nullptr);
  EXPECT_EQ(ReadFile(root_ / "t.afm"), "a\nb\rc\n\r");
  EXPECT_EQ(std::string(fmg_fix_ASCII_file((root_ / "none").c_str())),
            "Cannot open file:\n" + (root_ / "none").string());
}

TEST_F(InstallTest, FontFromACdRomDirectory) {
  const fs::path t1 = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";
  const fs::path afm = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm";
  if (!fs::exists(t1) || !fs::exists(afm)) GTEST_SKIP() << "no URW fonts";
  fs::create_directories(root_ / "cd");
  // The CD holds the binary form, which begins 0x80 0x01.
  const fs::path pfb = root_ / "cd" / "TIMES.PFB;1";
  // The quotes keep the shell from ending the command at the semicolon in the file name.
  ASSERT_EQ(std::system(("t1binary " + t1.string() + " '" + pfb.string() + "'").c_str()), 0);
  fs::copy_file(afm, root_ / "cd" / "TIMES.AFM;1");
  // A byte-for-byte copy under another name, used below to claim a font name that is already
  // taken.
  fs::copy_file(pfb, root_ / "cd" / "OTHER.PFB");
  FmgCatalogue* cat = Catalogue();
  ASSERT_NE(cat, nullptr);
  const char* xlfd = "-urw-nimbus roman-regular-r-normal--0-0-0-0-p-0-iso8859-1";
  bool installed = false;
  const std::string cd = (root_ / "cd").string();
  EXPECT_EQ(fmg_copy_font(cd.c_str(), "TIMES.PFB;1", xlfd, cat, &installed), nullptr);
  EXPECT_TRUE(installed);
  // The version suffix ";1" is dropped and PFB becomes pfb, while the AFM companion keeps its
  // capitals.
  EXPECT_EQ(ReadFile(root_ / "fonts" / "TIMES.pfb"), ReadFile(pfb));
  EXPECT_EQ(ReadFile(root_ / "fonts" / "TIMES.AFM"), ReadFile(afm));
  FmgFontFile* ff = fontfile_exists(xlfd, nullptr);
  ASSERT_NE(ff, nullptr);
  EXPECT_EQ(ff->file, "TIMES.pfb");
  // Copying makes the font active but not yet installed; the directory's listing has not been
  // updated.
  EXPECT_EQ(ff->flags & (kFmgActive | kFmgInstalled), kFmgActive);
  // Installed once more from the same file: the identical copy is accepted.
  EXPECT_EQ(fmg_copy_font(cd.c_str(), "TIMES.PFB;1", xlfd, cat, &installed), nullptr);
  // The same name from another file is refused and its copy removed.
  const char* error = fmg_copy_font(cd.c_str(), "OTHER.PFB", xlfd, cat, &installed);
  ASSERT_NE(error, nullptr);
  // The font is named by the family field of its XLFD with the first letter raised, so "nimbus
  // roman" appears as "Nimbus roman".
  EXPECT_STREQ(error, "The font 'Nimbus roman' already exists\nin the catalogue with different data.");
  // installed was true after the previous call, so the refusal has to reset it.
  EXPECT_FALSE(installed);
  EXPECT_FALSE(fs::exists(root_ / "fonts" / "OTHER.pfb"));
  // Nothing to install from, or no catalogue.
  EXPECT_STREQ(fmg_copy_font(cd.c_str(), "NONE.PFB", "-x-y-medium-r-normal--0-0-0-0-p-0-iso8859-1", cat, &installed),
               ("Cannot open file:\n" + cd + "/NONE.PFB").c_str());
  EXPECT_STREQ(fmg_copy_font(cd.c_str(), "TIMES.PFB;1", xlfd, nullptr, &installed),
               "Could not obtain the font information for\nNimbus roman");
}

// A companion that cannot be copied is reported, and the others still come along.
TEST_F(InstallTest, CompanionsAfterAFailedOne) {
  Write(root_ / "cd" / "DATA.BIN", "font bytes");
  Write(root_ / "cd" / "DATA.AFM", "metrics");
  Write(root_ / "cd" / "DATA.INF", "information");
  // Different bytes already stand under the companion's name, so copying DATA.AFM must fail while
  // DATA.INF can still succeed.
  Write(root_ / "fonts" / "DATA.AFM", "other metrics");
  FmgCatalogue* cat = Catalogue();
  ASSERT_NE(cat, nullptr);
  bool installed = false;
  const std::string cd = (root_ / "cd").string();
  const char* error =
      fmg_copy_font(cd.c_str(), "DATA.BIN", "-x-y-medium-r-normal--0-0-0-0-p-0-iso8859-1", cat, &installed);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error),
            "An problem occurred trying to copy:\n" + cd + "/DATA.AFM\nThe font 'Y' has been installed anyways.");
  // An error text does not mean the font is absent: a caller has to look at installed as well.
  EXPECT_TRUE(installed);
  EXPECT_EQ(ReadFile(root_ / "fonts" / "DATA.BIN"), "font bytes");
  EXPECT_EQ(ReadFile(root_ / "fonts" / "DATA.AFM"), "other metrics");
  EXPECT_EQ(ReadFile(root_ / "fonts" / "DATA.INF"), "information");
  // A name with wildcard characters takes only its own companions.
  Write(root_ / "cd" / "F[1].BIN", "font bytes");
  Write(root_ / "cd" / "F[1].AFM", "its metrics");
  // Read as a wildcard pattern, F[1] would match F1 and miss F[1] itself, so this file shows
  // whether the name is taken literally.
  Write(root_ / "cd" / "F1.AFM", "another font's metrics");
  EXPECT_EQ(fmg_copy_font(cd.c_str(), "F[1].BIN", "-x-z-medium-r-normal--0-0-0-0-p-0-iso8859-1", cat, &installed),
            nullptr);
  EXPECT_EQ(ReadFile(root_ / "fonts" / "F[1].AFM"), "its metrics");
  EXPECT_FALSE(fs::exists(root_ / "fonts" / "F1.AFM"));
}

}  // namespace
