// The font-server client's reading of its configuration and catalogue, the names
// its families get, and its metrics factor; a connection meets no server here.
#include "fsclient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Naming has to follow reading: a font's family name depends on which sibling styles the whole
// catalogue holds. The reader's result is dropped here, so text it rejects shows up as an empty
// catalogue.
FsvCatalogue catalogueOf(const std::string& fontsDir) {
  FsvCatalogue cat;
  kvfsvReadFontsDir(fontsDir, "/fonts", &cat);
  kvfsvNameFamilies(&cat);
  return cat;
}

// Sized names work too, since the lookup goes through the catalogue key. A miss yields one shared
// blank entry, so an expectation fails on empty fields instead of dereferencing end(). A hit
// refers into cat, which must outlive the reference.
const FsvCatalogueEntry& entry(const FsvCatalogue& cat, const std::string& xlfd) {
  static FsvCatalogueEntry none;
  auto it = cat.entries.find(kvfsvCatalogueKey(xlfd));
  return it == cat.entries.end() ? none : it->second;
}

}  // namespace

TEST(FsvCatalogue, KeysAndLines) {
  // Only the first of four lines is kept: the second file has no extension, the third is a corvex
  // font, and the fourth lies past the declared count of 3.
  const auto cat = catalogueOf("3\ntnr.ttf -misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1\n"
                               "nodot -misc-x-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
                               "own.pfb -corvex-y-medium-r-normal--0-0-0-0-p-0-iso8859-1\nbeyond.pfb -a-b-c-d-e--0-0-0-0-p-0-x-y\n");
  ASSERT_EQ(cat.entries.size(), 1u);
  EXPECT_EQ(cat.entries.begin()->first, "-misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1");
  // Pixel size, point size, both resolutions and average width become 0, while spacing and charset
  // stay, so 12-120-75-75-p-70 turns into 0-0-0-0-p-0.
  EXPECT_EQ(kvfsvCatalogueKey("-misc-times-bold-i-normal--12-120-75-75-p-70-iso8859-1"),
            "-misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1");
  const auto& e = entry(cat, "-misc-times-bold-i-normal--12-120-75-75-p-70-iso8859-1");
  EXPECT_EQ(e.file, "tnr.ttf");
  EXPECT_EQ(e.encoding, "latin1.enc");
  // A first line without a number: nothing.
  EXPECT_TRUE(catalogueOf("many\na.pcf -a-b-medium-r-normal--0-0-0-0-p-0-iso8859-1\n").entries.empty());
}

TEST(FsvCatalogue, FamilyNames) {
  // Medium and bold, each upright and italic, make a full set, so all share one family name and
  // differ by their flags.
  const auto four = catalogueOf(
      "4\nt1.pfb -adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\nt2.pfb -adobe-times-medium-i-normal--0-0-0-0-p-0-iso8859-1\n"
      "t3.pfb -adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1\nt4.pfb -adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1\n");
  for (const auto& [key, e] : four.entries) EXPECT_EQ(e.familyName, "Times") << key;
  EXPECT_TRUE(entry(four, "-adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1").bold);
  EXPECT_TRUE(entry(four, "-adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1").italic);
  EXPECT_FALSE(entry(four, "-adobe-times-medium-i-normal--0-0-0-0-p-0-iso8859-1").bold);
  // Without the medium italic the set is incomplete, and each font becomes a family of its own
  // with its style in the name.
  const auto three = catalogueOf(
      "3\nt1.pfb -adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
      "t3.pfb -adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1\nt4.pfb -adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1\n");
  EXPECT_EQ(entry(three, "-adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1").familyName, "Times Medium");
  EXPECT_EQ(entry(three, "-adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1").familyName, "Times Bold");
  EXPECT_EQ(entry(three, "-adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1").familyName, "Times Bold Italic");
  const auto narrow = catalogueOf("2\nc.pfb -adobe-helvetica-medium-r-condensed--0-0-0-0-p-0-iso8859-1\n"
                                  "d.pfb -adobe-helvetica-bold-o-condensed--0-0-0-0-p-0-iso8859-1\n");
  EXPECT_EQ(entry(narrow, "-adobe-helvetica-medium-r-condensed--0-0-0-0-p-0-iso8859-1").faceName,
            "Helvetica Medium Condensed");
  EXPECT_EQ(entry(narrow, "-adobe-helvetica-bold-o-condensed--0-0-0-0-p-0-iso8859-1").faceName,
            "Helvetica Bold Oblique Condensed");
  // A lone font is named by its family field.
  EXPECT_EQ(catalogueOf("1\nc.pfb -adobe-courier-medium-r-normal--0-0-0-0-m-0-iso8859-1\n").entries.begin()->second.familyName,
            "Courier");
}

TEST(FsvCatalogue, FromTheSystemsFontsDirAndConfig) {
  char tmpl[] = "/tmp/fsvXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  setenv("FSV_TEST_FONTS", "/usr/share/fonts/X11", 1);
  // The commented-out catalogue must be ignored, the trailing comma carries the list onto the next
  // line, and the missing directory must not fail the read.
  std::ofstream(dir + "/config") << "# a comment, catalogue = /nowhere\nclone-self = on\n"
                                    "catalogue = $FSV_TEST_FONTS/75dpi,\n  /nonexistent/dir\n"
                                    "default-point-size = 120\n";
  FsvCatalogue cat;
  EXPECT_EQ(kvfsvReadFonts(dir + "/config", &cat), "");
  // One entry for all the sizes of a face.
  EXPECT_GT(cat.entries.size(), 40u);
  EXPECT_EQ(entry(cat, "-adobe-courier-bold-o-normal--10-100-75-75-m-60-iso8859-1").familyName, "Courier");
  EXPECT_EQ(kvfsvReadFonts(dir + "/missing", &cat), "NoConfig");
  std::vector<std::string> dirs;
  // Quotes keep the inner space, the backslash keeps # from starting a comment, an unset variable
  // expands to nothing, and a $ without a name stays literal. With no trailing comma, the list
  // ends at the newline.
  kvfsvReadConfig("catalogue = \"/a b\",/c\\#d, $UNSET_FSV_VAR/e, $/f\nnext = x", &dirs);
  EXPECT_EQ(dirs, (std::vector<std::string>{"/a b", "/c#d", "/e", "$/f"}));
  std::system(("rm -rf " + dir).c_str());
}

TEST(FsvMetrics, MilliemFactorAndTrueTypeKind) {
  EXPECT_FLOAT_EQ(kvfsvGetMilliemFactor(), 3.6f);
  // Results are cut toward zero, not rounded: the factor is a hair under 3.6, so 10 gives
  // 35.99..., hence 35, and -10 gives -35.
  EXPECT_EQ(kvfsvScaleMetric(10), 35);
  EXPECT_EQ(kvfsvScaleMetric(100), 359);
  EXPECT_EQ(kvfsvScaleMetric(-10), -35);
  // A font file with only a platform-3, encoding-0 subtable is of kind 2.
  const std::string path = "/tmp/fsvkind-" + std::to_string(getpid()) + ".ttf";
  // Explicit lengths are needed because the literals contain NUL bytes. This header declares one
  // table.
  std::string ttf("\0\1\0\0\0\1\0\0\0\0\0\0", 12);
  // The directory record puts cmap at offset 0x1c, which is 12 + 16, with a length of 12.
  ttf += std::string("cmap\0\0\0\0\0\0\0\x1c\0\0\0\x0c", 16);
  ttf += std::string("\0\0\0\1\0\3\0\0\0\0\0\0", 12);
  std::ofstream(path, std::ios::binary) << ttf;
  int kind = 0;
  EXPECT_EQ(kvttFontEncoding(path, &kind), 0);
  EXPECT_EQ(kind, 2);
  // Byte 7 of the cmap is the low byte of the subtable's encoding, so the pair becomes platform 3,
  // encoding 1.
  ttf[12 + 16 + 7] = 1;  // a Unicode text subtable
  std::ofstream(path, std::ios::binary) << ttf;
  EXPECT_EQ(kvttFontEncoding(path, &kind), 0);
  EXPECT_EQ(kind, 1);
  // Twenty bytes end inside the directory record, before the table's offset. That gives -4,
  // distinct from the -5 for a file that does not exist.
  std::ofstream(path, std::ios::binary) << ttf.substr(0, 20);
  EXPECT_EQ(kvttFontEncoding(path, &kind), -4);
  EXPECT_EQ(kvttFontEncoding("/nonexistent.ttf", &kind), -5);
  std::remove(path.c_str());
}
