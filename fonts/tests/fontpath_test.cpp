// Font directories on disk: catalogue files and fonts.dir read, saved and
// rewritten, against what mkfontdir writes for the system's fonts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fontcat.h"
#include "fontpath.h"
#include "fontstesting.h"

namespace fs = std::filesystem;
using fontstesting::ReadFile;

namespace {

// Checks how a font directory element is shared, loaded, edited and saved, comparing its lists in
// memory with the exact bytes on disk. A test writes files into a temporary tree, builds an
// element with fpe_create, changes catalogues or fonts, and reads back what fpe_update left.
// Elements and catalogues are found through process-wide lookups that take null as the starting
// point, so teardown releases them before the tree is removed. Warnings are compared as the whole
// captured standard error, so one extra message fails a test.
class FontPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart. Tests of one process reuse the name, which works
    // because TearDown removes the tree.
    root_ = fs::temp_directory_path() / ("fmgfpe" + std::to_string(::getpid()));
    fs::create_directories(root_ / "one");
    fs::create_directories(root_ / "two");
    service_.flags = kServiceLocal;
  }
  void TearDown() override {
    // Elements keep pointers to their owning services, service_ among them, so they go here,
    // before the fixture's members are destroyed.
    fpe_release_all();
    // One test takes write permission away from this directory. Without giving it back, remove_all
    // could not delete what is inside and would throw.
    fs::permissions(root_ / "one", fs::perms::owner_all);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path root_;
  FmgService service_;
};

TEST_F(FontPathTest, PathsAndOwners) {
  const std::string one = (root_ / "one").string();
  // The trailing slash and ":unscaled" are not part of the stored path, so both spellings lead to
  // one element. With false nothing is loaded, which is why an empty directory is accepted here.
  FmgElement* e = fpe_create((one + "/:unscaled").c_str(), &service_, false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(fpe_create(one.c_str(), &service_, false), e);
  EXPECT_EQ(e->path, one);
  FmgService others[5];
  for (FmgService& s : others) EXPECT_EQ(fpe_create(one.c_str(), &s, false), e);
  // service_ holds the first place, and asking twice did not add it twice. others[0] to others[3]
  // fill the remaining four; others[4] was handed the element too but is not an owner, as the
  // lookups below show.
  EXPECT_EQ(e->owner_count, 5);
  EXPECT_EQ(fpe_find(nullptr, one.c_str(), &others[3]), e);
  EXPECT_EQ(fpe_find(nullptr, one.c_str(), &others[4]), nullptr);
  FmgService* owners[5];
  int count = 0;
  // Owners come back in the order they joined, so the fifth, at index 4, is others[3]. The array
  // must have room for all five.
  ASSERT_TRUE(fpe_data(e, nullptr, nullptr, 0, &count, owners));
  EXPECT_EQ(owners[4], &others[3]);
  // A directory with neither file fails to load.
  EXPECT_EQ(fpe_create((root_ / "two").c_str(), &service_, true), nullptr);
}

TEST_F(FontPathTest, SixthOwnerIsRefused) {
  FmgService s[6];
  FmgElement* e = nullptr;
  testing::internal::CaptureStderr();
  for (FmgService& x : s) e = fpe_create((root_ / "one").c_str(), &x, false);
  // The refused sixth call still returns the element, so e is not null afterwards. This message
  // ends without a line break, unlike those about lines passed over.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "FMG: Too many services owning font path '" + (root_ / "one").string() + "'.");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->owner_count, 5);
}

TEST_F(FontPathTest, CatalogueFileLoadsAndSaves) {
  Write(root_ / "one" / "times.pfa", "%!");
  // C opens a catalogue, D adds a font to the catalogue opened last, and N lists a file outside
  // any catalogue; a star marks the entry active. Comments and F lines are skipped silently.
  Write(root_ / "one" / kFpeCatalogueFile,
        "# comment\nD* early.pfa -x-early-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
        "C* Standard\nD* times.pfa -adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
        "D  gone.pfa -adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1\n"
        "F ignored\nN* fixed.pcf fixed\nX strange\nC  Off\nD* NoFile -adobe-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  FmgElement* e = fpe_create((root_ / "one").c_str(), &service_, false);
  // The X line is passed over, named, and the rest is taken.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(fpe_load(e));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "FMG: " + (root_ / "one" / kFpeCatalogueFile).string() + ": line 8 is passed over: its kind is unknown.\n");
  EXPECT_NE(cat_find(nullptr, "Off", e), nullptr);
  FmgCatalogue* std_cat = cat_find(nullptr, "Standard", e);
  ASSERT_NE(std_cat, nullptr);
  FmgFontFile* times = fontfile_find(std_cat->families, nullptr, "times.pfa", nullptr);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->flags & (kFmgActive | kFmgInstalled), kFmgActive | kFmgInstalled);
  FmgFontFile* gone = fontfile_find(std_cat->families, nullptr, "gone.pfa", nullptr);
  EXPECT_EQ(gone->flags & (kFmgActive | kFmgInstalled), 0u);
  // Its D line stands before the first C line, so there is no catalogue to hold the font and it is
  // dropped without a message.
  EXPECT_EQ(fontfile_exists("-x-early-medium-r-normal--0-0-0-0-p-0-iso8859-1", nullptr), nullptr);
  ASSERT_EQ(e->uncatalogued.size(), 1u);
  EXPECT_EQ(e->uncatalogued[0].xlfd, "fixed");
  // Dropping lines while reading does not count as a change, so loading alone gives no reason to
  // rewrite the file.
  EXPECT_FALSE(e->flags & (kFpeChanged | kFpeReadOnly));

  // A second directory's Standard becomes StandardA, and its save writes that.
  Write(root_ / "two" / kFpeCatalogueFile, "C* Standard\n");
  FmgElement* two = fpe_create((root_ / "two").c_str(), &service_, true);
  ASSERT_NE(two, nullptr);
  // No n.pfa is ever written to disk: the saved files come from the element's records, not from a
  // scan of the directory.
  ASSERT_TRUE(fontfile_create(cat_find(nullptr, "StandardA", two), "n.pfa",
                              "-x-new-medium-r-normal--0-0-0-0-p-0-iso8859-1", true, false));
  ASSERT_TRUE(fpe_update(two));
  EXPECT_EQ(ReadFile(root_ / "two" / kFpeCatalogueFile),
            "C* StandardA\nD* n.pfa -x-new-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  EXPECT_EQ(ReadFile(root_ / "two" / kFpeFontsDir), "1\nn.pfa -x-new-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");

  // Delete one font, deactivate a catalogue, update: the catalogue file keeps
  // the inactive catalogue, fonts.dir lists only what is active.
  ASSERT_TRUE(fontfile_modify(gone, kFmgDelete));
  // Off was read without a star, so this asks for the state it already has and must still succeed.
  ASSERT_TRUE(cat_modify(cat_find(nullptr, "Off", e), kFmgDeactivate));
  ASSERT_TRUE(fpe_update(e));
  // Catalogues come first, each followed by its fonts, and N lines go last. The comment and the F,
  // X and early.pfa lines are not carried over. NoFile keeps its own star inside the inactive Off.
  EXPECT_EQ(ReadFile(root_ / "one" / kFpeCatalogueFile),
            "C* Standard\nD* times.pfa -adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
            "C  Off\nD* NoFile -adobe-helvetica-medium-r-normal--0-0-0-0-p-0-iso8859-1\nN* fixed.pcf fixed\n");
  // The count is 2 because a font needs both its own star and an active catalogue: NoFile is
  // active but Off is not.
  EXPECT_EQ(ReadFile(root_ / "one" / kFpeFontsDir),
            "2\ntimes.pfa -adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\nfixed.pcf fixed\n");
  // std_cat was fetched before the update and is used again here, so the update must edit the
  // catalogue in place, not rebuild it.
  EXPECT_EQ(fontfile_find(std_cat->families, nullptr, "gone.pfa", nullptr), nullptr);
  EXPECT_FALSE(e->flags & (kFpeChanged | kFpeNeedsUpdate));
  EXPECT_TRUE(e->pending_removals.empty());
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "one")) files += entry.is_regular_file();
  // The three are times.pfa, the catalogue file and fonts.dir.
  EXPECT_EQ(files, 3);
}

// A font list line past the line limit is passed over whole, named, where its rest
// was read as the next entry and the last entry was lost.
TEST_F(FontPathTest, AnOverlongFontListLineCostsOnlyItself) {
  const std::string a = "a.pfa -x-a-medium-r-normal--0-0-0-0-p-0-iso8859-1";
  const std::string b = "b.pfa -x-b-medium-r-normal--0-0-0-0-p-0-iso8859-1";
  Write(root_ / "one" / kFpeFontsDir, "3\nlong.pfa -x-" + std::string(600, 'l') + "\n" + a + "\n" + b + "\n");
  testing::internal::CaptureStderr();
  FmgElement* e = fpe_create((root_ / "one").c_str(), &service_, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FMG: " + (root_ / "one" / kFpeFontsDir).string() +
                                                        ": line 2 is passed over: it is longer than 499 characters.\n");
  ASSERT_NE(e, nullptr);
  std::set<std::string> got;
  for (FmgFamily* f = cat_find(nullptr, nullptr, e)->families; f; f = f->next)
    for (FmgFontFile* ff = f->files; ff; ff = ff->next) got.insert(ff->file + " " + ff->xlfd);
  // An entry may land in a family or stay uncatalogued, so both places are gathered; the set makes
  // their order irrelevant.
  for (const FmgEntry& u : e->uncatalogued) got.insert(u.file + " " + u.xlfd);
  EXPECT_EQ(got, (std::set<std::string>{a, b}));
}

TEST_F(FontPathTest, UnwritableDirectoryKeepsItsFiles) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  Write(root_ / "one" / kFpeFontsDir, "1\na.pfa -x-a-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
  // Reading and searching stay allowed, so the load succeeds and only creating files is refused.
  fs::permissions(root_ / "one", fs::perms::owner_read | fs::perms::owner_exec);
  FmgElement* e = fpe_create((root_ / "one").c_str(), &service_, true);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flags & kFpeReadOnly);
  EXPECT_FALSE(cat_modify(cat_find(nullptr, nullptr, e), kFmgDeactivate));
  e->flags |= kFpeNeedsUpdate | kFpeChanged;
  // With the flag cleared by hand, the write has to meet the file system's refusal itself, and the
  // old listing must survive it.
  e->flags &= ~kFpeReadOnly;
  EXPECT_FALSE(fpe_write_fonts_dir(e));
  EXPECT_EQ(ReadFile(root_ / "one" / kFpeFontsDir), "1\na.pfa -x-a-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
}

// A directory of the system's fonts with only mkfontdir's fonts.dir loads as
// one active catalogue named after the directory, holding every entry.
TEST_F(FontPathTest, FontsDirOfMkfontdir) {
  if (std::system("command -v mkfontdir >/dev/null") != 0) GTEST_SKIP() << "no mkfontdir";
  const fs::path dir = root_ / "misc";
  fs::create_directories(dir);
  int copied = 0;
  for (const char* name : {"6x13-ISO8859-1", "9x15B-ISO8859-1", "cursor"}) {
    const std::string gz = std::string("/usr/share/fonts/X11/misc/") + name + ".pcf.gz";
    if (!fs::exists(gz)) continue;
    ASSERT_EQ(std::system(("gzip -dc " + gz + " > " + (dir / name).string() + ".pcf").c_str()), 0);
    ++copied;
  }
  for (const char* font : {"DejaVuSans.ttf", "DejaVuSansMono-Bold.ttf"})
    if (fs::exists(std::string("/usr/share/fonts/truetype/dejavu/") + font))
      fs::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + font, dir / font), ++copied;
  ASSERT_GT(copied, 0);
  // mkfontscale has to run first: it writes fonts.scale, from which mkfontdir takes the entries
  // for the TrueType files.
  ASSERT_EQ(std::system(("cd " + dir.string() + " && mkfontscale . && mkfontdir .").c_str()), 0);
  std::istringstream listing(ReadFile(dir / kFpeFontsDir));
  int count = 0;
  listing >> count;
  std::set<std::string> want, got;
  std::string line;
  // Extraction stops right after the number. This takes the rest of that line, which would
  // otherwise enter the set as an empty entry.
  std::getline(listing, line);
  while (std::getline(listing, line)) want.insert(line);
  EXPECT_EQ(static_cast<int>(want.size()), count);

  FmgElement* e = fpe_create(dir.c_str(), &service_, true);
  ASSERT_NE(e, nullptr);
  FmgCatalogue* cat = cat_find(nullptr, nullptr, e);
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->name, "misc");
  EXPECT_TRUE(cat->flags & kFmgActive);
  for (FmgFamily* f = cat->families; f; f = f->next)
    for (FmgFontFile* ff = f->files; ff; ff = ff->next) {
      EXPECT_EQ(ff->flags & (kFmgActive | kFmgInstalled), kFmgActive | kFmgInstalled);
      got.insert(ff->file + " " + ff->xlfd);
    }
  for (const FmgEntry& u : e->uncatalogued) got.insert(u.file + " " + u.xlfd);
  EXPECT_EQ(got, want);
  EXPECT_FALSE(e->flags & kFpeChanged);

  // Deactivating a font and updating drops it from fonts.dir, and only it.
  FmgFontFile* first = cat->families->files;
  // One scalable file can have several entries under different names, so only file and name
  // together identify the line that must vanish.
  const std::string dropped = first->file + " " + first->xlfd;
  ASSERT_TRUE(fontfile_modify(first, kFmgDeactivate));
  ASSERT_TRUE(fpe_update(e));
  std::istringstream after(ReadFile(dir / kFpeFontsDir));
  after >> count;
  std::getline(after, line);
  std::set<std::string> listed;
  while (std::getline(after, line)) listed.insert(line);
  want.erase(dropped);
  EXPECT_EQ(listed, want);
  EXPECT_EQ(static_cast<int>(listed.size()), count);
  // The font's record outlives its line in fonts.dir; it only loses the installed flag.
  EXPECT_FALSE(first->flags & kFmgInstalled);
}

}  // namespace
