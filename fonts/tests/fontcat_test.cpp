// Catalogues, families and font files of one writable font directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "fontcat.h"
#include "fontpath.h"

namespace fs = std::filesystem;

namespace {

// A loaded element over an empty private directory; everything is freed after.
class CatalogueTest : public ::testing::Test {
 protected:
  // The service is marked local so that changes to the element can be seen on its owner too. It is
  // a member of the fixture and so outlives the element that was given its address.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fmgcat" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    service_.flags = kServiceLocal;
    fpe_ = fpe_create(dir_.c_str(), &service_, false);
    ASSERT_NE(fpe_, nullptr);
  }
  // The tests keep plain pointers to catalogues, families and files and free none of them;
  // releasing the elements ends them all, so no such pointer may be used afterwards.
  void TearDown() override {
    fpe_release_all();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  FmgService service_;
  FmgElement* fpe_ = nullptr;
};

TEST_F(CatalogueTest, NamesAreMadeUnique) {
  ASSERT_NE(cat_create(fpe_, "fonts", true), nullptr);
  // Names are compared without case, so "Fonts" collides with "fonts" and gets the suffix A, and
  // the next one gets B. The spelling asked for is kept in front of the suffix.
  EXPECT_EQ(cat_create(fpe_, "Fonts", true)->name, "FontsA");
  EXPECT_EQ(cat_create(fpe_, "Fonts", false)->name, "FontsB");
  EXPECT_EQ(cat_find(nullptr, "FONTSA", fpe_)->name, "FontsA");
  EXPECT_EQ(cat_create(fpe_, "", true), nullptr);
  // The change marked the element and its local owner.
  EXPECT_TRUE(fpe_->flags & kFpeChanged);
  EXPECT_TRUE(service_.flags & kServiceNeedsUpdate);
}

TEST_F(CatalogueTest, FamiliesAndFontFiles) {
  FmgCatalogue* cat = cat_create(fpe_, "Std", true);
  FmgFamily* fam = family_create(cat, "times NEW roman", true);
  // A family name is stored with its first letter in upper case and the rest in lower case. Asking
  // again in another case returns the same family, where a catalogue would get a new name.
  EXPECT_EQ(fam->name, "Times new roman");
  EXPECT_EQ(family_create(cat, "Times New Roman", false), fam);
  const char* bold = "-adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1";
  FmgFontFile* ff = fontfile_create(cat, "tb.pfa", bold, true, false);
  ASSERT_NE(ff, nullptr);
  EXPECT_EQ(ff->family->name, "Times");
  // The same file with the same XLFD returns the existing entry, and so does a null file name. A
  // different file for an XLFD already present is refused.
  EXPECT_EQ(fontfile_create(cat, "tb.pfa", bold, true, false), ff);
  EXPECT_EQ(fontfile_create(cat, "other.pfa", bold, true, false), nullptr);
  EXPECT_EQ(fontfile_create(cat, nullptr, bold, true, false), ff);
  FmgFontFile* nofile = fontfile_create(cat, nullptr, "-adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1", true, false);
  EXPECT_TRUE(nofile->flags & kFmgNoFile);
  // An XLFD has 14 fields; these have no leading dash, 15 fields and 13 fields.
  for (const char* bad : {"not an xlfd", "-a-b-c-d-e-f-g-h-i-j-k-l-m-n-o", "-a-b-c-d-e-f-g-h-i-j-k-l-m"})
    EXPECT_EQ(fontfile_create(cat, "x", bad, true, false), nullptr) << bad;
  EXPECT_EQ(fontfile_exists("-ADOBE-times-bold-r-normal--0-0-0-0-p-0-iso8859-1", nullptr), ff);
  // The second argument is left out of the search, so a file can be checked for duplicates of its
  // own name without finding itself.
  EXPECT_EQ(fontfile_exists(bold, ff), nullptr);

  // Renaming a family renames its files; a name with "-" is refused.
  FmgFamily* times = ff->family;
  // A dash separates the fields of an XLFD, so a family name holding one would shift those after
  // it.
  EXPECT_FALSE(family_rename(times, "new-times"));
  EXPECT_EQ(times->name, "Times");
  ASSERT_TRUE(family_rename(times, "roman"));
  EXPECT_EQ(times->name, "Roman");
  EXPECT_EQ(ff->xlfd, "-adobe-roman-bold-r-normal--0-0-0-0-p-0-iso8859-1");
  EXPECT_EQ(ff->family, times);

  // Renaming a file into another family moves it there and keeps the old one.
  ASSERT_TRUE(fontfile_rename(ff, "-adobe-courier-bold-r-normal--0-0-0-0-m-0-iso8859-1"));
  EXPECT_EQ(ff->family->name, "Courier");
  EXPECT_EQ(ff->family->files, ff);
  EXPECT_EQ(family_find(cat, nullptr, "roman"), times);
  EXPECT_FALSE(ff->flags & kFmgInstalled);
}

TEST_F(CatalogueTest, DeleteUndeleteAndActivation) {
  FmgCatalogue* cat = cat_create(fpe_, "Std", true);
  FmgFontFile* a = fontfile_create(cat, "a.pfa", "-x-alpha-medium-r-normal--0-0-0-0-p-0-iso8859-1", true, true);
  FmgFontFile* b = fontfile_create(cat, "b.pfa", "-x-beta-medium-r-normal--0-0-0-0-p-0-iso8859-1", false, false);
  // Deactivating the catalogue clears its own flag alone: a stays active and b stays as it was
  // created.
  ASSERT_TRUE(cat_modify(cat, kFmgDeactivate));
  EXPECT_FALSE(cat->flags & kFmgActive);
  EXPECT_TRUE(a->flags & kFmgActive);
  EXPECT_FALSE(b->flags & kFmgActive);
  ASSERT_TRUE(cat_modify(cat, kFmgDelete));
  // The flags are joined with "&", so the bit survives only if all four objects carry it; the
  // check after the undelete joins them with "|" so that one leftover bit fails it.
  EXPECT_TRUE(cat->flags & a->flags & b->flags & a->family->flags & kFmgDeleted);
  EXPECT_EQ(fpe_->pending_removals.size(), 2u);
  // The removal of b, the file created last, stands first in the list; undeleting must empty the
  // list again, or the restored files would still be queued.
  EXPECT_EQ(fpe_->pending_removals.front().file, "b.pfa");
  ASSERT_TRUE(cat_modify(cat, kFmgUndelete));
  EXPECT_FALSE((cat->flags | a->flags | b->flags | a->family->flags) & kFmgDeleted);
  EXPECT_TRUE(fpe_->pending_removals.empty());
  EXPECT_FALSE(cat_modify(cat, 5));
  // A read-only element refuses every change.
  fpe_readonly(fpe_);
  EXPECT_FALSE(fontfile_modify(a, kFmgDeactivate));
  EXPECT_EQ(cat_create(fpe_, "More", true), nullptr);
  EXPECT_TRUE(a->flags & kFmgActive);
  // Wrong kinds are refused.
  EXPECT_FALSE(cat_modify(reinterpret_cast<FmgCatalogue*>(a), kFmgActivate));
  EXPECT_TRUE(cat_data(cat, nullptr, nullptr, 0, nullptr));
  char name[4];
  // A name buffer of size 0 has no room even for the NUL and is refused, while leaving out all
  // outputs is allowed.
  EXPECT_FALSE(cat_data(cat, nullptr, name, 0, nullptr));
}

}  // namespace
