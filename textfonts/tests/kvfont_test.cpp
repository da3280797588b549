// The font layer's conversions, X font names, encodings, metrics items and printer
// metrics at a size, with the suite's own font map over the URW metrics files.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtunits.h"
#include "suitedirs.h"

namespace {

// Widths are in thousandths of the point size, so m becomes m/1000 * points * dpi/72 pixels, or
// m/1000 * points * 1000/72 mils. A width of 500 at 12 points is 6 points: 6.25 pixels at 75 dpi,
// 25 at 300 dpi and 83.3 mils, each then rounded to a whole number.
TEST(Units, RoundingAndConversions) {
  struct Case {
    double x;
    int r;
  } rounds[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {3e9, 2147483645}, {-3e9, -2147483645}, {0.0, 0}};
  // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond the int range stop
  // at 2147483645 on either side, because casting such a double straight to int is undefined.
  for (const Case& c : rounds) EXPECT_EQ(qRound(c.x), c.r) << c.x;
  EXPECT_EQ(mToPix(500, 12, 75), 6);
  EXPECT_EQ(mToPix(500, 12, 300), 25);
  EXPECT_EQ(mToMils(500, 12), 83);
  // The tables are read only after this call has filled them. An entry is indexed by the width in
  // thousandths and has to agree with mToMils at that table's size.
  kvtInitMilTables();
  EXPECT_EQ(kvtMilTable12_0[500], 83);
  EXPECT_EQ(kvtMilTable13_2[999], mToMils(999, 13.2));
  EXPECT_EQ(kvtMilTable10_0[0], 0);
}

TEST(Records, StylesErrorsAndCopies) {
  struct Case {
    const char* style;
    int bold, italic;
  } styles[] = {{"b,i,", 1, 1}, {"", 0, 0}, {"bi", 1, 1}, {"i,", 0, 1}};
  for (const Case& c : styles) {
    // Starting at -1 proves that both results are written even when the style asks for neither.
    // The letters count with or without commas between them.
    int b = -1, i = -1;
    readBoldItal(c.style, &b, &i);
    EXPECT_EQ(b, c.bold) << c.style;
    EXPECT_EQ(i, c.italic) << c.style;
  }
  // The message and its detail are joined by a colon and closed by a newline. An empty detail
  // drops the colon, and an empty message gives a null result, which is why freeErrString has to
  // accept null.
  char* e = getErrString("Could not find font family named", "Foo");
  EXPECT_STREQ(e, "Could not find font family named: Foo\n");
  freeErrString(e);
  e = getErrString("Could not find font family named", "");
  EXPECT_STREQ(e, "Could not find font family named\n");
  freeErrString(e);
  EXPECT_EQ(getErrString("", "x"), nullptr);
  freeErrString(nullptr);

  FontRecord* r = newFontRecord();
  r->name = kvStrdup("n");
  r->family = kvStrdup("fam");
  // Bit 4 is set on top of the two known flags so that the copy can be seen to leave it out.
  r->flags = kFlagFixedWidth | kFlagScalable | (1u << 4);
  r->specifiedMask = ~FontMask(0);
  r->weight = 1;
  r->screenNameCount = 2;
  // calloc leaves slot 0 null while the count says 2. Copying, sizing and freeing therefore all
  // have to cope with a gap in the list.
  r->screenNames = static_cast<char**>(std::calloc(2, sizeof(char*)));
  r->screenNames[1] = kvStrdup("abcd");
  void* copy = nullptr;
  // 77 is a marker: the copy callback has a size argument but leaves it untouched.
  int size = 77;
  // The copy is deep enough to outlive its source, but not identical: specifiedMask is cleared and
  // the flags are reduced to fixed width and scalable.
  copyFontRecord(nullptr, &copy, &size, r);
  auto* c = static_cast<FontRecord*>(copy);
  EXPECT_EQ(c->specifiedMask, 0u);
  EXPECT_EQ(c->flags, kFlagFixedWidth | kFlagScalable);
  EXPECT_EQ(c->screenNames[0], nullptr);
  EXPECT_STREQ(c->screenNames[1], "abcd");
  EXPECT_EQ(c->weight, 1);
  EXPECT_EQ(size, 77);
  // 136 + "n" + "fam" + "abcd" + 4 per screen name.
  EXPECT_EQ(fontRecordSize(c), 136 + 1 + 3 + 4 + 8);
  void* p = r;
  freeFontRecord(&p);
  freeFontRecord(&copy);
  // The pointer was freed just before, so this second call passes only if the first one left it in
  // a state that cannot be freed twice.
  EXPECT_EQ(freeFontRecord(&copy), 1);
}

TEST(CharStruct, OutOfRangeCodesGiveMinBounds) {
  // The font is built by hand, so the look-up rules can be checked without a metrics file or a
  // display.
  KvFont* f = create_kvfont(nullptr);
  XFontStruct* x = f->xfont;
  x->min_char_or_byte2 = 32;
  x->max_char_or_byte2 = 255;
  x->min_bounds.width = 7;
  EXPECT_EQ(getCharStruct('A', x), &x->min_bounds);  // no per-character table
  // The table has one entry for each code from 32 to 255, which makes 224, and is indexed by code
  // minus min_char_or_byte2; 'A' (65) sits at 33.
  x->per_char = static_cast<XCharStruct*>(std::calloc(224, sizeof(XCharStruct)));
  x->per_char['A' - 32].width = 11;
  EXPECT_EQ(getCharStruct('A', x)->width, 11);
  EXPECT_EQ(getCharStruct(0x141, x)->width, 11);  // one-byte font: the high byte is ignored
  EXPECT_EQ(getCharStruct(5, x), &x->min_bounds);
  int lb, rb;
  // The same code 0x141 gives two answers. getCharStruct drops the high byte and finds 'A' with
  // width 11, while scaledCharWid keeps the whole code, finds it above 255 and uses the min_bounds
  // width of 7.
  EXPECT_EQ(scaledCharWid(0x141, x, 12, &lb, &rb), mToMils(7, 12));  // two-byte look-up: min_bounds
  freeKvFont(f);
}

TEST(XlfdNames, FieldsAndForms) {
  const char* sized = "-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1";
  const char* scalable = "-adobe-times-medium-r-normal--0-0-0-0-p-0-iso8859-1";
  // A well-formed name has exactly 14 hyphens. The fields between them may all be empty, as the
  // name made of hyphens alone shows.
  EXPECT_EQ(kvtWellFormedXLFD(sized), 1);
  EXPECT_EQ(kvtWellFormedXLFD("-a-b-c-d-e-f-g-h-i-j-k-l-m"), 0);         // 13 hyphens
  EXPECT_EQ(kvtWellFormedXLFD("-a-b-c-d-e-f-g-h-i-j-k-l-m-n-o"), 0);     // 15
  EXPECT_EQ(kvtWellFormedXLFD("--------------"), 1);
  EXPECT_EQ(kvtWellFormedXLFD(nullptr), 0);
  // Scalable means that pixel size, point size, both resolutions and average width are all zero;
  // an average width of 10 is enough to fail.
  EXPECT_EQ(kvtScalableFontName(scalable), 1);
  EXPECT_EQ(kvtScalableFontName("-adobe-times-medium-r-normal--0-0-0-0-p-10-iso8859-1"), 0);
  EXPECT_EQ(kvtScalableFontName(sized), 0);
  EXPECT_STREQ(kvtXLFDencodingName(sized), "iso8859-1");
  EXPECT_EQ(kvtXLFDencodingName("fixed"), nullptr);
  EXPECT_EQ(pixelHeight(sized), 12);
  // Point sizes inside a name are in tenths, so 120 stands for 12 points, and samePointsize
  // compares on that basis.
  EXPECT_EQ(kvtDecipointSize(sized), 120);
  EXPECT_EQ(kvtDecipointSize(""), 0);
  EXPECT_EQ(samePointsize(12, sized), 1);
  EXPECT_EQ(wildCardsPresent("-*-times-*"), 1);
  EXPECT_EQ(wildCardsPresent(sized), 0);

  char out[kXlfdBufferSize];
  // Only the point size and the two resolutions are filled in: 12 points become 120 and 75 goes in
  // twice. Pixel size and average width stay 0, leaving the scaling to the font server.
  kvtFormScalableName(scalable, 12, 75, nullptr, out);
  EXPECT_STREQ(out, "-adobe-times-medium-r-normal--0-120-75-75-p-0-iso8859-1");
  // With a matrix, the point size field holds the four elements multiplied by the size, so -0.5 at
  // 10 points is 5 with a minus sign. The sign is written as ~ because a hyphen would start a new
  // field.
  const double m[4] = {1, 0, -0.5, 1};
  kvtFormScalableName(scalable, 10, 75, m, out);
  EXPECT_STREQ(out, "-adobe-times-medium-r-normal--0-[10.0000 0.0000 ~5.0000 10.0000]-75-75-p-0-iso8859-1");
  // A name too long for the buffer is cut at 256 characters.
  std::string huge = "-" + std::string(400, 'x') + "-b-c-d-e--0-0-0-0-p-0-iso8859-1";
  // Filling the buffer with Z means that a length of 256 can only come from a terminator written
  // by the call, not from a zero byte that was already there.
  std::memset(out, 'Z', sizeof out);
  kvtFormScalableName(huge.c_str(), 12, 75, nullptr, out);
  EXPECT_EQ(std::strlen(out), 256u);
}

// The suite's font layer, started as the embedding program starts it.
class SuiteFonts : public ::testing::Test {
 protected:
  // The directory and HOME have to be set before kvtInitFonts, since the font maps are located
  // through them. A HOME that does not exist keeps the font map of whoever runs the tests from
  // adding or replacing records.
  void SetUp() override {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/nonexistent-home", 1);
    // The flag starts at -1 so that the 0 expected below must have been written by the call.
    int flag = -1;
    ASSERT_EQ(kvtInitFonts(&flag), 1);
    EXPECT_EQ(flag, 0);
  }
  // Dropping the cache makes the next test load its maps again, so records, limits and counters
  // from one test do not reach another.
  void TearDown() override {
    FreeFontCache();
    RuveCorvexDir = nullptr;
    setenv("HOME", home_.c_str(), 1);
  }
  std::string home_;
};

TEST_F(SuiteFonts, FamiliesOfTheBaseSet) {
  int n = 0;
  // The array and each string in it belong to the caller and are freed separately, so the names
  // are copied into strings first. The comparison also fixes the order, which is alphabetical.
  char** names = kvListFontFamilies(nullptr, 0, &n);
  std::vector<std::string> got(names, names + n);
  for (int i = 0; i < n; i++) std::free(names[i]);
  std::free(names);
  EXPECT_EQ(got, (std::vector<std::string>{"Avant Garde", "Bookman", "Courier", "Helvetica", "Helvetica Narrow",
                                           "New Century Schoolbook", "Palatino", "Symbol", "Times",
                                           "Zapf Chancery", "Zapf Dingbats"}));
  KvFont* f = nullptr;
  ASSERT_EQ(getPFontStruct("Times", 1, 1, &f), 1);
  XCharStruct* a = getCharStruct('A', f->xfont);
  EXPECT_GT(a->width, 600);
  // An accented letter is as wide as its base letter in this face, so equal widths show that code
  // 0xE9 was matched to eacute through the encoding.
  EXPECT_EQ(getCharStruct(0xE9, f->xfont)->width, getCharStruct('e', f->xfont)->width);  // eacute, Latin-1
  EXPECT_EQ(std::string(kvGetEncodingName("Times")), "iso8859-1");
  // Symbol and Zapf Dingbats have character sets of their own, so no ISO name applies to them.
  EXPECT_EQ(std::string(kvGetEncodingName("Symbol")), "unspecified");
  EXPECT_EQ(std::string(kvGetEncodingName("Zapf Dingbats")), "unspecified");
}

TEST_F(SuiteFonts, EveryFamilyAndStyleHasPrinterMetrics) {
  int n = 0;
  char** families = kvListFontFamilies(nullptr, 0, &n);
  ASSERT_GT(n, 0);
  for (int k = 0; k < n; k++) {
    const char* family = families[k];
    for (int style = 0; style < 4; style++) {
      // Bit 0 of the style is bold and bit 1 is italic, so 0 to 3 run through plain, bold, italic
      // and bold italic.
      const int bold = style & 1, italic = style >> 1;
      std::string what = std::string(family) + " bold " + std::to_string(bold) + " italic " + std::to_string(italic);
      char* name = nullptr;
      FontRecord* record = nullptr;
      // This follows the path from a family to its metrics: family and style give a record name,
      // the name gives the record, and the record lists its metrics files. These calls return null
      // for success, while the get functions below return 1.
      ASSERT_EQ(kvGetFontRecordName(family, bold, italic, &name), nullptr) << what;
      ASSERT_EQ(kvGetFontRecord(name, &record), nullptr) << what;
      std::free(name);
      // Guards the use of metricsFiles[0] below.
      ASSERT_GT(record->metricsFileCount, 0) << what;
      TargetMetrics* tm = nullptr;
      int size = 0;
      // Called directly, getAfmMetrics makes metrics that the caller has to free. The record, font
      // and sized metrics come from look-ups and are not freed here.
      EXPECT_EQ(getAfmMetrics(record->metricsFiles[0], &tm, &size, record->encodingFile), 1) << what;
      void* p = tm;
      freeTargetMetrics(&p);
      KvFont* font = nullptr;
      EXPECT_EQ(getPFontStruct(family, bold, italic, &font), 1) << what;
      TargetFontMetrics* sized = nullptr;
      // The size is in ten-thousandths of a point, so 120000 is 12 points.
      EXPECT_EQ(kvGetTargetFontMetrics300(family, bold, italic, 120000, &sized), 1) << what;
    }
  }
  for (int k = 0; k < n; k++) std::free(families[k]);
  std::free(families);
  // The dingbats take their codes from their own encoding: a1 is code 33.
  KvFont* dingbats = nullptr;
  ASSERT_EQ(getPFontStruct("Zapf Dingbats", 0, 0, &dingbats), 1);
  EXPECT_EQ(getCharStruct(33, dingbats->xfont)->width, 974);
}

// When no screen font has the requested size, another one is used and exact becomes 0: 13 points
// takes the 12 point font, 30 the 24 point one, and 6 goes up to 8.
TEST_F(SuiteFonts, ScreenNamesChosenByPointSize) {
  int exact = -1, scalable = -1;
  struct Case {
    int points;
    const char* size;
    int exact;
  } cases[] = {{13, "-120-", 0}, {8, "-80-", 1}, {12, "-120-", 1}, {30, "-240-", 0}, {6, "-80-", 0}};
  for (const Case& c : cases) {
    char* name = kvGetXLFD("Times", 0, 0, c.points, &exact, &scalable);
    ASSERT_TRUE(name);
    // The search text is the point size in tenths with its hyphens, so it matches a whole field of
    // the name and not part of a longer number.
    EXPECT_NE(std::strstr(name, c.size), nullptr) << c.points << " " << name;
    EXPECT_EQ(exact, c.exact) << c.points;
    EXPECT_EQ(scalable, 0);
    FontRecord* base = nullptr;
    // The second route to a screen font has to choose the same size as the first. Its name is
    // released with kvtFreeXLFD, whereas the one from kvGetXLFD is not released by the caller.
    char* chosen = getKvFontStructXLFD("Times", c.points, 0, 0, &scalable, &base);
    ASSERT_TRUE(chosen);
    EXPECT_NE(std::strstr(chosen, c.size), nullptr) << c.points << " " << chosen;
    kvtFreeXLFD(chosen);
  }
  // Palatino is shown with the Times screen fonts.
  char* name = kvGetXLFD("Palatino", 1, 0, 12, &exact, &scalable);
  EXPECT_STREQ(name, "-adobe-times-bold-r-normal--12-120-75-75-p-67-iso8859-1");
}

// Faces other programs' documents name are aliases of the family with their metrics,
// and a face the map does not know falls back to a family of its kind (sans serif,
// fixed pitch) or else the default family; either way the run keeps its weight and
// slant, on the printer and on the screen.
TEST_F(SuiteFonts, ForeignAndUnknownFacesKeepTheirStyle) {
  struct Case {
    const char* family;
    int bold, italic;
    const char* postScript;
    const char* screenFamily;
  } cases[] = {
      {"Times New Roman", 0, 0, "Times-Roman", "times-medium-r"},
      {"Times New Roman", 1, 1, "Times-BoldItalic", "times-bold-i"},
      {"Arial", 1, 0, "Helvetica-Bold", "helvetica-bold-r"},
      {"Arial Narrow", 0, 1, "Helvetica-Narrow-Oblique", "helvetica-medium-o"},
      {"Courier New", 0, 1, "Courier-Oblique", "courier-medium-o"},
      {"Liberation Sans", 0, 0, "Helvetica", "helvetica-medium-r"},
      {"Zyxwv", 0, 0, "Times-Roman", "times-medium-r"},
      {"Zyxwv", 1, 0, "Times-Bold", "times-bold-r"},
      {"Zyxwv", 0, 1, "Times-Italic", "times-medium-i"},
      {"Zyxwv", 1, 1, "Times-BoldItalic", "times-bold-i"},
      // An unknown face whose name gives its kind takes a face of that kind.
      {"DejaVu Sans", 0, 0, "Helvetica", "helvetica-medium-r"},
      {"Zyxwv Sans Serif", 1, 1, "Helvetica-BoldOblique", "helvetica-bold-o"},
      {"Zyxwv Mono", 1, 0, "Courier-Bold", "courier-bold-r"},
  };
  // Each face is resolved twice, through its record for the printer and through kvGetXLFD for the
  // screen, and both have to land on the same family and style. "Zyxwv Mono" in bold, for example,
  // prints as Courier-Bold and is shown with courier-bold-r.
  for (const Case& c : cases) {
    const std::string what = std::string(c.family) + " " + std::to_string(c.bold) + std::to_string(c.italic);
    char* name = nullptr;
    ASSERT_EQ(kvGetFontRecordName(c.family, c.bold, c.italic, &name), nullptr) << what;
    FontRecord* record = nullptr;
    ASSERT_EQ(kvGetFontRecord(name, &record), nullptr) << what;
    std::free(name);
    EXPECT_STREQ(kvPostScriptFontName(record), c.postScript) << what;
    // Weight and slant are only compared as zero or not zero, because the record may hold any
    // nonzero value for bold or italic.
    EXPECT_EQ(record->weight != 0, c.bold != 0) << what;
    EXPECT_EQ(record->slant != 0, c.italic != 0) << what;
    ASSERT_GT(record->metricsFileCount, 0) << what;
    int exact = 0, scalable = 0;
    const char* screen = kvGetXLFD(c.family, c.bold, c.italic, 12, &exact, &scalable);
    ASSERT_TRUE(screen) << what;
    EXPECT_NE(std::strstr(screen, c.screenFamily), nullptr) << what << ": " << screen;
  }
  // The default record itself names no PostScript face; it prints as Times-Roman.
  FontRecord* fallback = nullptr;
  // An unknown record name is not an error: the look-up succeeds and hands out the default record,
  // so callers have to check the name if they need to know.
  ASSERT_EQ(kvGetFontRecord("No Such Record", &fallback), nullptr);
  EXPECT_STREQ(fallback->name, "kvDefaultFontRecord");
  EXPECT_STREQ(kvPostScriptFontName(fallback), "Times-Roman");
  EXPECT_STREQ(kvPostScriptFontName(nullptr), "Times-Roman");
}

TEST_F(SuiteFonts, WithoutADisplayScreenFontsFallBack) {
  // The rest relies on there being no X connection; with one, the first name could load a real
  // font.
  ASSERT_EQ(Dpy, nullptr);
  ScreenMetrics *a = nullptr, *b = nullptr;
  EXPECT_EQ(kvGetScreenMetrics("-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1", nullptr, &a), nullptr);
  EXPECT_EQ(kvGetScreenMetrics("no-such-font", nullptr, &b), nullptr);
  // Both names end up with the same shared metrics object, at 75 dpi with the dialog font, whether
  // or not the name is well formed.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->resolution, 75);
  EXPECT_EQ(a->font, KvDlgMainFont);
}

TEST_F(SuiteFonts, CellsAndMetricsNames) {
  TargetMetrics* tm = nullptr;
  // BBox is not a file name but a request for made-up metrics in which the characters share one
  // box. Without numbers it is 1000 wide and 1000 high with nothing below the baseline.
  ASSERT_EQ(kvGetTargetMetrics("BBox", nullptr, &tm), nullptr);
  XFontStruct* x = tm->font->xfont;
  EXPECT_EQ(x->min_bounds.width, 1000);
  EXPECT_EQ(tm->font->ascent, 1000);
  EXPECT_EQ(tm->font->descent, 0);
  EXPECT_EQ(tm->underlinePosition, -150);
  EXPECT_EQ(tm->underlineThickness, 50);
  EXPECT_EQ(tm->xHeight, 450);
  EXPECT_EQ(x->max_char_or_byte2, 225);
  // Numbers may be separated by commas, blanks or both. The third is the ascent, and the last
  // three are underline position, underline thickness and x-height.
  ASSERT_EQ(kvGetTargetMetrics("BBox ( 600 , 600 , 800 , 0 , 0  -100 40 400 ) ", nullptr, &tm), nullptr);
  EXPECT_EQ(tm->font->xfont->max_bounds.width, 600);
  EXPECT_EQ(tm->font->xfont->max_bounds.rbearing, 600);
  EXPECT_EQ(tm->font->ascent, 800);
  EXPECT_EQ((std::array{tm->underlinePosition, tm->underlineThickness, tm->xHeight}), (std::array{-100, 40, 400}));
  // Names with a wrong or missing suffix fail in the same way as a proper .afm name with no file
  // behind it. The result is set to null as well, so metrics from an earlier call are not mistaken
  // for the new ones.
  for (const char* bad : {"x.af", "abc", "tmr.pfb", "missing.afm"}) {
    char* err = kvGetTargetMetrics(bad, nullptr, &tm);
    EXPECT_EQ(std::string(err), std::string("Could not find target metrics file named: ") + bad + "\n");
    EXPECT_EQ(tm, nullptr);
    freeErrString(err);
  }
  KvFont* cell = nullptr;
  ASSERT_EQ(kvGetReferenceCellStruct("", &cell), nullptr);
  EXPECT_EQ((std::array<int, 3>{cell->xfont->max_bounds.width, cell->ascent, cell->descent}),
            (std::array<int, 3>{7, 13, 3}));
  // Two numbers replace the width and the ascent; the descent keeps its default of 3.
  ASSERT_EQ(kvGetReferenceCellStruct("10 20", &cell), nullptr);
  EXPECT_EQ((std::array<int, 3>{cell->xfont->max_bounds.width, cell->ascent, cell->descent}),
            (std::array<int, 3>{10, 20, 3}));
  // A letterform that cannot be made (here: no character to make it from) is no
  // error, just no letterform.
  void* lf = &cell;
  char* err = kvGetLetterformImage("key", nullptr, &lf);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(lf, nullptr);
  freeErrString(err);
}

TEST_F(SuiteFonts, PrinterMetricsAtASize) {
  TargetFontMetrics* t = nullptr;
  ASSERT_EQ(kvGetTargetFontMetrics300("Times", 0, 0, 120000, &t), 1);
  KvFont* printer = nullptr;
  ASSERT_EQ(getPFontStruct("Times", 0, 0, &printer), 1);
  // The unscaled width of 'A' is the reference for the sized metrics, which must equal mToPix of
  // it at 12 points and 300 dpi.
  int w = getCharStruct('A', printer->xfont)->width;
  EXPECT_EQ(targetCharStruct('A', t)->width, mToPix(w, 12, 300));
  EXPECT_EQ(targetCharStruct(0x141, t)->width, mToPix(w, 12, 300));  // one-byte: high byte ignored
  EXPECT_EQ(mToPix(500, 12, 300), 25);
  TargetFontMetrics* again = nullptr;
  ASSERT_EQ(kvGetTargetFontMetrics300("Times", 0, 0, 120000, &again), 1);
  // Asking again for the same family, style and size returns the same object, so its filled
  // character boxes are kept.
  EXPECT_EQ(again, t);

  // A box that scales to width 0 is scaled again on every look-up.
  static int fills = 0;
  auto counting = [](unsigned short code, TargetFontMetrics* m) {
    fills++;
    return initTargetCharMetrics(code, m);
  };
  TargetFontMetrics* tiny = nullptr;
  // At this size even a full 1000 unit width is 1 * 10/72 = 0.14 pixels, which rounds to 0.
  ASSERT_EQ(kvGetDpiTargetFontMetrics("Times", 0, 0, 10000, 10, &tiny), 1);  // 1 point at 10 dpi
  tiny->initCharMetrics = counting;
  // A width of 0 cannot be told from a box not yet filled, so each of the three look-ups calls
  // initCharMetrics again.
  for (int i = 0; i < 3; i++) EXPECT_EQ(targetCharStruct('A', tiny)->width, 0);
  EXPECT_EQ(fills, 3);
  targetCharStruct('A', t);
  EXPECT_EQ(fills, 3);  // filled boxes are read, not scaled again

  // Any eviction from the printer-metrics list makes the next request fetch afresh.
  setFontCacheLimit(kTargetMetricsList, 1);
  TargetMetrics* other = nullptr;
  freeErrString(kvGetTargetMetrics("hvr.afm", nullptr, &other));
  EXPECT_EQ(kickOutCounterValue(kTargetMetricsList), 1);
  ASSERT_EQ(kvGetTargetFontMetrics300("Times", 0, 0, 120000, &again), 1);
  // Sized metrics carry the counter value from when they were fetched. The earlier ones were
  // stamped before the eviction, so they no longer match and are replaced by metrics stamped 1.
  EXPECT_EQ(again->kickOutStamp, 1);
  EXPECT_EQ(targetCharStruct('A', again)->width, mToPix(w, 12, 300));
}

TEST_F(SuiteFonts, FamiliesAlikeInALongPrefixKeepTheirOwnMetricsAtASize) {
  // The two family names differ only in their 601st character, so a cache key cut to a fixed
  // length would give both the metrics fetched first.
  const std::string prefix(600, 'x');
  std::string path = ::testing::TempDir() + "long-families.dir";
  std::ofstream(path) << "FontRecord \"Long A\" Family \"" << prefix << "A\" MetricsFile tmr.afm EndFontRecord\n"
                      << "FontRecord \"Long B\" Family \"" << prefix << "B\" MetricsFile cor.afm EndFontRecord\n";
  // The map is read on top of the suite's own, so these records join those already loaded.
  ASSERT_EQ(kvReadFontMapDirFile(path.c_str(), nullptr, nullptr), nullptr);
  TargetFontMetrics *times = nullptr, *courier = nullptr;
  ASSERT_EQ(kvGetTargetFontMetrics300((prefix + "A").c_str(), 0, 0, 120000, &times), 1);
  ASSERT_EQ(kvGetTargetFontMetrics300((prefix + "B").c_str(), 0, 0, 120000, &courier), 1);
  EXPECT_NE(times, courier);
  // 600 thousandths at 12 points and 300 dpi make 30 pixels. A proportional face has a much
  // narrower i, so the two results cannot be confused.
  EXPECT_EQ(targetCharStruct('i', courier)->width, mToPix(600, 12, 300));  // a fixed-pitch face
  EXPECT_LT(targetCharStruct('i', times)->width, targetCharStruct('i', courier)->width);
  std::remove(path.c_str());
}

TEST_F(SuiteFonts, EncodingFiles) {
  std::string dir = ::testing::TempDir();
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned and read.
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir + name) << text;
    return dir + name;
  };
  std::string noScheme = write("noscheme.enc", "StartCharMetrics 1\nEndFont\n");
  // The character list starts without any scheme line before it, so this file has no encoding name
  // either.
  std::string early = write("early.enc", "StartCharMetrics 1\nC 65 ; N A ;\nEndCharMetrics\n");
  // Only the code and the name of each character matter here; the width and box fields are
  // skipped. The -1 entry marks a character without a code, yet it still widens the range of the
  // map below.
  std::string mine = write("mine.enc",
                           "EncodingScheme MyScheme\nStartCharMetrics 3\nC 65 ; WX 722 ; N A ; B 1 2 3 4 ;\n"
                           "C -1 ; N minus1 ;\nC 70 ; N F ;\nEndCharMetrics\n");
  std::string mine2 = write("mine2.enc", "EncodingScheme MyScheme2\nStartCharMetrics 1\nC 66 ; N A ;\nEndCharMetrics\n");
  EXPECT_EQ(kvGetEncodingNameFromFile(noScheme.c_str()), nullptr);
  EXPECT_EQ(kvGetEncodingNameFromFile(early.c_str()), nullptr);
  EXPECT_STREQ(kvGetEncodingNameFromFile(mine.c_str()), "MyScheme");
  int* code = nullptr;
  // Here the encoding is looked up by its scheme name alone, which works because the call above
  // has already read the file.
  ASSERT_EQ(kvGetCharacterCode("MyScheme", "A", &code), nullptr);
  EXPECT_EQ(*code, 65);
  // The error names the encoding, not the character that was asked for.
  char* err = kvGetCharacterCode("MyScheme", "nothing", &code);
  EXPECT_STREQ(err, "Could not find character code in encoding: MyScheme\n");
  freeErrString(err);
  // Text after the known scheme name does not matter, and a null name counts as font specific.
  EXPECT_EQ(getEncodingType("ISOLatin1EncodingPlus"), kISOLatin1List);
  EXPECT_EQ(getEncodingType(nullptr), kFontSpecificList);

  EncodingMap* map = nullptr;
  kvGetEncodingMap(mine.c_str(), mine.c_str(), &map);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->first, -1);
  EXPECT_EQ(map->last, 70);
  // The array starts at map->first, which is -1, so code c is found at index c + 1. Codes missing
  // from the source encoding, such as 66, hold -1.
  EXPECT_EQ(map->codes[65 + 1], 65);
  EXPECT_EQ(map->codes[66 + 1], -1);
  kvFreeEncodingMap(map);
  kvGetEncodingMap(mine.c_str(), mine2.c_str(), &map);
  ASSERT_TRUE(map);
  // Characters are matched by name: A is 65 in the first file and 66 in the second, so 65 maps to
  // 66. F is absent from the second file and maps to -1.
  EXPECT_EQ(map->codes[65 + 1], 66);
  EXPECT_EQ(map->codes[70 + 1], -1);
  kvFreeEncodingMap(map);
  // map still points to freed memory here, so the call has to overwrite it with null.
  kvGetEncodingMap(noScheme.c_str(), mine.c_str(), &map);
  EXPECT_EQ(map, nullptr);
  // From -2000000000 to 2000000000 is about 4 billion codes, more than an int can count, so the
  // range has to be refused before any array is sized from it.
  std::string wide = write("wide.enc", "EncodingScheme Wide\nStartCharMetrics 2\nC -2000000000 ; N a ;\n"
                                       "C 2000000000 ; N b ;\nEndCharMetrics\n");
  kvGetEncodingMap(wide.c_str(), mine.c_str(), &map);
  EXPECT_EQ(map, nullptr);  // a span no 16-bit code map covers
}

// Does not use the fixture, because it sets its own directories and starts the layer twice.
// Building a path needs only RuveCorvexDir, not a started layer.
TEST(StartUp, PathsAndTheHomeFontMap) {
  RuveCorvexDir = const_cast<char*>("/suite");
  char* p = kvFontmetricsPathname("tmr.afm");
  EXPECT_STREQ(p, "/suite/fontmetrics/tmr.afm");
  std::free(p);
  std::string home = ::testing::TempDir() + "fonthome";
  std::system(("mkdir -p '" + home + "'").c_str());
  std::ofstream(home + "/fontmap.dir") << "FontRecord homerec Family homefam\n";
  const char* old = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  int flag = -1;
  EXPECT_EQ(initFonts(&flag), 1);
  FontRecord* r = nullptr;
  // This record exists only in the fontmap.dir under HOME, so finding it proves that the user's
  // map is read at start.
  ASSERT_EQ(kvGetFontRecord("homerec", &r), nullptr);
  EXPECT_STREQ(r->name, "homerec");
  FILE* f = getFontmetricsFile((home + "/fontmap.dir").c_str());  // absolute: unchanged
  EXPECT_NE(f, nullptr);
  closeFile(f);
  // Without this the second start would still find the records of the first and could not show the
  // failure.
  FreeFontCache();
  RuveCorvexDir = const_cast<char*>("/no/suite");
  setenv("HOME", "/no/home", 1);
  // With neither a suite directory nor a home map, the start reports 0.
  EXPECT_EQ(initFonts(&flag), 0);
  EXPECT_EQ(isBaseFontSet("tmr.afm"), 1);  // the cache exists all the same
  FreeFontCache();
  setenv("HOME", saved.c_str(), 1);
  RuveCorvexDir = nullptr;
}

}  // namespace
