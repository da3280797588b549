// fromfr, the reader of MIF files before 5.00, run as a program: hand-written
// documents of versions 1.00, 3.00 and 4.00 through the driver into tocode's
// listing; the character catalog read again where a format is applied, the
// earlier font statements, BRect beside ShapeRect, page orientation, the
// version-dependent character codes and point sizes, its limits and refusals.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "mif_test_util.h"
#include "prog_util.h"

namespace {

struct Listing {
  int status;
  std::string text, err;
};

Listing listOld(const std::string& doc, const std::string& option = "") {
  KitChain c({"fromfr", "tocode"});
  writeFile(c.d.file("in.mif"), doc);
  std::vector<std::string> args = {"-p", c.mods, "-im", "fromfr", "-om", "tocode", "-o", "out.txt"};
  if (!option.empty()) args.insert(args.end(), {"-io", option});
  args.push_back("in.mif");
  KitRun r = runKit("convdriver", args, c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err};
}

// A body page whose text rectangle 1 is given by BRect, and a flow of paragraphs.
std::string oldPage(const std::string& version, const std::string& paras, const std::string& before = "",
                    const std::string& rect = "<BRect 1.0\" 1.0\" 6.5\" 9.0\">") {
  return "<MIFFile " + version + "> # written by hand\n" + before +
         "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n <TextRect <ID 1> " + rect +
         ">>\n<TextFlow <Para <ParaLine <TextRectID 1>>>\n" + paras + ">\n";
}

std::string line(const std::string& inner) { return "<Para <ParaLine " + inner + ">>\n"; }

// What the listing holds from the first occurrence of `from` on.
std::string after(const std::string& text, const std::string& from) {
  size_t at = text.find(from);
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST(Fromfr, StreamHeadHasItsProgramAndNoVersionRecord) {
  Listing l = listOld(oldPage("3.00", line("<String `x'>")));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.text.find("{IPROGNUM = #26"), std::string::npos) << l.text;
  EXPECT_EQ(l.text.find("MVERSION"), std::string::npos);
  // The page records carry the document's columns as well.
  EXPECT_TRUE(holdsInOrder(l.text, {"{RMARGIN  = 7500}", "{PCOLUMN  = #1}", "{PGUTTER  = 250}"})) << l.text;
}

// The two fixtures: the same text in 3.00 and 4.00, told apart by which
// rectangle counts.
TEST(Fromfr, EarlierFixtures) {
  for (const char* name : {"old3.mif", "old4.mif"}) {
    Listing l = listOld(readFile(std::string(KV_TEST_DATA) + "/" + name));
    ASSERT_EQ(l.status, 0) << name << l.err;
    bool three = std::string(name) == "old3.mif";
    EXPECT_TRUE(holdsInOrder(
        l.text, {// Catalog under its old name; Font in place of PgfFont, PgfTolerance.
                 "{FORMDEF  = \"Body\"}", "{FONTNAME = \"Times\"}", "{FONTSIZE = 1100}", "{HYPHMAX  = #3}",
                 // PgfColumnTop, and the heading's font read from the catalog.
                 "{FORMDEF  = \"Heading\"}", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1400}",
                 "{FONTATTR = #1}", "{UNDERSCR = #1}",
                 // The landscape page, its top margin from the rectangle that counts.
                 "{PAGEWIDE = 11000}", three ? "{TMARGIN  = 900}" : "{TMARGIN  = 500}", "{PAGBREAK = #0}",
                 "Earlier files",
                 "Plain,", "{FONTNAME = \"Helvetica\"}", "marked", "{SUPERSUB = #2}", "{UNDERSCR = #2}",
                 "raised", "{UNDERSCR = #0}", " then", "{TABLEFT  = 2000}", "tabbed", "{FRAMETYP = #1}",
                 "{GRPOINT  = X:250, Y:250}", three ? "{GROUPTYP = #0}" : "{GRPOINT  = X:500, Y:500}"}))
        << name;
  }
}

// A catalog format applied in the middle of a line: its properties are read
// again from the catalog there, and the statements after the FTag still count.
TEST(Fromfr, CatalogFormatReadAgainWhereApplied) {
  const std::string cat =
      "<FontCatalog\n"
      " <Font <FTag `Emphasis'> <FFamily `Helvetica'> <FAngle `Italic'> <FUnderline Yes>>\n"
      " <Font <FTag `Double'> <FDoubleUnderline Yes> <FSupScript Yes>>\n"
      ">\n";
  Listing l = listOld(oldPage(
      "3.00",
      line("<String `plain '> <Font <FTag `Emphasis'> <FSize 14>> <String `marked '>"
           " <Font <FTag `Double'>> <String `raised'> <Font <FTag `Nowhere'>> <String `back'>"),
      cat));
  ASSERT_EQ(l.status, 0) << l.err;
  const std::string body = after(l.text, "plain");
  EXPECT_TRUE(holdsInOrder(body, {"plain", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1400}", "{FONTATTR = #1}",
                                  "{SUPERSUB = #0}", "{UNDERSCR = #1}", "marked",
                                  // Double underline wins; the raised flag gives 2.
                                  "{FONTNAME = \"Helvetica\"}", "{SUPERSUB = #2}", "{UNDERSCR = #2}", "raised",
                                  // Not in the catalog: the previous font again.
                                  "{FONTNAME = \"Helvetica\"}", "{SUPERSUB = #0}", "back"}))
      << body;
  // No character format records: the catalog reaches the stream as fonts.
  EXPECT_EQ(l.text.find("CFMT"), std::string::npos);
}

// The same catalog format applied from different fonts: each use starts from
// the font in hand, also when that font comes back after another; a second
// entry of the same tag later in the catalog does not change what it gives.
TEST(Fromfr, CatalogFormatAppliedFromEachFont) {
  const std::string cat =
      "<FontCatalog <Font <FTag `Slant'> <FAngle `Italic'>> <Font <FTag `Bold'> <FWeight `Bold'>>"
      " <Font <FTag `Slant'> <FFamily `Symbol'>>>\n";
  Listing l = listOld(oldPage(
      "3.00",
      line("<Font <FFamily `Courier'> <FTag `Slant'>> <String `one'>"
           " <Font <FFamily `Helvetica'> <FAngle `Regular'> <FTag `Slant'>> <String `two'>"
           " <Font <FFamily `Courier'> <FAngle `Regular'> <FTag `Slant'>> <String `three'>"
           " <Font <FFamily `Courier'> <FAngle `Regular'> <FSize 14> <FTag `Slant'>> <String `four'>"
           " <Font <FFamily `Courier'> <FAngle `Regular'> <FTag `Bold'>> <String `five'>"),
      cat));
  ASSERT_EQ(l.status, 0) << l.err;
  const std::string body = after(l.text, "{PARSTART");
  EXPECT_TRUE(holdsInOrder(body, {"{FONTNAME = \"Courier\"}", "{FONTATTR = #1}", "one",
                                  "{FONTNAME = \"Helvetica\"}", "{FONTATTR = #1}", "two",
                                  "{FONTNAME = \"Courier\"}", "{FONTATTR = #1}", "three",
                                  "{FONTNAME = \"Courier\"}", "{FONTSIZE = 1400}", "{FONTATTR = #1}", "four",
                                  "{FONTNAME = \"Courier\"}", "{FONTATTR = #2}", "five"}))
      << body;
  EXPECT_EQ(l.text.find("Symbol"), std::string::npos);
}

// The stream fromfr writes for doc, after its status.
std::string oldStream(const std::string& doc) {
  ScratchDir d;
  writeFile(d.file("in.mif"), doc);
  KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  return std::to_string(r.status) + "\n" + readFile(d.file("out.vif"));
}

// A font change met again from a paragraph font that differs in one field, from
// a format's font, or going back after another format or after a format the
// catalog lacks, writes what that font gives: each field of the fonts in turn,
// the changes read at once and in a form read otherwise giving the same stream.
TEST(Fromfr, FontChangesMetAgainFollowEachFieldOfTheirFont) {
  // The paragraph fonts alike first: the stream the others differ from.
  const std::vector<std::string> fields = {"",
                                           "<FSize 14>",
                                           "<FUnderline Yes>",
                                           "<FDoubleUnderline Yes>",
                                           "<FStrike Yes>",
                                           "<FChangeBar Yes>",
                                           "<FSupScript Yes>",
                                           "<FSubScript Yes>",
                                           "<FFamily `Courier'>",
                                           "<FWeight `Bold'>",
                                           "<FAngle `Oblique'>",
                                           "<FFamily `Symbol'>"};
  auto stream = [](const std::string& field, bool otherwise) {
    auto f = [&](const std::string& name) { return fontChange(name, otherwise); };
    auto p = [&](const std::string& tag) {
      return "<Para <PgfTag `" + tag + "'> <ParaLine <String `a'> " + f("E") + " <String `b'> " + f("") +
             " <String `c'> " + f("K") + " <String `d'> " + f("E") + " <String `e'> " + f("") + " <String `g'> " +
             f("Nowhere") + " <String `h'> " + f("") + " <String `i'>>>\n";
    };
    const std::string font = "<FFamily `Times'> <FSize 11>";
    const std::string catalogs = "<Catalog <Pgf <PgfTag `A'> <Font " + font + ">>\n <Pgf <PgfTag `B'> <Font " +
                                 font + " " + field + ">>>\n" +
                                 "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `K'> <FSize 9>>>\n";
    return oldStream(oldPage("4.00", p("A") + p("B") + p("A") + p("B"), catalogs));
  };
  EXPECT_EQ(fieldsNotFollowed(fields, stream), std::vector<std::string>{});
}

// A font change met again after something else wrote the font between (a
// paragraph of another format or of its own font, a change of more fields, a
// format given more fields) writes what the font then gives: the same stream as
// those changes in a form read otherwise.
TEST(Fromfr, FontChangesMetAgainAfterOtherWritersOfTheFont) {
  const std::pair<const char*, std::string> kBetween[] = {
      {"ParagraphOfAnotherFormat", ">>\n<Para <PgfTag `B'> <ParaLine"},
      {"ParagraphsOwnFont", ">>\n<Para <PgfTag `A'> <Pgf <Font <FSize 14>>> <ParaLine"},
      {"ChangeOfMoreFields", "<Font <FSize 14>> <String `x'>"},
      {"CatalogFormatWithFields", "<Font <FTag `K'> <FFamily `Courier'>> <String `x'>"},
  };
  const std::string catalogs =
      "<Catalog <Pgf <PgfTag `A'> <Font <FFamily `Times'> <FSize 11>>>\n"
      " <Pgf <PgfTag `B'> <Font <FFamily `Helvetica'> <FSize 14>>>>\n"
      "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `K'> <FSize 9>>>\n";
  auto stream = [&](const std::string& between, bool otherwise) {
    auto f = [&](const std::string& name) { return fontChange(name, otherwise); };
    return oldStream(oldPage("4.00",
                             "<Para <PgfTag `A'> <ParaLine <String `a'> " + f("E") + " <String `b'> " + f("") +
                                 " <String `c'> " + between + " " + f("E") + " <String `d'> " + f("") +
                                 " <String `e'>>>\n",
                             catalogs));
  };
  for (const auto& [name, between] : kBetween) {
    const std::string once = stream(between, false);
    ASSERT_EQ(once.substr(0, 2), "0\n") << name;
    EXPECT_TRUE(stream(between, true) == once) << name;
  }
}

// Changes to a format and back in paragraph after paragraph of one format, its
// font reached again by other ways between (a paragraph of another format, one
// of its own font, one whose own font is the format's again): each change goes
// from and back to the font it has there, as the form read otherwise does.
TEST(Fromfr, FontChangesBackAndForthInParagraphsOfOneFormat) {
  const std::string kOwnFont[] = {"", "<Pgf <Font <FSize 14>>> ", "<Pgf <Font <FFamily `Times'> <FSize 11>>> "};
  auto stream = [](const std::string& own, bool otherwise) {
    auto f = [&](const std::string& name) { return fontChange(name, otherwise); };
    auto p = [&](const std::string& tag, const std::string& font) {
      return "<Para <PgfTag `" + tag + "'> " + font + "<ParaLine <String `a'> " + f("E") + " <String `b'> " +
             f("") + " <String `c'> " + f("E") + " <String `d'> " + f("") + " <String `e'>>>\n";
    };
    const std::string catalogs =
        "<Catalog <Pgf <PgfTag `A'> <Font <FFamily `Times'> <FSize 11>>>\n"
        " <Pgf <PgfTag `B'> <Font <FFamily `Helvetica'> <FSize 14>>>>\n"
        "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>>>\n";
    return oldStream(
        oldPage("4.00", p("A", "") + p("A", "") + p("B", "") + p("A", "") + p("A", own) + p("A", "") + p("A", ""),
                catalogs));
  };
  for (const std::string& own : kOwnFont) {
    const std::string once = stream(own, false);
    ASSERT_EQ(once.substr(0, 2), "0\n") << own;
    EXPECT_TRUE(stream(own, true) == once) << own;
  }
}

// Changes met again in other bytes (more blanks, a line end, a name of sixteen
// bytes, a rest longer than the block it is compared in), paragraph after
// paragraph, the last one a few bytes before the document's end: each as the
// changes written in a form read otherwise write it.
TEST(Fromfr, FontChangesMetAgainInOtherBytes) {
  auto stream = [](bool otherwise) {
    const std::string catalogs =
        "<Catalog <Pgf <PgfTag `A'> <Font <FFamily `Times'> <FSize 11>>>>\n"
        "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `Sixteen_bytes_ab'> <FFamily `Courier'>>>\n";
    return oldStream(oldPage("4.00", changesInOtherBytes(otherwise), catalogs));
  };
  const std::string once = stream(false);
  ASSERT_NE(once.find("Courier"), std::string::npos);
  EXPECT_EQ(stream(true), once);
}

// A format the catalog lacks sends the text back to its paragraph's font: met
// again from the same font in a paragraph of another font, it goes back to that
// paragraph's, as the form read otherwise does.
TEST(Fromfr, FormatTheCatalogLacksGoesBackToEachParagraphsFont) {
  auto stream = [](bool otherwise) {
    auto p = [&](const std::string& tag) {
      return "<Para <PgfTag `" + tag + "'> <ParaLine <String `a'> <Font <FFamily `Helvetica'>> <String `b'> " +
             fontChange("Nowhere", otherwise) + " <String `c'>>>\n";
    };
    const std::string catalogs =
        "<Catalog <Pgf <PgfTag `A'> <Font <FFamily `Times'> <FSize 11>>>\n"
        " <Pgf <PgfTag `B'> <Font <FFamily `Courier'> <FSize 11>>>>\n<FontCatalog <Font <FTag `E'> <FAngle `Italic'>>>\n";
    return oldStream(oldPage("4.00", p("A") + p("B"), catalogs));
  };
  EXPECT_EQ(stream(false), stream(true));
}

// Font changes wherever the buffer's end falls, every byte of them at its end in
// turn: a change read whole in the buffer and one read on after a refill give the
// same stream.
TEST(Fromfr, FontChangesCutAtTheBufferEndReadAsWhole) {
  const std::string changes =
      " <Font <FTag `Emphasis'>> <String `b'> <Font <FTag `'>> <String `c'> <Font <FTag `Emphasis'>> <String `d'>"
      " <Font <FTag `'>  > <String `e'> <Font <FTag `A_format_name_of_twenty'>\n> <String `f'>"
      " <Font <FTag `Emphasis'> <FWeight `Bold'>> <String `g'>>>\n";
  const PaddedStreams s = paddedStreams("<MIFFile 4.00>\n", "<BRect 1\" 1\" 6.5\" 9\">", changes, oldStream);
  for (const char* text : {"Courier", "g"}) EXPECT_NE(s.plain.find(text), std::string::npos) << text;
  EXPECT_EQ(s.differ, std::vector<size_t>{});
}

// A character format named inside a user variable's definition is read from
// the catalog there; the rest of the definition and the text go on after it.
TEST(Fromfr, VariableDefinitionAppliesCatalogFormat) {
  const std::string before =
      "<FontCatalog <Font <FTag `Emphasis'> <FFamily `Helvetica'> <FAngle `Italic'>>>\n"
      "<VariableFormats <VariableFormat <VariableName `Product'>"
      " <VariableDef `<Emphasis\\>Dedir<Default \\xa6 Font\\> kit'>>>\n";
  Listing l = listOld(oldPage("3.00", line("<String `See '> <Variable <VariableName `Product'>> <String ` now'>"),
                              before));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"See", "{FONTNAME = \"Helvetica\"}", "{FONTATTR = #1}", "Dedir kit now"}))
      << after(l.text, "{PARSTART");
}

TEST(Fromfr, SixtiethCatalogFontIsNeverApplied) {
  std::string cat = "<FontCatalog\n";
  for (int i = 1; i <= 60; ++i)
    cat += " <Font <FTag `F" + std::to_string(i) + "'> <FFamily `Family" + std::to_string(i) + "'>>\n";
  cat += ">\n";
  Listing l = listOld(oldPage("3.00", line("<Font <FTag `F59'>> <String `a'> <Font <FTag `F60'>> <String `b'>"), cat));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.text.find("Family59"), std::string::npos);
  EXPECT_EQ(l.text.find("Family60"), std::string::npos);
  // Not found: the font before the last format comes back.
  EXPECT_TRUE(holdsInOrder(l.text, {"{FONTNAME = \"Family59\"}", "a", "{FONTNAME = \"Times\"}", "b"})) << l.text;
}

TEST(Fromfr, NamesKeepSeventyEightCharacters) {
  const std::string tag(100, 'T');
  Listing l = listOld(oldPage("3.00", line("<String `x'>"), "<PgfCatalog <Pgf <PgfTag `" + tag + "'>>>\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  std::string text = l.text;  // tocode folds long lines
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  EXPECT_NE(text.find("{FORMDEF  = \"" + std::string(78, 'T') + "\"}"), std::string::npos) << l.text;
}

// BRect and ShapeRect: before 4.00 BRect alone counts; from 4.00 the first of a
// text rectangle's two counts, and an object takes ShapeRect only when rotated.
TEST(Fromfr, BoundingRectangleByVersion) {
  struct Case {
    const char* version;
    const char* rect;
    const char* left;
  };
  const Case scans[] = {
      {"3.00", "<ShapeRect 2.0\" 1.0\" 4.5\" 9.0\"> <BRect 1.0\" 1.0\" 4.5\" 9.0\">", "{LMARGIN  = 1000}"},
      {"4.00", "<ShapeRect 2.0\" 1.0\" 4.5\" 9.0\"> <BRect 1.0\" 1.0\" 4.5\" 9.0\">", "{LMARGIN  = 2000}"},
      {"4.00", "<BRect 1.0\" 1.0\" 4.5\" 9.0\"> <ShapeRect 2.0\" 1.0\" 4.5\" 9.0\">", "{LMARGIN  = 1000}"},
  };
  for (const Case& c : scans) {
    Listing l = listOld(oldPage(c.version, line("<String `x'>"), "", c.rect));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.text.find(c.left), std::string::npos) << c.version << " " << c.rect;
  }
  struct ObjectCase {
    const char* version;
    int angle;
    const char* corner;
  };
  const ObjectCase objects[] = {
      {"3.00", 0, "{GRPOINT  = X:250, Y:250}"},
      {"3.00", 90, "{GRPOINT  = X:250, Y:250}"},
      {"4.00", 0, "{GRPOINT  = X:250, Y:250}"},
      {"4.00", 90, "{GRPOINT  = X:500, Y:500}"},
  };
  for (const ObjectCase& c : objects) {
    std::string frames = "<AFrames <Frame <ID 7> <BRect 0\" 0\" 3.0\" 2.0\"> <FrameType Below>\n <Rectangle <Angle " +
                         std::to_string(c.angle) +
                         "> <ShapeRect 0.5\" 0.5\" 1.0\" 1.0\"> <BRect 0.25\" 0.25\" 2.0\" 1.5\">>>>\n";
    Listing l = listOld(oldPage(c.version, line("<String `x'> <AFrame 7>"), frames));
    ASSERT_EQ(l.status, 0) << l.err;
    std::string rect = after(after(l.text, "{GRPOINT  = X:25, Y:25}"), "{GRPOINT  = X:25, Y:25}");
    EXPECT_NE(rect.find(c.corner), std::string::npos) << c.version << " angle " << c.angle << "\n" << l.text;
  }
}

// A landscape page asks more of its main text rectangle: a 4.5-inch one no
// longer gives the page its side margins.
TEST(Fromfr, PageOrientation) {
  const char* rect = "<BRect 2.0\" 1.0\" 4.5\" 9.0\">";
  for (const char* o : {"Portrait", "Landscape"}) {
    std::string doc = oldPage("3.00", line("<String `x'>"), "", rect);
    doc.replace(doc.find("<PageSize"), 0, std::string("<PageOrientation ") + o + "> ");
    Listing l = listOld(doc);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.text.find(std::string(o) == "Portrait" ? "{LMARGIN  = 2000}" : "{LMARGIN  = 1000}"),
              std::string::npos)
        << o;
  }
}

// Character codes moved at 2.00; a bare point size closed at once counts as
// points before it whatever the units say.
TEST(Fromfr, VersionDependentCodesAndPoints) {
  struct Case {
    const char* version;
    const char* escape;
    const char* gives;  // between the a and the b
  };
  const Case cases[] = {
      {"1.00", "\\x09 ", "{TABLEFT  = 2000}"}, {"3.00", "\\x08 ", "{TABLEFT  = 2000}"},
      {"1.00", "\\x0d ", "{LF$$$$$$}"},        {"3.00", "\\x09 ", "{LF$$$$$$}"},
      {"1.00", "\\x04 ", "{en$$$$$$}"},        {"3.00", "\\x04 ", "{S-$$$$$$}"},
      {"1.00", "\\x08 ", ""},                  {"3.00", "\\x0d ", ""},
  };
  const std::string tabs = "<PgfCatalog <Pgf <PgfTag `Body'> <TabStop <TSX 2.0\"> <TSType Left>>>>\n";
  for (const Case& c : cases) {
    Listing l = listOld(
        oldPage(c.version, "<Para <PgfTag `Body'> <ParaLine <String `a" + std::string(c.escape) + "b'>>>\n", tabs));
    ASSERT_EQ(l.status, 0) << l.err;
    std::string text = after(l.text, "{PARSTART");
    size_t a = text.find("\na"), b = text.find("b", a);
    ASSERT_NE(b, std::string::npos) << text;
    std::string between = text.substr(a + 2, b - a - 2);
    if (*c.gives)
      EXPECT_NE(between.find(c.gives), std::string::npos) << c.version << " " << c.escape << ": " << between;
    else
      EXPECT_EQ(between.find('{'), std::string::npos) << c.version << " " << c.escape << ": " << between;
  }
  // Leading 2 with the units in inches: 2 points in 1.00, 2 inches after.
  for (const char* v : {"1.00", "3.00"}) {
    Listing l = listOld(oldPage(v, line("<String `x'>"), "<PgfCatalog <Pgf <PgfTag `Body'> <PgfLeading 2>>>\n"));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(after(l.text, "\"Body\"").find(std::string(v) == "1.00" ? "{NORMLSPC = 280}" : "{NORMLSPC = 3120}"),
              std::string::npos)
        << v;
  }
}

// A busier page of the earlier files is text only when frames and tables
// fill its rectangles: ten objects beside a 3-inch rectangle of plain text
// leave a text page, twenty make it a drawing.
TEST(Fromfr, BusyPagesAreDrawings) {
  for (int objects : {10, 20}) {
    std::string page = "<MIFFile 3.00>\n<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n"
                       " <TextRect <ID 1> <BRect 1.0\" 1.0\" 6.5\" 3.0\">>\n";
    for (int i = 0; i < objects; ++i)
      page += " <Rectangle <BRect " + std::to_string(i % 7 + 1) + ".0\" 5.0\" 0.5\" 0.5\">>\n";
    page += ">\n<TextFlow <Para <ParaLine <TextRectID 1> <String `x'>>>>\n";
    Listing l = listOld(page);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(countOf(l.text, "{GROBJECT = #1}"), objects == 10 ? 0u : 20u) << objects;
  }
}

// Tabs: the stop's records also in a centred paragraph, a blank past the last
// stop; zero indents as one-byte records.
TEST(Fromfr, TabsAndIndentsOfTheEarlierWriter) {
  const std::string cat =
      "<PgfCatalog <Pgf <PgfTag `Mid'> <PgfAlignment Center> <TabStop <TSX 2.0\"> <TSType Left>>>>\n";
  Listing l = listOld(oldPage("3.00", "<Para <PgfTag `Mid'> <ParaLine <String `a\\x08 b\\x08 c'>>>\n", cat));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{FORMDEF  = \"Mid\"}", "{ALIGNTYP = #2}", "{HANGIND  = #0}", "{PARAIND  = #0}",
                                    "{FORMCALL = \"Mid\"}", "{PARSTART = #0}", "a", "{TABLEFT  = 2000}", "b c"}))
      << after(l.text, "{FORMDEF  = \"Mid\"}");
}

TEST(Fromfr, HeaderAndFooterFormatsAfterVersionTwo) {
  for (const char* v : {"2.00", "3.00"}) {
    Listing l = listOld(oldPage(v, line("<String `x'>")));
    ASSERT_EQ(l.status, 0) << l.err;
    bool later = std::string(v) == "3.00";
    EXPECT_EQ(l.text.find("{FORMDEF  = \"Header\"}") != std::string::npos, later) << v;
    EXPECT_EQ(l.text.find("{FORMDEF  = \"Footer\"}") != std::string::npos, later) << v;
  }
}

// Eighteen autonumber series are kept; a nineteenth is an overflow.
TEST(Fromfr, EighteenAutonumberSeries) {
  for (int n : {18, 19}) {
    std::string cat = "<PgfCatalog\n";
    for (int i = 0; i < n; ++i)
      cat += std::string(" <Pgf <PgfTag `P") + char('A' + i) + "'> <PgfAutoNum Yes> <PgfNumFormat `" +
             char('A' + i) + ":<n+\\>'>>\n";
    cat += ">\n";
    Listing l = listOld(oldPage("3.00", line("<String `x'>"), cat));
    EXPECT_EQ(l.status, n == 18 ? 0 : 9) << n << l.err;
  }
}

// A byte-encoded raster facet is expanded into a side file whose header says
// type 1, where the later reader writes 0.
TEST(Fromfr, ByteEncodedRasterFacet) {
  const std::string frames =
      "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\n"
      "  <ImportObject <BRect 0.5\" 0.5\" 1.0\" 1.0\">\n"
      "=FrameImage\n&%v\n&\\x\n&59A66A95000000020000000200000008000000000000000200000000\n&00000000\n&800307\n"
      "&\\x\n=EndInset\n  >>>\n";
  ScratchDir d;
  writeFile(d.file("in.mif"), oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
  KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string side = readFile(d.file("vdimage.1"));
  ASSERT_EQ(side.size(), 36u);
  EXPECT_EQ(side.substr(20, 4), std::string("\0\0\0\1", 4));  // type
  EXPECT_EQ(side.substr(16, 4), std::string("\0\0\0\4", 4));  // length: the four decoded bytes
  EXPECT_EQ(side.substr(32), std::string(4, '\7'));
}

// A raster that stops inside its 32-byte header, in a facet or in a referenced
// file, is left out and the run says so (status 24); the earlier files put no
// grey square in its place.
TEST(Fromfr, RastersCutInsideTheirHeaderAreNoted) {
  const std::string head = "59A66A95000000020000000100000008";  // 16 of the 32 bytes
  const struct {
    const char* name;
    std::string object, referenced, messages;
  } cases[] = {
      {"facet", "=FrameImage\n&%v\n&\\x\n&" + head + "\n&\\x\n=EndInset\n", "",
       "0\nAn imported raster picture ends inside its header: it was left out.\n"},
      {"reference", "<ImportObEditor `FrameImage'> <ImportObFileDI `<c\\>a.rf'>", "\x59\xA6\x6A\x95 short",
       "0\nA referenced raster file is too short for its header: it was left out.\n"},
  };
  for (const auto& c : cases) {
    const std::string frames = "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\n"
                               "  <ImportObject <BRect 0.5\" 0.5\" 1.0\" 1.0\">\n" + c.object + "\n  >>>\n";
    ScratchDir d;
    if (!c.referenced.empty()) writeFile(d.file("a.rf"), c.referenced);
    writeFile(d.file("in.mif"), oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
    KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
    EXPECT_EQ(r.status, 24) << c.name << r.out << r.err;
    EXPECT_EQ(readFile(d.file("vdErrMsg.333")), c.messages) << c.name;
    ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
    const std::string listing = readFile(d.file("out.txt"));
    EXPECT_EQ(listing.find("GRFILE"), std::string::npos) << c.name << listing;
    EXPECT_NE(listing.find("x"), std::string::npos);
  }
}

// EPSI data lines become lines ended by one line feed, whatever the MIF file's
// line ends; an escaped line end ends its data line.
TEST(Fromfr, EpsiFacetLines) {
  const std::string frames =
      "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\r\n"
      "  <ImportObject <BRect 0.5\" 0.5\" 1.0\" 1.0\">\r\n"
      "=EPSI\r\n&%v\r\n&%!PS-Adobe-3.0 EPSF-3.0\r\n&%%BoundingBox: 0 0 10 10\\n\r\n&showpage\r\n=EndInset\r\n  >>>\r\n";
  ScratchDir d;
  writeFile(d.file("in.mif"), oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
  KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readFile(d.file("vdepsi.1")), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n");
}

// The earlier files know raster and EPSI facets alone: a WMF facet after the
// EPSI one leaves no side file and no second picture.
TEST(Fromfr, OnlyRasterAndEpsiFacets) {
  const std::string frames =
      "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\n"
      "  <ImportObject <BRect 0.5\" 0.5\" 1.0\" 1.0\">\n"
      "=EPSI\n&%v\n&%!PS-Adobe-3.0 EPSF-3.0\n=WMF\n&%v\n&\\x\n&D7CDC69A\n&\\x\n=EndInset\n  >>>\n";
  ScratchDir d;
  writeFile(d.file("in.mif"), oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
  KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_EQ(countOf(listing, "GRFILE"), 1u) << listing;
  EXPECT_EQ(readFile(d.file("vdepsi.1")), "%!PS-Adobe-3.0 EPSF-3.0\n");
  for (const std::string& f : dirNames(d.path)) EXPECT_EQ(f.find(".wmf"), std::string::npos) << f;
}

// References of the earlier files: the kind from ImportObEditor, every kind
// copied (never linked) into "brvd_N" side files; an object with nothing to
// show writes nothing.
TEST(Fromfr, ReferencesAreCopied) {
  const std::string frames =
      "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\n"
      "  <ImportObject <ImportObEditor `TIFF'> <ImportObFileDI `<c\\>pic.tif'> <BRect 0.5\" 0.5\" 1.0\" 1.0\">>\n"
      "  <ImportObject <BRect 2.5\" 0.5\" 1.0\" 1.0\">>\n>>\n";
  ScratchDir d;
  writeFile(d.file("pic.tif"), std::string("II*\0fake", 8));
  writeFile(d.file("in.mif"), oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
  KitRun r = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"{FRAMPROP = #24}", "{GRFILE   = \"brvd_1.tif\"}", "{FRAMPROP = #1}"})) << listing;
  EXPECT_EQ(readFile(d.file("brvd_1.tif")), std::string("II*\0fake", 8));
  EXPECT_EQ(listing.find("LINKFILE"), std::string::npos);
  EXPECT_EQ(countOf(listing, "GRFILE"), 1u);  // no grey square for the empty object
}

// A turned picture's corners: from a BRect (3.00, the bounding rectangle) as
// they stand, from a ShapeRect taken for a turned object (4.00) turned.
TEST(Fromfr, TurnedPictureCorners) {
  struct Case {
    const char* version;
    std::vector<std::string> corners;
  } cases[] = {
      {"3.00", {"{GRPOINT  = X:500, Y:500}", "{GRPOINT  = X:1500, Y:500}", "{GRPOINT  = X:500, Y:2500}"}},
      {"4.00", {"{GRPOINT  = X:2499, Y:0}", "{GRPOINT  = X:2500, Y:1999}", "{GRPOINT  = X:1500, Y:1}"}},
  };
  for (const Case& c : cases) {
    const std::string frames =
        "<AFrames <Frame <ID 1> <BRect 0\" 0\" 6.0\" 3.0\"> <FrameType Below>\n"
        "  <ImportObject <Angle 90> <ShapeRect 1.0\" 0.5\" 2.0\" 1.0\"> <BRect 0.5\" 0.5\" 1.0\" 2.0\">\n"
        "=EPSI\n&%v\n&%!PS-Adobe-3.0 EPSF-3.0\n=EndInset\n  >>>\n";
    ScratchDir d;
    writeFile(d.file("in.mif"), oldPage(c.version, line("<String `x'> <AFrame 1>"), frames));
    ASSERT_EQ(runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
    std::string epsi = after(readFile(d.file("out.txt")), "{FRAMPROP = #9}");
    std::vector<std::string> want = {"{FRAMPROP = #9}"};
    want.insert(want.end(), c.corners.begin(), c.corners.end());
    want.push_back("{GRFILE   = \"vdepsi.1\"}");
    EXPECT_TRUE(holdsInOrder(epsi, want)) << c.version << epsi;
  }
}

// A rectangle across a cropped frame's edge is clipped to the crop box, which
// is 150 wider than the frame only for frames up to 5999 wide.
TEST(Fromfr, RectanglesClippedToTheCropBox) {
  struct Case {
    const char* frameWide;
    const char* right;  // the clipped rectangle's right edge
  } cases[] = {{"3.0", "{GRPOINT  = X:3150, Y:500}"}, {"7.0", "{GRPOINT  = X:7000, Y:500}"}};
  for (const Case& c : cases) {
    std::string frames = std::string("<AFrames <Frame <ID 1> <BRect 0\" 0\" ") + c.frameWide +
                         "\" 2.0\"> <FrameType Below> <Cropped Yes>\n"
                         "  <Rectangle <BRect 2.0\" 0.5\" 6.0\" 1.0\">>>>\n";
    Listing l = listOld(oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(holdsInOrder(l.text, {"{GRPOINT  = X:2000, Y:500}", c.right, "{GRPOINT  = X:2000, Y:1500}"}))
        << c.frameWide << l.text;
  }
}

std::string oldFixture(const char* name) { return readFile(std::string(KV_TEST_DATA) + "/" + name); }

// Master-page data on request: each visit names the page's type, the first
// writes its geometry with margins of 500 and no column records, and a page
// with objects is first a frame at (50, 50), 500 smaller than the page.
TEST(Fromfr, MasterPageData) {
  Listing l = listOld(oldFixture("old-masters.mif"), "2");
  ASSERT_EQ(l.status, 0) << l.err;
  std::string masters = after(l.text, "THE FOLLOWING PAGES CONTAIN MASTERPAGE DATA");
  EXPECT_TRUE(holdsInOrder(masters, {"{PROGSPEC = \"RightMasterPage\"}", "{PAGEHIGH = 11000}",
                                     "{PAGEWIDE = 8500}", "{TMARGIN  = 500}", "{BMARGIN  = 10500}",
                                     "{LMARGIN  = 500}", "{RMARGIN  = 8000}", "{PAGBREAK = #0}",
                                     "{FRAMETYP = \"Mstr_Page_Frame\"}", "{GRPOINT  = X:50, Y:50}",
                                     "{GRSIZE   = X:8000, Y:10500}", "{FRAMETYP = #0}",
                                     "{PROGSPEC = \"RightMasterPage\"}", "Master text"}))
      << masters;
  EXPECT_NE(masters.find("{RMARGIN  = 8000}\n{PAGBREAK = #0}"), std::string::npos) << masters;
}

// A text rectangle in a frame is a text object clipped to the cropped frame's
// box, with no column records; an object's colour comes from its separation
// number, and Inverted exchanges black and white.
TEST(Fromfr, TextRectanglesAndColoursInFrames) {
  Listing l = listOld(oldFixture("old-masters.mif"));
  ASSERT_EQ(l.status, 0) << l.err;
  std::string frame = after(l.text, "{CALLOUT  = #3}");
  // The crop box ends 150 past the frame: 3150 wide from 1000 is 2150.
  EXPECT_TRUE(holdsInOrder(frame, {"{CALLOUT  = #3}", "{GRPOINT  = X:1000, Y:500}", "{PAGEWIDE = 2150}",
                                   "{PCOLUMN  = #1}", "{TMARGIN  = 0}", "{BMARGIN  = 1000}", "{LMARGIN  = 0}",
                                   "{RMARGIN  = 2150}", "{PAGEHIGH = 1000}", "{CALLOUT  = #2}", "in frame",
                                   "{CALLOUT  = #0}"}))
      << l.text;
  EXPECT_EQ(frame.find("{COLDEF"), std::string::npos) << frame;
  EXPECT_EQ(frame.find("{PGUTTER"), std::string::npos) << frame;
  // Separation 2 is red (index 4); an inverted black pen is white.
  EXPECT_TRUE(holdsInOrder(frame, {"{COLOR    = LINE_ index = 004}", "{COLOR    = LINE_ Rff, Gff, Bff}"}))
      << frame;
  // No master-page data without the option.
  EXPECT_EQ(l.text.find("MASTERPAGE DATA"), std::string::npos);
}

// A header holding a graphic, in the earlier generation's frame: 1000 high, the
// page width less 1000, at (0, 0), objects at their page places; the objects
// outside the band are left out as in the later reader, and the text footer
// stays text.
TEST(Fromfr, HeaderWithAGraphicIsAFrame) {
  Listing l = listOld(oldFixture("old-hof-frame.mif"));
  ASSERT_EQ(l.status, 0) << l.err;
  std::string hdr = after(l.text, "{HOFCONT  = #1}");
  hdr = hdr.substr(0, hdr.find("{HOFCONT  = #0}"));
  EXPECT_TRUE(holdsInOrder(hdr, {"{PARSTART = #0}", "{FRAMETYP = \"HOF_Frame\"}", "{GRPOINT  = X:0, Y:0}",
                                 "{GRSIZE   = X:7500, Y:1000}", "{CALLOUT  = #3}", "{GRPOINT  = X:1000, Y:400}",
                                 "Header in a frame", "{CALLOUT  = #0}", "{GROBJECT = #1}",
                                 "{GRPOINT  = X:500, Y:200}", "{GROBJECT = #0}", "{GRPOINT  = X:6000, Y:600}",
                                 "Draft", "{FRAMETYP = #0}"}))
      << hdr;
  EXPECT_EQ(countOf(hdr, "{GROBJECT = #1}"), 1u) << hdr;
  EXPECT_EQ(countOf(hdr, "{CALLOUT  = #3}"), 1u) << hdr;
  EXPECT_TRUE(holdsInOrder(l.text, {"{HOFCONT  = #2}", "Plain footer", "{HOFCONT  = #0}", "Body text."}));
  EXPECT_EQ(after(l.text, "{HOFCONT  = #2}").find("HOF_Frame"), std::string::npos);
  // This generation's text footer starts without margins of its own.
  std::string ftr = after(l.text, "{HOFCONT  = #2}");
  ftr = ftr.substr(0, ftr.find("{HOFCONT  = #0}"));
  EXPECT_EQ(ftr.find("{LMARGIN"), std::string::npos) << ftr;
}

// The earlier generation's cells: left and top rules only (the first body row
// under the separator ruling itself), colours by separation number, no
// vertical straddles, CellColumns as STRADCOL alone, a cell with an anchored
// frame marked around it, and empty cells with content only in a straddle.
TEST(Fromfr, TableCellsOfTheEarlierGeneration) {
  Listing l = listOld(oldFixture("old-tables.mif"));
  ASSERT_EQ(l.status, 0) << l.err;
  std::string rows = after(l.text, "{TBLROW   = #1}");
  EXPECT_TRUE(holdsInOrder(rows, {"head1", "head2", "{TBLPROP  = #7}", "{TBLRULE  = \"Double\"}",
                                  "{RULETYPE = 2}", "{COLOR    = FILL_ index = 001}", "a", "{TBLCELL  = #0}",
                                  "{TBLPROP  = #13}", "{TBLCELL  = #1}", "{TBLRULE  = \"Thin\"}", "{RULETYPE = 3}",
                                  "{COLOR    = FILL_ index = 004}", "b", "{TBLCELL  = #0}", "{TBLPROP  = #0}",
                                  "{STRADCOL = 2}", "wide", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
                                  "{PARSTART = #0}", "{TBLCELL  = #0}", "c"}))
      << l.text;
  EXPECT_NE(after(rows, "\nc\n").find("{TBLCELL  = #1}\n{TBLCELL  = #0}"), std::string::npos) << rows;
  for (const char* absent : {"{RULETYPE = 4}", "{RULETYPE = 5}", "VERSTRAD", "HORSTRAD", "CELBREAK"})
    EXPECT_EQ(rows.find(absent), std::string::npos) << absent << rows;
}

// An empty TblTag leaves the table's format as it is: the own format's body
// shading (separation 3, green) stays.
TEST(Fromfr, EmptyTableTagKeepsTheFormat) {
  const std::string tbls =
      "<TblCatalog <TblFormat <TblTag `Plain'>>>\n<Tbls <Tbl <TblID 3> <TblNumColumns 1>"
      " <TblFormat <TblBodySeparation 3>> <TblTag `'>"
      " <TblBody <Row <Cell <CellContent <Para <ParaLine <String `cell'>>>>>>>>>\n";
  Listing l = listOld(oldPage("3.00", line("<String `x'> <ATbl 3>"), tbls));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{COLOR    = FILL_ index = 002}", "cell"})) << l.text;
  // A cell colour the map lacks takes its second entry (white), not its first.
  std::string named = tbls;
  named.replace(named.find("<CellContent"), 0, "<CellColor `Nope'> ");
  l = listOld(oldPage("3.00", line("<String `x'> <ATbl 3>"), named));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{COLOR    = FILL_ Rff, Gff, Bff}", "cell"})) << l.text;
  EXPECT_EQ(l.text.find("FILL_ R00, G00, B00}\n{TBLFILL  = #0}"), std::string::npos) << l.text;
}

// A row's RowHeight is its height; its bounds are read over.
TEST(Fromfr, RowHeights) {
  const std::string tbls =
      "<Tbls <Tbl <TblID 3> <TblNumColumns 1> <TblBody <Row <RowHeight 0.5\"> <RowMinHeight 0.2\">"
      " <RowMaxHeight 0.2\"> <Cell <CellContent <Para <ParaLine <String `cell'>>>>>>>>>\n";
  Listing l = listOld(oldPage("3.00", line("<String `x'> <ATbl 3>"), tbls));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{TBLHIGH  = 500}", "cell"})) << l.text;
  EXPECT_EQ(l.text.find("{TBLHIGH  = 200}"), std::string::npos);
}

// Rulings of the earlier files: a colour by separation number (1 is index 15)
// or by name from the colour catalog.
TEST(Fromfr, RulingColours) {
  const std::string before =
      "<RulingCatalog <Ruling <RulingTag `Sep'> <RulingPenWidth 2.0 pt> <RulingSeparation 1> <RulingPen 0>"
      " <RulingLines 1>>\n <Ruling <RulingTag `Named'> <RulingPenWidth 1.0 pt> <RulingColor `Red'> <RulingPen 0>"
      " <RulingLines 1>>>\n<Tbls <Tbl <TblID 3> <TblNumColumns 1> <TblBody <Row <Cell <CellLRuling `Sep'>"
      " <CellTRuling `Named'> <CellContent <Para <ParaLine <String `cell'>>>>>>>>>\n";
  Listing l = listOld(oldPage("3.00", line("<String `x'> <ATbl 3>"), before));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(after(l.text, "{TBLRULE  = \"Sep\"}"),
                           {"{TBLRULE  = \"Sep\"}", "{COLOR    = LINE_ index = 015}", "{PATTERN  = 17}"}))
      << l.text;
  EXPECT_TRUE(holdsInOrder(after(l.text, "{TBLRULE  = \"Named\"}"),
                           {"{TBLRULE  = \"Named\"}", "{COLOR    = LINE_ Raa, G00, B00}", "{PATTERN  = 17}"}))
      << l.text;
}

// A polyline with an Angle is turned about the middle of its points' box, by
// the truncated offsets of the earlier program's own degree constant.
TEST(Fromfr, TurnedPolylines) {
  struct Case {
    int angle;
    std::vector<std::string> points;
  } cases[] = {
      {0, {"{GRPOINT  = X:1000, Y:1000}", "{GRPOINT  = X:3000, Y:1000}", "{GRPOINT  = X:3000, Y:2000}"}},
      {90, {"{GRPOINT  = X:1501, Y:2500}", "{GRPOINT  = X:1500, Y:501}", "{GRPOINT  = X:2499, Y:500}"}},
  };
  for (const Case& c : cases) {
    std::string frames = "<AFrames <Frame <ID 1> <BRect 0\" 0\" 4.0\" 3.0\"> <FrameType Below>\n  <PolyLine <Angle " +
                         std::to_string(c.angle) +
                         "> <NumPoints 3> <Point 1.0\" 1.0\"> <Point 3.0\" 1.0\"> <Point 3.0\" 2.0\">>>>\n";
    Listing l = listOld(oldPage("3.00", line("<String `x'> <AFrame 1>"), frames));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(holdsInOrder(after(l.text, "{FRAMETYP"), c.points)) << c.angle << l.text;
  }
}

TEST(Fromfr, RefusesLaterAndOtherFiles) {
  struct Refusal {
    std::string bytes;
    int status;
    std::string message;
  };
  const Refusal refusals[] = {
      {"<MIFFile 5.00>\n<Page <PageType BodyPage>>\n", 24, "Use a higher MIF filter.\n\tThis is a MIF 5 document.\n"},
      {"<MIFFile 5.50>\n", 24, "Use a higher MIF filter.\n\tThis is a MIF 5 document.\n"},
      // A version past any number is told as the largest.
      {"<MIFFile 3000000000000000000>\n", 24, "Use a higher MIF filter.\n\tThis is a MIF 21474836 document.\n"},
      {"<Book 3.0>\n", 8, ""},
      {"plain text\n", 8, ""},
      {"", 8, ""},
  };
  for (const Refusal& r : refusals) {
    ScratchDir d;
    writeFile(d.file("in.mif"), r.bytes);
    KitRun run = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
    EXPECT_EQ(run.status, r.status) << r.bytes;
    if (r.message.empty()) {
      EXPECT_FALSE(std::filesystem::exists(d.file("vdErrMsg.333"))) << r.bytes;
      continue;
    }
    EXPECT_EQ(readFile(d.file("vdErrMsg.333")), "8\n" + r.message) << r.bytes;
  }
}

// The later reader's fixtures are not the earlier one's: every version refuses
// the other's files, and a MIF 4.00 copy of a 5.00 text converts alike.
TEST(Fromfr, SameTextAsTheLaterReader) {
  const std::string paras = line("<String `first paragraph'>") + line("<String `second one'>");
  Listing old = listOld(oldPage("4.00", paras));
  ASSERT_EQ(old.status, 0) << old.err;
  KitChain c({"fromfr5", "tocode"});
  std::string doc = oldPage("5.00", paras, "", "<ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">");
  writeFile(c.d.file("in.mif"), doc);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "out.txt", "in.mif"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string later = readFile(c.d.file("out.txt"));
  for (const char* s : {"first paragraph", "second one", "{LMARGIN  = 1000}", "{RMARGIN  = 7500}"}) {
    EXPECT_NE(old.text.find(s), std::string::npos) << s;
    EXPECT_NE(later.find(s), std::string::npos) << s;
  }
}

TEST(Fromfr, BadInputEndsInAnErrorCode) {
  const std::string doc = oldPage(
      "3.00", line("<String `a'> <Font <FTag `E'>> <String `b'>"),
      "<FontCatalog <Font <FTag `E'> <FFamily `Courier'>>>\n<AFrames <Frame <ID 1> <BRect 0 0 1 1>\n"
      " <Rectangle <BRect 0 0 1 1>>>>\n");
  for (const DamagedCopy& c : damagedCopies(doc, 7, 13, 9, 5, 77)) {
    ScratchDir d;
    writeFile(d.file("in.mif"), c.bytes);
    KitRun run = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
    EXPECT_LT(run.status, 128) << "cut at " << c.cut;
  }
  // Tables whose cells never end, and master pages cut short (read on request).
  for (const char* name : {"old-tables.mif", "old-masters.mif", "old-hof-frame.mif"}) {
    for (const DamagedCopy& c : damagedCopies(oldFixture(name), 7, 13, 9, 5, 77)) {
      ScratchDir d;
      writeFile(d.file("in.mif"), c.bytes);
      KitRun run = runKit("fromfr", {"in.mif", "out.vif", "0", "2"}, d.path);
      EXPECT_LT(run.status, 128) << name << " cut at " << c.cut;
    }
  }
  // A catalog format whose Font never ends leaves the reader at the end of the
  // input, not in a loop.
  ScratchDir d;
  writeFile(d.file("in.mif"), "<MIFFile 3.00>\n<FontCatalog <Font <FTag `E'> <FFamily `Courier'>\n"
                              "<TextFlow <Para <ParaLine <Font <FTag `E'>> <String `x'>>>>\n");
  KitRun run = runKit("fromfr", {"in.mif", "out.vif", "0"}, d.path);
  EXPECT_LT(run.status, 128);
}

}  // namespace
