// The font map: its lexical rules, records completed from the map's default record
// and the built-in defaults, and the records and families it enters into the cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "suitedirs.h"

namespace {

class FontMap : public ::testing::Test {
 protected:
  void SetUp() override { initFontCache(); }
  void TearDown() override {
    FreeFontCache();
    // GlobalSettings has its map set this global to 0, which would otherwise carry over to the
    // next test in the same process.
    KvtLetterformPixmaps = 1;
  }
  // Reads a font map given as text.
  void read(const std::string& text) {
    // One file per test: CTest runs the tests of this program side by side.
    std::string path = ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dir";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    int screen = 0, printer = 0;
    char* err = kvReadFontMapDirFile(path.c_str(), &screen, &printer);
    EXPECT_EQ(err, nullptr) << err;
    // These two values are expected for every map read here, even the one in GlobalSettings that
    // names 100 and 600.
    EXPECT_EQ(screen, 75);
    EXPECT_EQ(printer, 300);
  }
  // Returns null if there is no such record. kLookup creates nothing, so asking cannot turn a
  // missing record into a present one. The callers do not free the result.
  FontRecord* record(const char* name) {
    void* data = nullptr;
    int size = 0;
    return getItem(kLookup, kFontRecordsList, name, &data, &size, nullptr) ? static_cast<FontRecord*>(data)
                                                                           : nullptr;
  }
  std::vector<std::string> screenNames(const char* name) {
    FontRecord* r = record(name);
    return r ? std::vector<std::string>(r->screenNames, r->screenNames + r->screenNameCount)
             : std::vector<std::string>{};
  }
  // Turns the name or the error text into one string, so a test can compare either. Both C strings
  // are copied first and then released here.
  std::string recordName(const char* family, int bold, int italic) {
    char* name = nullptr;
    char* err = kvGetFontRecordName(family, bold, italic, &name);
    std::string out = err ? std::string("error: ") + err : name;
    freeErrString(err);
    std::free(name);
    return out;
  }
};

TEST_F(FontMap, Tokens) {
  // The equals sign is optional. In r3 each unquoted word is a value of its own and the last one
  // stays, hence Roman. In r4 the escaped percent sign is text while the bare one starts a
  // comment; in r7 an apostrophe starts one too, and the quotes within it open no string.
  read("FontRecord r1 Family=fam ScreenName=a b c\n"
       "FontRecord r2 Family = \"Times New Roman\"\n"
       "FontRecord r3 Family = Times New Roman\n"
       "FontRecord r4 Family = \"50\\% grey\" % a comment: Family = ignored\n"
       "FontRecord r5 Family = it\\'s\n"
       "FontRecord r6 Family = Weight 1\n"
       "FontRecord r7 Family = caf\xe9 ' a comment with \"quotes\" inside\n"
       "FontRecord r8 Family = \"caf\xe9 au lait\"\n"
       "FontRecord r9 Family last");
  EXPECT_EQ(screenNames("r1"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_STREQ(record("r2")->family, "Times New Roman");
  EXPECT_STREQ(record("r3")->family, "Roman");
  EXPECT_STREQ(record("r4")->family, "50% grey");
  EXPECT_STREQ(record("r5")->family, "it's");
  // Weight is a keyword, so r6 names no family and takes the default family's.
  EXPECT_STREQ(record("r6")->family, "kvDefaultFontFamily");
  EXPECT_EQ(record("r6")->weight, 1);
  // An unquoted word ends before the byte 0xE9; r8 shows that a quoted one keeps it.
  EXPECT_STREQ(record("r7")->family, "caf");
  EXPECT_STREQ(record("r8")->family, "caf\xe9 au lait");
  // The family value ran into the end of the file and was dropped.
  EXPECT_STREQ(record("r9")->family, "kvDefaultFontFamily");
}

TEST_F(FontMap, BuiltInDefaultsCompleteARecord) {
  read("FontRecord plain Family fam\n");
  FontRecord* r = record("plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rasterTolerance, 25);
  EXPECT_EQ(r->toleranceLowCutoff, 6);
  EXPECT_EQ(r->toleranceHighCutoff, 36);
  ASSERT_EQ(r->screenNameCount, 6);
  EXPECT_STREQ(r->screenNames[2], "-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1");
  ASSERT_EQ(r->metricsFileCount, 1);
  EXPECT_STREQ(r->metricsFiles[0], "tmr.afm");
  EXPECT_STREQ(r->encodingFile, "latin1.enc");
  EXPECT_TRUE(r->flags & kFlagHasScreenNames);
  // No default attributes at all: the built-in record is the default font.
  FontRecord* d = record("kvDefaultFontRecord");
  ASSERT_TRUE(d);
  EXPECT_STREQ(d->family, "kvDefaultFontFamily");
  EXPECT_STREQ(d->metricsFiles[0], "tmr.afm");
}

TEST_F(FontMap, TheMapDefaultRecordPassesOnOnlyItsSharedFields) {
  // What stands before the first FontRecord goes into the map's default record. Later records take
  // over its screen names, tolerance and metrics file, but not its family, print name, alternates,
  // internal encoding or alias.
  read("ScreenName X RasterTolerance 9 Family ignored\n"
       "PostScriptPrintName P XAlternate XA LargeXAlternate L InternalEncoding I AliasFor A\n"
       "MetricsFile hvr.afm\n"
       "FontRecord one Family fam\n"
       "FontRecord two Family fam Weight 1 AliasFor other\n"
       "FontRecord three Family fam Slant 1 MetricsFile three.AFM\n"
       "EndFontRecord done\n"
       "FixedWidth 1\n"
       "FontRecord four Family fam Weight 1 Slant 1\n");
  FontRecord* one = record("one");
  ASSERT_TRUE(one);
  EXPECT_EQ(screenNames("one"), std::vector<std::string>{"X"});
  EXPECT_EQ(one->rasterTolerance, 9);
  EXPECT_EQ(one->postScriptPrintName, nullptr);
  EXPECT_EQ(one->xAlternate, nullptr);
  EXPECT_EQ(one->largeXAlternate, nullptr);
  EXPECT_EQ(one->internalEncoding, nullptr);
  EXPECT_EQ(one->aliasFor, nullptr);
  ASSERT_EQ(one->metricsFileCount, 1);
  EXPECT_STREQ(one->metricsFiles[0], "hvr.afm");
  EXPECT_STREQ(one->family, "fam");
  FontRecord* three = record("three");
  ASSERT_TRUE(three);
  EXPECT_STREQ(three->metricsFiles[0], "three.AFM");
  EXPECT_EQ(usesAfmMetrics(three), 0);  // upper-case AFM is not AFM metrics
  // The fixed-width flag given after EndFontRecord reaches only later records.
  EXPECT_FALSE(three->flags & kFlagFixedWidth);
  EXPECT_TRUE(record("four")->flags & kFlagFixedWidth);
  EXPECT_STREQ(record("kvDefaultFontRecord")->family, "kvDefaultFontFamily");
}

TEST_F(FontMap, AnAliasRecordGetsNoDefaultMetrics) {
  read("FontRecord alias Family fam AliasFor other\nEndFontRecord x\n");
  FontRecord* r = record("alias");
  ASSERT_TRUE(r);
  // The built-in tmr.afm is withheld from an alias; a plain record such as the one in
  // BuiltInDefaultsCompleteARecord gets it.
  EXPECT_EQ(r->metricsFileCount, 0);
}

TEST_F(FontMap, GlobalSettings) {
  read("MetricsCacheSize 1234 ScreenfontCacheSize 55 LetterformCacheSize 66 LetterformPixmaps 0\n"
       "ScreenResolution 100 PrinterResolution 600\n");
  EXPECT_EQ(FontCache->lists[kTargetMetricsList]->limit, 1234);
  EXPECT_EQ(FontCache->lists[kScreenMetricsList]->limit, 55);
  EXPECT_EQ(FontCache->lists[kLetterformsList]->limit, 66);
  EXPECT_EQ(KvtLetterformPixmaps, 0);
}

TEST_F(FontMap, AFileThatCannotBeOpened) {
  // A directory of the map's name opens as a stream but is no map.
  std::string dir = ::testing::TempDir() + "dir-named-map";
  std::filesystem::create_directories(dir + "/fontmap.dir");
  for (std::string name : {std::string("/no/such/fontmap.dir"), dir + "/fontmap.dir"}) {
    char* err = kvReadFontMapDirFile(name.c_str(), nullptr, nullptr);
    EXPECT_STREQ(err, ("Unable to open fontmap file named: " + name + "\n").c_str());
    freeErrString(err);
  }
  std::filesystem::remove_all(dir);
}

// A style is a weight with a slant: first and second are both bold and upright, so second gets no
// place in the family, which therefore counts two members.
TEST_F(FontMap, FamiliesKeepTheFirstRecordOfEachStyle) {
  read("FontRecord first Family fam Weight 1\n"
       "FontRecord second Family fam Weight 1\n"
       "FontRecord roman Family fam\n");
  EXPECT_EQ(recordName("fam", 1, 0), "first");
  EXPECT_EQ(recordName("fam", 0, 0), "roman");
  EXPECT_EQ(recordName("fam", 0, 1), "roman");  // no italic: the last member
  EXPECT_TRUE(record("second"));                // stored, though not a member
  FontFamily* f = nullptr;
  ASSERT_EQ(kvGetFontFamily("fam", &f), nullptr);
  EXPECT_EQ(f->memberCount, 2);
  EXPECT_STREQ(f->members[0]->style, "b,");
  EXPECT_EQ(recordName(nullptr, 0, 0), "error: The font family name is null..\n");
}

TEST_F(FontMap, ARepeatedRecordOfTheSameFamilyIsMerged) {
  // The second line merges into the first: its PCLPrintName wins, while the weight and the Type 1
  // file it does not name stay. The third is an alias in another family and leaves the cached
  // record as it was.
  read("FontRecord r Family fam Weight 1 PCLPrintName one Type1FontFileName a.pfb\n"
       "FontRecord r Family fam PCLPrintName two\n"
       "FontRecord r Family other AliasFor x PCLPrintName three\n");
  FontRecord* r = record("r");
  EXPECT_STREQ(r->pclPrintName, "two");
  EXPECT_EQ(r->weight, 1);
  EXPECT_STREQ(r->type1FontFileName, "a.pfb");
  EXPECT_EQ(r->aliasFor, nullptr);
}

TEST_F(FontMap, ARecordOfAnotherFamilyReplacesTheCachedOne) {
  // Without AliasFor a different family does replace the record, and as a whole: the print name of
  // the first is gone.
  read("FontRecord r Family fam PCLPrintName one\nFontRecord r Family other\n");
  EXPECT_STREQ(record("r")->family, "other");
  EXPECT_EQ(record("r")->pclPrintName, nullptr);
}

TEST_F(FontMap, TheDefaultFamilyRecordBecomesTheDefaultRecord) {
  // The record named kvDefaultFontFamily is stored under kvDefaultFontRecord, where the lookup of
  // an unknown record and that of a missing aliased family both end.
  read("FontRecord kvDefaultFontFamily Family deffam MetricsFile hvr.afm\n"
       "FontRecord a Family aliased AliasFor missing\n");
  EXPECT_EQ(recordName("deffam", 0, 0), "kvDefaultFontRecord");
  FontRecord* r = nullptr;
  ASSERT_EQ(kvGetFontRecord("no such record", &r), nullptr);
  EXPECT_STREQ(r->name, "kvDefaultFontRecord");
  // A missing aliased family resolves to the default family.
  EXPECT_EQ(recordName("aliased", 0, 0), "kvDefaultFontRecord");
}

TEST_F(FontMap, AnAliasWithoutAnyDefaultFamilyNamesTheRequest) {
  FontRecord* r = newFontRecord();
  r->name = kvStrdup("a");
  r->family = kvStrdup("aliased");
  r->aliasFor = kvStrdup("missing");
  loadFontRecord(r);
  // The record is released before the lookup, so the cache has to hold a copy of its own.
  void* p = r;
  freeFontRecord(&p);
  // No map was read, so there is no default family to fall back on, and the message names the
  // family asked for rather than the alias target.
  EXPECT_EQ(recordName("aliased", 0, 0), "error: Could not find font family named: aliased\n");
}

// Even without a map the lookup succeeds, but the record comes without the metrics file and screen
// names that reading a map fills in.
TEST_F(FontMap, AnUnknownRecordWithoutAMapIsAnEmptyDefault) {
  FontRecord* r = nullptr;
  ASSERT_EQ(kvGetFontRecord("anything", &r), nullptr);
  EXPECT_EQ(r->metricsFileCount, 0);
  EXPECT_EQ(r->screenNameCount, 0);
}

TEST_F(FontMap, FamilyListForTheUser) {
  // PsOnly has a PostScript alternate and Alias an alias target, and both are left out of the
  // list.
  read("FontRecord t Family Times\n"
       "FontRecord h Family helvetica\n"
       "FontRecord p Family PsOnly PostScriptAlternate x\n"
       "FontRecord al Family Alias AliasFor Times\n");
  const char* extra[] = {"Zed", "Times", "apple"};
  int n = 0;
  char** names = kvListFontFamilies(extra, 3, &n);
  std::vector<std::string> got(names, names + n);
  // The caller owns the strings as well as the array that holds them.
  for (int i = 0; i < n; i++) std::free(names[i]);
  std::free(names);
  // Times occurs both in the map and among the extra names but is listed once. The sorting ignores
  // case; by byte value apple and helvetica would come last.
  EXPECT_EQ(got, (std::vector<std::string>{"apple", "helvetica", "Times", "Zed"}));
}

TEST_F(FontMap, ScreenRecordsFollowTheXAlternate) {
  // XAlternate names a family, not a record: for n, the member of wide with the same weight and
  // slant is taken, which is w.
  read("FontRecord n Family narrow XAlternate wide\n"
       "FontRecord nb Family narrow Weight 1 LargeXAlternate wide ToleranceHighCutoff 10\n"
       "FontRecord w Family wide\n"
       "FontRecord wb Family wide Weight 1\n");
  FontRecord *base = nullptr, *screen = nullptr;
  ASSERT_EQ(kvGetFontRecordForScreen("narrow", 0, 0, 12, &base, &screen), nullptr);
  EXPECT_STREQ(base->name, "n");
  EXPECT_STREQ(screen->name, "w");
  // Without a font server the large alternate is never used.
  ASSERT_EQ(kvGetFontRecordForScreen("narrow", 1, 0, 24, &base, &screen), nullptr);
  // Size 24 is above the cutoff of 10 given for nb, yet the screen record stays nb itself.
  EXPECT_STREQ(screen->name, "nb");
}

}  // namespace
