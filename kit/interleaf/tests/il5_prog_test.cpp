// fromil5 run as a program: small Interleaf documents through the driver into
// the stream that tocode lists, the edge cases of the syntax, the refusals of
// other versions and saves, bad input, and chains into documents that libwpd and
// the suite's own reader read back.
#include <filesystem>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"

namespace {

struct Listing {
  int status;
  std::string text, err;
};

// The document through the driver into tocode's listing.
Listing listDoc(const std::string& doc) {
  KitChain c({"fromil5", "tocode"});
  writeFile(c.d.file("in.doc"), doc);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromil5", "-om", "tocode", "-o", "out.txt", "in.doc"},
                    c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err};
}

const std::string kHead = "<!OPS, Version = 8.0>\n";
const std::string kFonts =
    "<!Fonts, F3 = Helvetica 12 Bold Italic, F5 = Swiss Narrow 10, F7 = Symbols 10>\n";
const std::string kFrame = "<Frame, Name = \"f\", Placement = At Anchor, Width = 1 inches, Height = 1 inches>\n";

TEST(Fromil5, StreamHeadComesFirst) {
  Listing l = listDoc(kHead + "<!End Declarations>\nText\n");
  ASSERT_EQ(l.status, 0) << l.err;
  std::vector<std::string> got = textLines(l.text);
  std::vector<std::string> head = {
      "{IPROGNUM = #40: Interleaf 5.x}", "{DEFUNITS = #2}", "{FONTUNIT = #4}", "{LINEUNIT = #7}",
      "{PAGEUNIT = #2}", "{TABSUNIT = #2}", "{INDTUNIT = #2}", "{MVERSION = \"3.5.09.01.99\"}",
      "{FIRSTPG  = #1}", "{SUPPORT  = #2}", "{SUPPORT  = #6}", "{SUPPORT  = #3}", "{SUPPORT  = #7}",
      "{SUPPORT  = #8}", "{SUPPORT  = #0}", "{FONTSIZE = 1000}"};
  ASSERT_GE(got.size(), head.size() + 1);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 1 + long(head.size())), head);
  EXPECT_TRUE(holdsInOrder(l.text, {"{PARSTART = #0}", "Text", "{CR$$$$$$}"}));
}

// One case of the syntax: declarations, the text after them, and the lines the
// listing must hold in order (or must not hold).
struct Case {
  const char* name;
  std::string decls, text;
  std::vector<std::string> want;
  std::string absent = "";
};

class Syntax : public ::testing::TestWithParam<Case> {};

TEST_P(Syntax, ListingHoldsTheRecords) {
  const Case& c = GetParam();
  Listing l = listDoc(kHead + c.decls + "<!End Declarations>\n" + c.text);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, c.want));
  if (!c.absent.empty()) {
    EXPECT_EQ(l.text.find(c.absent), std::string::npos) << l.text;
  }
}

const Case kCases[] = {
    // <F5@Z7> is a font change (F and a digit), <FJ> a command: justify, then a space.
    {"FontChangeAgainstCommand", kFonts, "<\"paragraph\">a<F5@Z7>b<FJ>c\n",
     {"a", "{FONTNAME = \"HelveticaNarrow\"}", "{FONTSIZE = 1000}", "{BORDER   = #17}",
      "{COLOR    = TEXT_ R00, G00, B00}", "b", "{ALIGNTYP = #3}", " c"}},
    {"DeclaredFontIsWritten", kFonts, "<F3>x\n",
     {"{FONTNAME = \"Helvetica\"}", "{FONTATTR = #3}", "{FONTSIZE = 1200}", "x"}},
    // Of a number declared twice the first font counts; a second declaration adds
    // to the list; an undeclared number is the default font, a large one is found.
    {"FontNumbersAcrossDeclarations",
     "<!Fonts, F3 = Helvetica 12, F3 = Courier 10>\n<!Fonts, F9 = Palatino 14, F300 = Swiss 8>\n",
     "<F3>a<F9>b<F4>c<F300>d<F9>e\n",
     {"{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1200}", "a", "{FONTNAME = \"Palatino\"}", "{FONTSIZE = 1400}", "b",
      "{FONTNAME = \"Classic\"}", "{FONTSIZE = 1000}", "c", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 800}", "d",
      "{FONTNAME = \"Palatino\"}", "e"},
     "{FONTNAME = \"Courier\"}"},
    // Two hex digits, four when the first is 0; e9 has a name, 0101 is a thin space.
    // White space between the digits is skipped; an unknown code is a '?'.
    {"SpecialCharacters", "", "<#e9><#0101><#41><#4 1><#10>\n", {"{SPECIALC = \"eacute\"}", "{th$$$$$$}AA?"}},
    {"DoubledBracketIsALiteral", "", "a<<b\n", {"a<b"}},
    // Refused objects between others: the ',' after one is no depth, so the
    // ellipse stays after the polygon that holds an object of lower depth.
    {"RefusedObjectsKeepTheOrder", "",
     "<Frame, Name = \"s\", Width = 2 inches, Height = 2 inches, Diagram = V11,\n(g9,1,0,\n"
     " (p8,2,0,0,5,7,0,(g9,1,0,(v7,1,0,0,0.1,0.1,0.9,0.1,7,0,1,1))),\n"
     " (e9,3,0,0,0.5,0.5,1.0,0.5,0.5,0.8,7,0,1,7,0,1,1),\n (q1,4,0),\n (q1,5,0))>\n",
     {"{GROUPTYP = #2}", "{GROUPTYP = #1}", "{GROBJECT = #1}", "{GROBJECT = #0}", "{GROUPTYP = #0}",
      "{GROUPTYP = #0}", "{GROBJECT = #1}", "{GRCLOSED = #1}", "{GROBJECT = #0}", "{GROUPTYP = #0}",
      "{FRAMETYP = #0}"}},
    // 2.54 cm rounds to 1.00 inch; picas:points counts as picas.
    {"MeasuresAndUnits", "<!Page, Left Margin = 2.54 cm, Right Margin = 6 picas:points>\n", "x\n",
     {"{LMARGIN  = 1000}", "{RMARGIN  = 7500}"}},
    {"MarginStretchAndColumns",
     "<!Page, Width = 8.5 inches, Left Margin = 1 inches, Right Margin = 1 inches, Columns = 3, "
     "Gutter = 0.5 inches, Margin Stretch = 200>\n",
     "x\n",
     {"{VERTSTRC = 2048L}", "{COLDEF   = #1}", "{COLPOSIT = 0}", "{COLWIDTH = 1916}", "{COLDEF   = #2}",
      "{COLPOSIT = 2166}", "{COLDEF   = #3}", "{COLPOSIT = 4332}", "{COLDEF   = #0}", "{COLCONT  = #1}",
      "{PCOLUMN  = #3}", "{PGUTTER  = 500}", "x", "{COLCONT  = #0}"}},
    // Only the first page declaration of the declarations section counts.
    {"SecondPageDeclarationIgnored", "<!Page, Width = 9 inches>\n<!Page, Width = 7 inches>\n", "x\n",
     {"{PAGEWIDE = 9000}"}, "{PAGEWIDE = 7000}"},
    // A blank line ends the paragraph; a single line feed does not.
    {"BlankLineEndsTheParagraph", "", "one\ntwo\n\nthree\n",
     {"{PARSTART = #0}", "onetwo", "{CR$$$$$$}", "{PARSTART = #0}", "three", "{CR$$$$$$}"}},
    // An extra blank line before a component command: an empty paragraph first.
    {"ExtraBlankLineGivesEmptyParagraph", "", "<\"paragraph\">one\n\n\n\n<\"paragraph\">two\n",
     {"one", "{CR$$$$$$}", "{PARSTART = #0}", "{CR$$$$$$}", "{FORMCALL = \"paragraph\"}", "two"}},
    // A second OPS declaration: what follows is another document.
    {"SecondOpsStopsReading", "", "kept\n<!OPS, Version = 8.0>\nlost\n", {"kept", "{CR$$$$$$}"}, "lost"},
    // SR before a page-break marker: no break; the marker alone breaks the page.
    {"PageBreakMarkers", "", "a<SR><|,\"1\">b<|,\"2\">c\n", {"ab", "{PAGBREAK = #0}", "c"}},
    {"TabLeaders", "", "a<Tab->b<Tab.>c\n", {"{TABFILL  = #45}", "b", "{TABFILL  = #46}", "c"}},
    // A component whose name begins with a bar: the next HR ends the paragraph.
    {"PrefixComponentHardReturn", "", "<\"|pre\">a<HR>b\n", {"a", "{CR$$$$$$}", "{PARSTART = #0}", "b"}},
    {"HardReturnBreaksTheLine", "", "a<HR>b\n", {"a", "{LF$$$$$$}b"}},
    // A comment between two pairs of '-' hides commas and '>' from the property list.
    {"CommentInPropertyList", "<!Class, \"c\", Top Margin = 1 inches -- x, y > z --, Left Margin = 2 inches>\n",
     "<\"c\">x\n", {"{FORMDEF  = \"c\"}", "{LBLKIND  = 2000}", "{BEGBLSPC = 1440}"}},
    {"HyphenationCount", "<!Class, \"a\", Hyphenation = 5>\n<!Class, \"b\", Hyphenation = 3>\n", "",
     {"{FORMDEF  = \"a\"}", "{HYPHMODE = #2}", "{HYPHMAX  = #5}", "{FORMDEF  = \"b\"}", "{HYPHMODE = #3}",
      "{HYPHMAX  = #3}"}},
    // 14 points in the text: the line spacing stays, 14/72 inch is added (280
    // twentieths to 1.31 lines of 10 points).
    {"LineSpacingInTextIsExtra", "", "<\"paragraph\", Line Spacing = 14 points>x\n", {"{NORMLSPC = 542}", "x"}},
    {"LineSpacingInClassIsTheSpacing", "<!Class, \"c\", Line Spacing = 2 lines>\n", "<\"c\">x\n",
     {"{NORMLSPC = 400}", "x"}},
    {"TabRepetition", "<!Class, \"c\", Left Tab = 0/0.5*4 inches>\n", "",
     {"{TABLEFT  = 0}", "{TABLEFT  = 500}", "{TABLEFT  = 1000}", "{TABLEFT  = 1500}", "{TABLEFT  = 2000}",
      "{TABDEF   = #0}"},
     "{TABLEFT  = 2500}"},
    // On an 8.5-inch page 0.75*20 is cut to 11 stops and 9 is dropped.
    {"TabRepetitionCutAtPageWidth", "<!Class, \"c\", Left Tab = 0.75*20/9 inches>\n", "",
     {"{TABLEFT  = 750}", "{TABLEFT  = 8250}", "{TABDEF   = #0}"}, "{TABLEFT  = 9000}"},
    // A right tab beyond the page: one right tab at the text's right edge (5.7 in).
    {"RightTabBeyondPage", "<!Class, \"c\", Right Tab = 9 inches>\n", "", {"{TABRIGHT = 5700}"}},
    // A right tab before a field of ten characters in a 10-point font.
    {"RightTabFieldWidth", "<!Class, \"c\", Right Tab = 3 inches>\n", "<\"c\">\t0123456789\n",
     {"{TABWIDTH = 690}", "{TABFILL  = #32}", "{TABRIGHT = 3000}", "0123456789", "{TABRIGHT = 0}"}},
    // A right tab's field counts its characters, a special character and FBI as
    // one each and the font changes as none, up to a hard return, an index entry
    // or the next tab.
    {"RightTabFieldCounts", kFonts + "<!Class, \"c\", Right Tab = 3/5 inches>\n",
     "<\"c\">\tab<F5@U>cd<F0><FBI>e<#e9>f<HR>g\n\n<\"c\">\th<F5>i<Index, \"x\">jk<Tab>l<F0>mn\tz\n",
     {"{TABWIDTH = 552}", "{TABRIGHT = 3000}", "ab", "f", "{TABRIGHT = 0}", "{TABWIDTH = 138}", "h",
      "{TABRIGHT = 0}", "{TABWIDTH = 276}", "{TABRIGHT = 5000}", "l"}},
    // The text after a tab command that opens a field is read as text.
    {"TextAfterTabCommand", "<!Class, \"c\", Right Tab = 3 inches>\n", "<\"c\">a<Tab>x, y>z\n",
     {"{TABRIGHT = 3000}", "x, y>z", "{TABRIGHT = 0}"}},
    // @~B@U: the negation stays on for the second letter, so underline goes off.
    {"NegationStaysOn", kFonts, "<F3@U>x<F3@~B@U>y\n", {"{UNDERSCR = #1}", "x", "{UNDERSCR = #0}", "y"}},
    // Classes taking turns each bring their own tabs, and a font change after
    // one with other attributes turns those off again.
    {"ClassesTakingTurns", kFonts + "<!Class, \"a\", Left Tab = 1 inches>\n<!Class, \"b\", Left Tab = 2 inches>\n",
     "<\"a\">x\n\n<\"b\">y\n\n<\"a\">z<F3@U>w<F3>v<F3@U>u\n",
     {"{TABLEFT  = 1000}", "x", "{TABLEFT  = 2000}", "y", "{TABLEFT  = 1000}", "z", "{UNDERSCR = #1}", "w",
      "{UNDERSCR = #0}", "v", "{UNDERSCR = #1}", "u"}},
    // One font taking turns with attribute sets: each change writes its own
    // attributes (small capitals as a smaller size) and turns off the one the
    // change before set, also where it comes back to the plain set after another.
    {"FontChangesFollowTheirAttributes", kFonts,
     "<F3>x<F3@U>a<F3>b<F3@S>c<F3>d<F3>y<F3@X>z<F3@R>r<F3>w<F3@T>t<F3>v\n",
     {"x", "{UNDERSCR = #1}", "a", "{UNDERSCR = #0}", "b", "{STRIKOUT = #1}", "c", "{STRIKOUT = #0}", "d",
      "{FONTSIZE = 1200}", "y", "{FONTSIZE = 960}", "Z", "{FONTSIZE = 1200}", "{MARKINS  = #1}", "r",
      "{MARKINS  = #0}", "w", "{SUPERSUB = #2}", "t", "{SUPERSUB = #0}", "v"}},
    // F0 returns to the attributes the paragraph started with.
    {"FontZeroRestoresStart", kFonts + "<!Class, \"u\", Font = F3@U>\n", "<\"u\">a<F5>b<F0>c\n",
     {"{UNDERSCR = #1}", "a", "{UNDERSCR = #0}", "b", "{FONTNAME = \"Helvetica\"}", "{UNDERSCR = #1}", "c"}},
    // A change met again writes what its own state asks for, not what it wrote
    // the first time: F0 after the same F5 in classes of other fonts; F3@U after
    // a plain F3, then after F5 in superscript, which it turns off; a symbol font
    // (spaces of no width of their own) after a monospaced font, then after
    // another, as the right tab's field width shows.
    {"FontZeroInAnotherClass", kFonts + "<!Class, \"u\", Font = F3@U>\n<!Class, \"p\", Font = F5@Z7>\n",
     "<\"u\">a<F5>b<F0>c\n\n<\"p\">d<F5>e<F0>f and on\n",
     {"b", "{FONTNAME = \"Helvetica\"}", "{UNDERSCR = #1}", "c", "e", "{FONTNAME = \"HelveticaNarrow\"}", "f and on"}},
    {"FontChangeAfterOtherAttributes", kFonts, "<F3>i<F3@U>j<F5@B>g<F3@U>h and on\n",
     {"i", "{UNDERSCR = #1}", "j", "{SUPERSUB = #3}", "g", "{SUPERSUB = #0}", "{UNDERSCR = #1}", "h and on"}},
    {"SymbolFontAfterAnotherSpacing",
     "<!Fonts, F5 = Courier 10, F7 = Symbols 10, F9 = Times 10>\n<!Class, \"r\", Right Tab = 5 inches>\n",
     "<\"r\"><F5>a<F7>b<Tab>cccc\n\n<\"r\"><F9>d<F7>e<Tab>ffff\n", {"{TABWIDTH = 420}", "{TABWIDTH = 345}"}},
    // A symbol family's characters are named; one without a name brings the family
    // name once.
    {"SymbolFamily", kFonts, "<F7>~MN\n",
     {"{SPECIALC = \"bulletshadow\"}", "{FONTNAME = \"Symbols\"}", "MN"}},
    // A level count of 0 writes ten levels; a level-1 suffix ".0" shows level 1 only.
    {"AutonumberStreamLevels", "<!Autonumber Stream, \"s\", 0, Level 1 Suffix = \".0\">\n", "",
     {"{ANUMDEF  = \"s\"}", "{ANUMLEV  = #1}", "{ANUMSUF  = \".0\"}", "{ANUMDIS  = #1}", "{ANUMLEV  = #10}",
      "{ANUMDEF  = #0}"}},
    // Show No then Last Only Yes gives 3; Last Only Yes then Show No gives 2, then 3.
    {"AutonumberDisplay",
     "<!Autonumber Stream, \"a\", 2, Level 2 Show = No, Level 2 Last Only = Yes>\n"
     "<!Autonumber Stream, \"b\", 2, Level 2 Last Only = Yes, Level 2 Show = No>\n",
     "", {"{ANUMDEF  = \"a\"}", "{ANUMLEV  = #2}", "{ANUMDIS  = #3}", "{ANUMDEF  = \"b\"}", "{ANUMLEV  = #2}",
          "{ANUMDIS  = #3}"}},
    // The declared start of level 2 is written at its first use only; a tag makes
    // a reference target.
    {"AutonumberPendingStart", "<!Autonumber Stream, \"s\", 2, Level 2 Starting Value = 4>\n",
     "<Autonum, \"s\", 2, Tagname = \"t\">a<Autonum, \"s\", 2>b\n",
     {"{ANUMBER  = \"s\"}", "{ANUMLEV  = #2}", "{ANUMSET  = #4}", "{ANUMTAG  = \"t\"}", "{ANUMBER  = #0}",
      "{X_REF    = \"t\"}", "{X_REF    = #1}", "{X_REF    = #0}", "a", "{ANUMBER  = \"s\"}", "{ANUMLEV  = #2}",
      "{ANUMBER  = #0}", "b"}},
    // A reference without a value shows " ? "; one with a value shows it.
    {"References", "", "<Ref, Auto #, Tag = \"t\">,<Ref, Page #, Tag = \"u\", Page Value = \"7\">\n",
     {"{X_REF    = \"t\"}", "{X_REF    = #2}", "{X_REF    = #12}", "{XREFCONT = #1}", " ?", "{XREFCONT = #0}",
      "{X_REF    = \"u\"}", "{X_REF    = #13}", "7", "{XREFCONT = #0}", "{X_REF    = #0}"}},
    {"IndexTokens", "", "x<Index, \"Alpha\", \"Beta\", Sort = \"zz\", To Next>y\n",
     {"{INDEXTOK = #1: \"Alpha\"}", "{INDEXTOK = #1: \"Beta\"}", "{INDEXTOK = #4: \"zz\"}",
      "{INDEXTOK = #2: \"1\"}", "{INDEXTOK = #0}", "y"}},
    // Colours are CMYK percentages; a font colour names one.
    {"ColourDefinitions", kFonts + "<!Colors, C9 = 0, 0, 0, 100, C10 = 100, 0, 0, 0>\n", "<F3@Z10>x\n",
     {"{COLOR    = TEXT_ R00, Gff, Bff}", "x"}},
    // A frame taller than the text area of an 11-inch page (margins 1 and 1.1):
    // equal margins of 0.25 while it lasts (so it fits the text height), the
    // page's own ones after it.
    {"TallFrameFitsTheMargins", "<!Page, Top Margin = 1 inches, Bottom Margin = 1.1 inches>\n",
     "a<Frame, Name = \"tall\", Height = 10 inches, Width = 2 inches, Diagram = V11, (g9,1,0,(g9,2,5))>b\n",
     {"a", "{TMARGIN  = 250}", "{BMARGIN  = 10750}", "{FRAMETYP = \"tall\"}", "{ALIGNTYP = #9}",
      "{ANCHTYPE = #3}", "{VERTREF  = #1}", "{HORIZREF = #1}", "{GRSIZE   = X:2100, Y:10100}",
      "{GROUPTYP = #1}", "{PROGSPEC = 0L}", "{GROUPTYP = #1}", "{PROGSPEC = 5L}", "{GROUPTYP = #0}",
      "{GROUPTYP = #0}", "{FRAMETYP = #0}", "{TMARGIN  = 1000}", "{BMARGIN  = 9900}", "b"}},
    // 8.4 inches on an 8.5-inch page: side margins of 0.05; the size written is
    // capped at the page less 0.3 inch.
    {"WideFrameFitsTheMargins", "", "<Frame, Name = \"w\", Width = 8.4 inches, Height = 1 inches, "
     "Diagram = V11, (g9,1,0,(g9,2,0))>\n",
     {"{PARSTART = #0}", "{LMARGIN  = 50}", "{RMARGIN  = 8450}", "{FRAMETYP = \"w\"}",
      "{GRSIZE   = X:8300, Y:1100}", "{FRAMETYP = #0}", "{LMARGIN  = 1400}", "{RMARGIN  = 7100}"}},
    // A repeating frame keeps the side margins; at the top it is a header.
    {"RepeatingFrameKeepsMargins", "", "<Frame, Name = \"r\", Placement = Top, Repeating = Start, "
     "Width = 8 inches, Diagram = V11, (g9,1,0,(g9,2,0))>\n",
     {"{HOFCONT  = #1}", "{PARSTART = #0}", "{FRAMETYP = \"r\"}", "{ANCHTYPE = #2}", "{WRAP     = #3}",
      "{HORIZREF = #3}", "{GRSIZE   = X:8100, Y:600}", "{FRAMETYP = #0}", "{HOFCONT  = #0}"},
     "{LMARGIN  = 350}"},
    // Any frame named "Footnote" is a footnote, whatever its placement.
    {"FootnoteFrame", "", "a<Frame, Name = \"Footnote\", Placement = Overlay, Diagram = V11, (g9,1,0,(g9,2,0))>b\n",
     {"a", "{FTNREFER = 1}", "{FTNCONT  = 1}", "{FRAMETYP = \"Footnote\"}", "{FRAMETYP = #0}",
      "{FTNCONT  = #0}", "b"}},
    // A column's width on a two-column page: (8.5 - 2.8 - 0.5) / 2 = 2.6 inches.
    // An object of an unknown kind (q3) is passed over with what it holds.
    {"ColumnWidthAndUnknownObject", "<!Page, Columns = 2, Gutter = 0.5 inches>\n",
     "<Frame, Name = \"c\", Width = Column, Height = 1 inches, Diagram = V11, (g9,1,0,(q3,1,0,(g9,7,0)),(g9,2,0))>\n",
     {"{FRAMETYP = \"c\"}", "{GRSIZE   = X:2700, Y:1100}", "{GROUPTYP = #1}", "{PROGSPEC = 0L}",
      "{GROUPTYP = #1}", "{PROGSPEC = 0L}", "{GROUPTYP = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}"},
     "PROGSPEC = 7L"},
    // Sized to contents with no points: an extent of 0 to 500 both ways.
    {"ContentsWithoutPoints", "", "<Frame, Name = \"s\", Width = Contents, Height = Contents, "
     "Diagram = V11, (g9,1,0,(g9,2,0))>\n",
     {"{FRAMETYP = \"s\"}", "{CLIPPING = #1}", "{GRSIZE   = X:600, Y:600}"}},
    // A drawing of empty texts only, or of another graphics version, is no frame.
    {"EmptyFramesWriteNothing", "",
     "a<Frame, Name = \"e\", Diagram = V11, (g9,1,0,(t14,1,0,1,1,0,7,0,1,1,1,1, ))>"
     "<Frame, Name = \"v\", Diagram = V10, (g9,1,0,(g9,2,0))>b\n",
     {"a", "b"}, "FRAMETYP"},
    // A footer command: a header/footer frame anchored at the bottom.
    {"PageFooter", "", "<Page Footer, Frame =\nV11,\n(g9,1,0,(g9,2,0))>\ntext\n",
     {"{HOFCONT  = #2}", "{PARSTART = #0}", "{FRAMETYP = \"Header/Footer\"}", "{ALIGNTYP = #0}",
      "{ANCHTYPE = #3}", "{WRAP     = #1}", "{WRAP     = #3}", "{WRAP     = #0}", "{CLIPPING = #1}",
      "{HORIZREF = #1}", "{VERTREF  = #2}", "{ALIGNTYP = #5}", "{GRPOINT  = X:0, Y:0}",
      "{GRSIZE   = X:750, Y:550}", "{GROUPTYP = #1}", "{FRAMETYP = #0}", "{CR$$$$$$}", "{HOFCONT  = #0}",
      "text"}},
    // A frame sharing a master's contents draws the master's drawing and goes on
    // after its own command.
    {"SharedMasterFrame",
     "<!Master Frame, Name = \"logo\", Placement = At Anchor, Width = 1 inches, Height = 1 inches, "
     "Diagram = V11, (g9,1,0,(g9,2,4))>\n",
     "a<Frame, Name = \"logo\", Shared Contents = Yes>b\n",
     {"a", "{FRAMETYP = \"logo\"}", "{ALIGNTYP = #8}", "{ANCHTYPE = #1}", "{GRSIZE   = X:1100, Y:1100}",
      "{PROGSPEC = 4L}", "{FRAMETYP = #0}", "b"}},
    // Sized to its drawing: a line from x = 1 to 4 inches makes the frame 3
    // inches wide, its points shifted by the drawing's least x and y. The line's
    // colour 7, width 2 (16 twips) and pattern 3 make its border.
    {"LineSizesItsFrame", "",
     "<Frame, Name = \"l\", Width = Contents, Height = Contents, Diagram = V11,\n"
     "(g9,1,0,(v7,5,0,0,1,2,4,2.5,7,0,2,3))>\n",
     {"{FRAMETYP = \"l\"}", "{GRSIZE   = X:3100, Y:600}", "{GROUPTYP = #1}", "{GROBJECT = #1}", "{LINEPROP = #1}",
      "{PROGSPEC = 0L}", "{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:3000, Y:500}", "{LINEPROP = #10}",
      "{GRTHICK  = 16L}", "{BORDER   = #17}", "{XLPATTRN = #0}", "{COLOR    = LINE_ R00, G00, B00}",
      "{GROBJECT = #0}", "{GROUPTYP = #0}"}},
    // A polygon group fills opaquely with pattern 1 and draws its edges; an
    // ellipse's middle point above both others changes place with the third.
    {"PolygonAndEllipse", "",
     "<Frame, Name = \"p\", Width = 3 inches, Height = 3 inches, Diagram = V11,\n"
     "(g9,1,0,(p8,2,0,0,1,7,0,(v7,1,0,0,1,1,2,1,7,0,1,0)),\n"
     "(e9,3,0,0,1,1,2,0.5,1,2,7,127,1,7,0,1,0))>\n",
     {"{GROUPTYP = #2}", "{GRCLOSED = #1}", "{PATTERN  = #9}", "{XFPATTRN = #44}", "{GROBJECT = #1}",
      "{GRPOINT  = X:1000, Y:1000}", "{GRPOINT  = X:2000, Y:1000}", "{GROBJECT = #0}", "{GROUPTYP = #0}",
      "{GROBJECT = #1}", "{GRCLOSED = #1}", "{LINEPROP = #2}", "{PROGSPEC = 0L}", "{GRPOINT  = X:1000, Y:1000}",
      "{GRPOINT  = X:1000, Y:2000}", "{GRPOINT  = X:2000, Y:500}", "{PATTERN  = #0}", "{XFPATTRN = #13}",
      "{GROBJECT = #0}"}},
    // A vector list's point lists alternate: the first is passed over, the
    // second drawn (4915 / 1229 = 3 thousandths), a break ending its polyline.
    {"VectorListPoints", "",
     "<Frame, Name = \"v\", Width = 1 inches, Height = 1 inches, Diagram = V11,\n"
     "(g9,1,0,(V9,4,0,0,0,0,0,0,0,0,(X0,8,0000266600002666),\n"
     "(X0,16,00001333000026668000000000000000)))>\n",
     {"{GROBJECT = #1}", "{PROGSPEC = 0L}", "{GRPOINT  = X:3, Y:7}", "{GROBJECT = #0}", "{GROBJECT = #1}",
      "{GROBJECT = #0}", "{GROUPTYP = #0}"},
     "{GRPOINT  = X:7, Y:7}"},
    // A spline's segments are drawn from its base; "C" closes it. A Bezier
    // vertex after one flagged 4 is written three times over.
    {"SplineAndBezier", "",
     "<Frame, Name = \"c\", Width = 4 inches, Height = 4 inches, Diagram = V11,\n"
     "(g9,1,0,(S14,1,0,0,1,1,1,7,127,2,0.5,0,7,0,1,1,1,0.5,7,0,1,1,C),\n"
     "(z5,2,0,0,7,0,1,2,1,1,1.5,1,0.5,1,4,7,0,1,1,2,2,2.5,2,1.5,2,0,7,0,1,1))>\n",
     {"{GROBJECT = #1}", "{LINEPROP = #2}", "{GRPOINT  = X:1000, Y:1000}", "{PATTERN  = #0}",
      "{GRPOINT  = X:1500, Y:1000}", "{LINEPROP = #9}", "{GRPOINT  = X:2000, Y:1500}", "{LINEPROP = #9}",
      "{GRCLOSED = #1}", "{GROBJECT = #0}", "{GROBJECT = #1}", "{LINEPROP = #2}", "{GRPOINT  = X:500, Y:1000}",
      "{GRPOINT  = X:1000, Y:1000}", "{GRPOINT  = X:1500, Y:1000}", "{LINEPROP = #9}",
      "{GRPOINT  = X:2000, Y:2000}", "{GRPOINT  = X:2000, Y:2000}", "{GRPOINT  = X:2000, Y:2000}",
      "{GROBJECT = #0}"}},
    // Depths 5, 3, 1 in file order: 3 and 1 change places, 5 stays first; a
    // ')' with no object open is passed over.
    {"DepthSort", "",
     "<Frame, Name = \"z\", Width = 1 inches, Height = 1 inches, Diagram = V11,\n"
     "(g9,1,0,(g9,5,50),(g9,3,30),(g9,1,10)),(g9,2,20)))>\n",
     {"{PROGSPEC = 0L}", "{PROGSPEC = 50L}", "{GROUPTYP = #0}", "{PROGSPEC = 10L}", "{GROUPTYP = #0}",
      "{PROGSPEC = 30L}", "{GROUPTYP = #0}", "{GROUPTYP = #0}", "{PROGSPEC = 20L}", "{GROUPTYP = #0}",
      "{FRAMETYP = #0}"},
     "GROBJECT"},
    // Arcs: a quarter circle (the conic fit fails, the circle fit finds the
    // centre), three collinear points as a line, coinciding points as a circle;
    // an arc of another form (4th argument 2) is passed over.
    {"Arcs", "",
     "<Frame, Name = \"a\", Width = 5 inches, Height = 5 inches, Diagram = V11,\n(g9,1,0,\n"
     "(a9,1,0,0,1,3,1.5,3,2,2.7071,2.7071,2,3,1.5,3,2,3,0,7,127,7,0,1,0),\n"
     "(a9,2,0,0,1,0,0,1,1,2,2,3,3,4,4,3,3,0,7,127,7,0,1,0),\n"
     "(a9,3,0,0,1,1,1,1,1,1,1,1,1,1,1,1,1,0,7,127,7,0,1,0),\n"
     "(a9,4,9,0,2,1,1))>\n",
     {"{GROBJECT = #1}", "{GRCLOSED = #3}", "{LINEPROP = #2}", "{GRPOINT  = X:1999, Y:1999}",
      "{GRSIZE   = X:1000, Y:1000}", "{GRSCALE  = X:270, Y:0}", "{GRROTATE = 0}", "{GROBJECT = #0}",
      "{GROBJECT = #1}", "{LINEPROP = #1}", "{PROGSPEC = 0}", "{GRPOINT  = X:1000, Y:1000}",
      "{GRPOINT  = X:3000, Y:3000}", "{GROBJECT = #0}", "{GROBJECT = #1}", "{LINEPROP = #2}", "{GRCLOSED = #1}",
      "{GRPOINT  = X:1000, Y:1000}", "{GRROTATE = 0}", "{GROBJECT = #0}", "{PROGSPEC = 9L}", "{GROUPTYP = #0}",
      "{FRAMETYP = #0}"},
     "{PROGSPEC = 9L}\n{GROBJECT"},
    // A text string is a call-out: its point, alignment, border, rotation,
    // underline, font (prefix "helv"), size and bold, then its text with an
    // escaped special character and comma; a rotation of 90 is written as 270.
    {"TextStrings", "",
     "<Frame, Name = \"t\", Width = 3 inches, Height = 2 inches, Diagram = V11,\n(g9,1,0,\n"
     "(t14,1,0,0,1,0.5,1,1,0,0,u,helv:helvb10b,Total caf\\xe9\\,ok),\n"
     "(t14,2,0,0,1,1,0,0,0,90,,symb12,ab))>\n",
     {"{CALLOUT  = #1}", "{GRPOINT  = X:1000, Y:500}", "{ALIGNTYP = #2}", "{BORDER   = #17}", "{GRROTATE = 0}",
      "{UNDERSCR = #1}", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1000}", "{FONTATTR = #2}", "{CALLOUT  = #2}",
      "Totalcaf", "{SPECIALC = \"eacute\"}", ",ok", "{FONTATTR = #0}", "{UNDERSCR = #0}", "{CALLOUT  = #0}",
      "{CALLOUT  = #1}", "{GRROTATE = 270}", "{FONTNAME = \"symb\"}", "{FONTSIZE = 1200}", "{CALLOUT  = #2}",
      "{SPECIALC = \"arrowblackleft\"}", "{CALLOUT  = #0}"}},
    // A text block's micro-document is read as a document of its own inside a
    // call-out, with its own page; the text after the frame goes on.
    {"TextBlock", "",
     "a<Frame, Name = \"b\", Width = 3 inches, Height = 2 inches, Diagram = V11,\n(g9,1,0,\n"
     "(T15,1,0,0,0.5,0.25,7,127,0,7,0,1,0,3,<!Page, Width = 2 inches, Height = 1 inches>\n"
     "<\"para\">Inside the box\n<End Text>)))>b\n",
     {"a", "{FRAMETYP = \"b\"}", "{CALLOUT  = #3}", "{GRPOINT  = X:500, Y:250}", "{PROGSPEC = 3}",
      "{PAGEWIDE = 2000}", "{LMARGIN  = 0}", "{CALLOUT  = #2}", "{PARSTART = #0}",
      "Inside the box", "{CALLOUT  = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}", "b"}},
    // Widths for two of three columns: the third is written without one.
    {"TableColumnWidths", "",
     "<Table, Columns = 3, Column 1 Width = 1 inches, Column 2 Width = 2.54 cm>\n<Row>\n<Cell>a\n<End Table>\n",
     {"{TBLOBJ   = #1}", "{TBLCOL   = #1}", "{TBLWIDE  = 1000}", "{TBLCOL   = #0}", "{TBLCOL   = #2}",
      "{TBLWIDE  = 1000}", "{TBLCOL   = #0}", "{TBLCOL   = #3}", "{TBLCOL   = #0}", "{TBLROW   = #1}"}},
    // Shares of 2 and 1 units split the 6.5 inches between margins of 1 inch.
    {"TableColumnShares", "<!Page, Left Margin = 1 inches, Right Margin = 1 inches>\n",
     "<Table, \"t\", Columns = 2, Column 1 Width = 2 units, Column 2 Width = 1 units>\n<Row>\n<Cell>a\n<End Table>\n",
     {"{TBLOBJ   = \"t\"}", "{TBLCOL   = #1}", "{TBLWIDE  = 4333}", "{TBLCOL   = #2}", "{TBLWIDE  = 2167}"}},
    // A weight below 1 draws 1; "Double" doubles the rule.
    {"TableBorderWeights", "",
     "<Table, Top Border Weight = 0.5, Left Border Weight = 2 Double>\n<Row>\n<Cell>a\n<End Table>\n",
     {"{TBLRULE  = #1}", "{RULETYPE = #2}", "{RULEDRAW = 8L}", "{RULETYPE = #7}", "{TBLRULE  = #0}",
      "{TBLRULE  = #1}", "{RULETYPE = #3}", "{RULEDRAW = 16L}", "{RULETYPE = #8}", "{TBLRULE  = #0}"}},
    // A cell straddling two of three columns: an empty cell stands for the
    // second, the next cell fills the third.
    {"HorizontalStraddle", "",
     "<Table, Columns = 3>\n<Row>\n<Cell, Straddle = 2>wide\n<Cell>third\n<End Table>\n",
     {"{TBLCELL  = #1}", "{STRADCOL = #2}", "{HORSTRAD = 2}", "wide", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
      "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{STRADCOL = #1}", "third", "{TBLCELL  = #0}", "{TBLROW   = #0}"}},
    // Rows of a heading master row open the heading once; the first body row
    // closes it and opens the body. A cell aligned at the bottom says so last.
    {"HeadingAndBodyRows", "",
     "<Table, Columns = 1>\n<Master Row, \"h\", Header = Yes>\n<Row, \"h\">\n<Cell>h1\n<Row, \"h\">\n"
     "<Cell>h2\n<Row>\n<Cell, Vertical Alignment = Bottom>b\n<End Table>\n",
     {"{TBLPROP  = #5}", "h1", "{TBLROW   = #0}", "{TBLROW   = #1}", "h2", "{TBLPROP  = #0}", "{TBLPROP  = #7}",
      "{TBLROW   = #1}", "{HORSTRAD = 1}", "{ALIGNTYP = #5}", "b", "{TBLPROP  = #0}", "{TBLOBJ   = #0}"}},
    // A table of no columns: its cell takes no column's width, even with a
    // frame in it.
    {"TableOfNoColumns", "",
     "<Table, Columns = 0>\n<Cell>a\n<Frame, Name = \"f\", Height = 0.5 inches, Diagram = V11, (g9,1,0)>\n"
     "<End Table>\nafter\n",
     {"{TBLCELL  = #1}", "a", "{TBLCELL  = #0}", "{TBLOBJ   = #0}", "after"}},
    // An indented table moves the left margin for its time.
    {"IndentedTable", "", "<Table, Left Margin = 0.5 inches>\n<Row>\n<Cell>a\n<End Table>\n",
     {"{LMARGIN  = 1900}", "{TBLOBJ   = #1}", "a", "{TBLOBJ   = #0}", "{LMARGIN  = 1400}"}},
    // A cell colour of a declared colour: its fill, with the colour's pattern.
    {"CellFill", "<!Colors, C9 = 100, 0, 0, 0>\n",
     "<Table>\n<Row>\n<Cell, Color = 9>a\n<End Table>\n",
     {"{TBLFILL  = #1}", "{COLOR    = FILL_ R00, Gff, Bff}", "{TBLFILL  = #0}", "a"}},
    // The component after a frame is its caption when no page break may come
    // between them: written inside the drawing's first group and passed over
    // where the text reaches it; it ends at the next component.
    {"CaptionInsideTheFirstGroup", "<!Class, \"cap\", Allow Page Break Before = no>\n",
     "<\"body\">Before<Frame, Name = \"f\", Width = 2 inches, Height = 1 inches, Diagram = V11,\n"
     "(g9,1,0,(g9,2,0,(v7,5,0,0,1.0,0.5,1.5,0.5,7,0,2,3)))>\n<\"cap\">Figure 1\n<\"body\">After\n",
     {"{FRAMETYP = \"f\"}", "{GROUPTYP = #1}", "{CAPTION  = #1}", "{CAPTION  = #6}", "{CAPTION  = #8}",
      "{CAPTION  = #2}", "Figure 1", "{CAPTION  = #0}", "{GROUPTYP = #1}", "{GROBJECT = #1}", "{FRAMETYP = #0}",
      "After"},
     "Figure 1\n{CAPTION  = #0}\n{GROUPTYP = #1}\n{GROUPTYP = #1}"},
    // A class that a page break may come before is no caption.
    {"NoCaptionBeforeAPageBreak", "<!Class, \"cap\">\n",
     "<Frame, Name = \"f\", Width = 2 inches, Height = 1 inches, Diagram = V11,\n"
     "(g9,1,0,(v7,5,0,0,1.0,0.5,1.5,0.5,7,0,2,3))>\n<\"cap\">Figure 1\n",
     {"{FRAMETYP = #0}", "Figure 1"}, "{CAPTION "},
    // An image whose object the drawing's end cuts off still ends as an image.
    {"ImageCutOffByTheDrawingsEnd", "",
     "<Frame, Name = \"f\", Width = 2 inches, Height = 1 inches, Diagram = V11,\n"
     "(g9,1,0,(i18,1,0,0,0,0,2,0,0,1)>after\n",
     {"{FRAMPROP = #2}", "{GROBJECT = #1}", "{GROBJECT = #0}", "{FRAMPROP = #1}", "{GROUPTYP = #0}",
      "{FRAMETYP = #0}", "after"}},
    // A vertical straddle down the middle column: the three rows it spans are one
    // row whose cells hold their column's texts, separated by cell breaks; the
    // row after the region is a row of its own.
    {"VerticalStraddleRegion", "",
     "<Table, Columns = 3>\n<Row>\n<Cell>a\n<Cell>b\n<Cell>c\n<Row>\n<Cell>d\n<Cell, Straddle = Vertical>\n"
     "<Cell>f\n<Row>\n<Cell>g\n<Cell, Straddle = Vertical>\n<Cell>i\n<Row>\n<Cell>j\n<End Table>\n",
     {"{TBLROW   = #1}", "{TBLCELL  = #1}", "a", "{CELBREAK = #1}", "{CELBREAK = #0}", "d", "{CELBREAK = #1}",
      "{CELBREAK = #0}", "g", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{VERSTRAD = #3}", "b", "{TBLCELL  = #0}",
      "{TBLCELL  = #1}", "c", "{CELBREAK = #0}", "f", "{CELBREAK = #0}", "i", "{TBLCELL  = #0}", "{TBLROW   = #0}",
      "{TBLROW   = #1}", "j",
      "{TBLROW   = #0}", "{TBLOBJ   = #0}"}},
    // A region that ends with the table: its last row is the last the
    // look-ahead found a straddle in, and the region's cells hold both rows.
    {"VerticalStraddleToTheLastRow", "",
     "<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<Row>\n<Cell>c\n<Cell, Straddle = Vertical>\n<End Table>\n",
     {"{TBLROW   = #1}", "a", "{CELBREAK = #1}", "c", "{TBLCELL  = #0}", "{VERSTRAD = #2}", "b", "{TBLCELL  = #0}",
      "{TBLROW   = #0}", "{TBLOBJ   = #0}"}},
    // A cell straddling two columns over two rows: the covered cell below takes
    // its width, and its column's text goes on after it.
    {"StraddleBothWays", "",
     "<Table, Columns = 3>\n<Row>\n<Cell, Straddle = 2>ab\n<Cell>c\n<Row>\n<Cell, Straddle = Vertical>\n"
     "<Cell>f\n<Row>\n<Cell>g\n<End Table>\n",
     {"{TBLCELL  = #1}", "{VERSTRAD = #2}", "{STRADCOL = #1}", "{HORSTRAD = 2}", "ab", "{TBLCELL  = #0}",
      "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "c", "{CELBREAK = #0}", "f", "{TBLCELL  = #0}",
      "{TBLROW   = #0}", "{TBLROW   = #1}", "g"}},
    // The records a paragraph of a class starts with follow what they are made
    // from each time: the class's own after an override of it, the underline
    // turned off after a paragraph that ended underlined, the measures of a cell
    // and then of the text again, and the class as redefined.
    {"ParagraphStartsFollowTheirClass", kFonts + "<!Class, \"c\", Left Margin = 1 inches>\n",
     "<\"c\">a\n\n<\"c\">b<F5@U>u\n\n<\"c\">c\n\n<\"c\", Left Margin = 2 inches>d\n\n<\"c\">e\n\n"
     "<Table, Columns = 1>\n<Row>\n<Cell><\"c\">x\n<End Table>\n\n<\"c\">y\n\n"
     "<!Class, \"c\", Left Margin = 3 inches>\n<\"c\">f\n",
     {"{LBLKIND  = 1000}", "{PARSTART = #0}", "a", "{LBLKIND  = 1000}", "b", "{UNDERSCR = #1}", "u",
      "{LBLKIND  = 1000}", "{UNDERSCR = #0}", "{PARSTART = #0}", "c", "{LBLKIND  = 2000}", "d",
      "{LBLKIND  = 1000}", "e", "{LBLKIND  = 0}", "x", "{LBLKIND  = 1000}", "y", "{LBLKIND  = 3000}", "f"}},
    // And from each part of the properties: the last tab stop set, a control after
    // the stops, and the alignment of a paragraph in a cell.
    {"ParagraphStartsFollowTheirStopsAndControls", "<!Class, \"t\", Left Tab = 1/2 inches>\n",
     "<\"t\">a\n\n<\"t\", Left Tab = 1/3 inches>b\n\n<\"t\">c\n\n<\"t\", Widow Control = 4>d\n\n<\"t\">e\n\n"
     "<Table, Columns = 1>\n<Row>\n<Cell><\"t\">x\n<Row>\n<Cell><\"t\", Alignment = Center>y\n<Row>\n"
     "<Cell><\"t\">z\n<End Table>\n",
     {"{TABLEFT  = 2000}", "{WIDOWLIM = #2}", "a", "{TABLEFT  = 3000}", "b", "{TABLEFT  = 2000}", "c",
      "{WIDOWLIM = #4}", "d", "{WIDOWLIM = #2}", "e", "{ALIGNTYP = #0}", "x", "{ALIGNTYP = #2}", "y",
      "{ALIGNTYP = #0}", "z"}},
    // And from what the text changes of them: a hard return counts off a counted
    // indent, for a paragraph that goes on without its class's call and for the
    // description around a frame; a font change's underline stays for the next.
    {"ParagraphStartsFollowTheTextsChanges",
     kFonts + "<!Class, \"c\", Left Margin = 1 inches, First Indent = 0.5 inches, Indent Count = 2>\n",
     "<\"c\">a<HR>b\n\nc\n\n<\"c\">d" + kFrame + "e<HR>f" + kFrame + "g\n\n<\"c\">h<F5@U>i\n\nk\n",
     {"{HANGIND  = 1500}", "{PARSTART = #0}", "a", "{LF$$$$$$}", "{TABLEFT  = 1500}", "b", "{HANGIND  = 0}",
      "{PARSTART = #0}", "c", "{HANGIND  = 1500}", "{PARSTART = #0}", "d", "{HANGIND  = 1500}", "e", "f",
      "{HANGIND  = 0}", "g", "{UNDERSCR = #1}", "i", "{UNDERSCR = #1}", "{PARSTART = #0}", "k"}},
    // A class's font declared only after its first paragraphs is the font of
    // those after the declaration.
    {"ParagraphStartsFollowTheFontList", "<!Class, \"c\", Font = F9>\n",
     "<\"c\">a\n\n<\"c\">b\n\n<!Fonts, F9 = Palatino 14>\n<\"c\">c\n\nd\n",
     {"{FONTNAME = \"Classic\"}", "{PARSTART = #0}", "a", "{FONTNAME = \"Classic\"}", "{PARSTART = #0}", "b",
      "{FONTNAME = \"Palatino\"}", "{FONTSIZE = 1400}", "{PARSTART = #0}", "c", "{FONTNAME = \"Palatino\"}",
      "{PARSTART = #0}", "d"}},
    // A class's call finds its class by the whole name: names alike in their first
    // bytes, of each length up to past sixteen, and a name no class has (its
    // paragraph goes on in the last class's properties).
    {"ClassCallsFindTheWholeName",
     "<!Class, \"section head a\", Left Margin = 1 inches>\n<!Class, \"section head b\", Left Margin = 2 inches>\n"
     "<!Class, \"section head a longer\", Left Margin = 3 inches>\n<!Class, \"x\", Left Margin = 4 inches>\n"
     "<!Class, \"xy\", Left Margin = 5 inches>\n<!Class, \"xyz\", Left Margin = 6 inches>\n"
     "<!Class, \"body\", Left Margin = 7 inches>\n<!Class, \"bodyx\", Left Margin = 8 inches>\n",
     "<\"section head a\">a\n\n<\"section head b\">b\n\n<\"section head a longer\">c\n\n<\"section head a\">d\n\n"
     "<\"section head b\">e\n\n<\"section head a longer\">f\n\n<\"section head\">g\n\n<\"xy\">h\n\n<\"x\">i\n\n"
     "<\"xyz\">j\n\n<\"xy\">k\n\n<\"bodyx\">l\n\n<\"body\">m\n\n<\"bodyx\">n\n\n<\"x\">o\n",
     {"{LBLKIND  = 1000}", "a", "{LBLKIND  = 2000}", "b", "{LBLKIND  = 3000}", "c", "{LBLKIND  = 1000}", "d",
      "{LBLKIND  = 2000}", "e", "{LBLKIND  = 3000}", "f", "{LBLKIND  = 3000}", "g", "{LBLKIND  = 5000}", "h",
      "{LBLKIND  = 4000}", "i", "{LBLKIND  = 6000}", "j", "{LBLKIND  = 5000}", "k", "{LBLKIND  = 8000}", "l",
      "{LBLKIND  = 7000}", "m", "{LBLKIND  = 8000}", "n", "{LBLKIND  = 4000}", "o"}},
    // So does the description of a paragraph that a frame starts, before the frame
    // and again after it: the class's own, an override of it, and another class
    // whose font's size changes the spacing, each time.
    {"FrameParagraphsFollowTheirClass",
     kFonts + "<!Class, \"c\", Left Margin = 1 inches, Line Spacing = 2 lines>\n"
              "<!Class, \"d\", Font = F3, Left Margin = 1 inches, Line Spacing = 2 lines>\n",
     "<\"c\">" + kFrame + "a\n\n<\"c\", Left Margin = 2 inches>" + kFrame + "b\n\n<\"d\">" + kFrame +
         "c\n\n<\"c\">" + kFrame + "e\n",
     {"{LBLKIND  = 1000}", "{NORMLSPC = 400}", "{PARSTART = #0}", "{LBLKIND  = 1000}", "{NORMLSPC = 400}", "a",
      "{LBLKIND  = 2000}", "{NORMLSPC = 400}", "{PARSTART = #0}", "{LBLKIND  = 2000}", "{NORMLSPC = 400}", "b",
      "{LBLKIND  = 1000}", "{NORMLSPC = 480}", "{PARSTART = #0}", "{LBLKIND  = 1000}", "{NORMLSPC = 480}", "c",
      "{LBLKIND  = 1000}", "{NORMLSPC = 400}", "{PARSTART = #0}", "{LBLKIND  = 1000}", "{NORMLSPC = 400}", "e"}},
    // So do a cell's: a column's cell with a rule, alignment or pattern of its
    // own between plain ones.
    {"CellDescriptionsFollowTheirCells", "",
     "<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b\n<Row>\n"
     "<Cell, Top Ruling Weight = 3, Vertical Alignment = Bottom>c\n<Cell, Pattern = 3>d\n<Row>\n"
     "<Cell>e\n<Cell>f\n<End Table>\n",
     {"a", "b", "{RULEDRAW = 24L}", "{ALIGNTYP = #5}", "c", "{PATTERN  = #11}", "d", "{PATTERN  = #0}",
      "{RULEDRAW = 8L}", "{ALIGNTYP = #4}", "e", "{PATTERN  = #0}", "f"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Syntax, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusals: a binary save and versions before 8.0 give their messages (status
// 24); anything that is not an Interleaf ASCII document is a type error.
TEST(Fromil5, RefusesOtherSavesAndVersions) {
  struct Refusal {
    std::string bytes;
    int status;
    std::string message;
  };
  const Refusal refusals[] = {
      {"\x88OPS binary", 24, "Interleaf documents must be saved in ASCII format.\n"},
      {"<!OPS, Version = 7.0>\n", 24, "This is an Interleaf 4 file.\nUse a different Interleaf Filter!\n"},
      {"<!OPS, Version = 5.0>\n", 24, "This is an Interleaf 3 file.\nUse a different Interleaf Filter!\n"},
      {"<!OPS>\n", 8, ""},
      {"plain text\n", 8, ""},
      {"", 8, ""},
  };
  for (const Refusal& r : refusals) {
    ScratchDir d;
    writeFile(d.file("in.doc"), r.bytes);
    KitRun run = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(run.status, r.status) << r.bytes;
    // Run alone, the program shows its message file's text and removes the file.
    EXPECT_NE((run.out + run.err).find(r.message), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.vif"))) << r.bytes;
  }
  EXPECT_EQ(listDoc("<!OPS, Version = 10.0>\n<!End Declarations>\nnew\n").status, 0);
}

// The drawing's arcs whose points fit no ellipse are drawn as circular arcs
// through their points, with no message of an error (there was one for each,
// with status 0).
TEST(Fromil5, ArcsThatFitNoEllipseAreDrawnAsCircularArcs) {
  ScratchDir d;
  writeFile(d.file("in.doc"), readFile(std::string(KV_TEST_DATA) + "/drawing.doc"));
  KitRun run = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ((run.out + run.err).find("Error with arc"), std::string::npos) << run.out;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  const std::string listing = readFile(d.file("out.txt"));
  size_t arcs = 0;
  for (size_t at = listing.find("{GRCLOSED = #3}"); at != std::string::npos; at = listing.find("{GRCLOSED = #3}", at + 1))
    ++arcs;
  EXPECT_GE(arcs, 1u) << listing;
}

// Cut and scrambled documents end with a stream or an error code, never a fault.
TEST(Fromil5, BadInputNeverFaults) {
  for (const char* name : {"report.doc", "frames.doc", "tables.doc", "drawing.doc", "images.doc", "straddles.doc"}) {
  std::string doc = readFile(std::string(KV_TEST_DATA) + "/" + name);
  ASSERT_FALSE(doc.empty());
  for (const auto& [cut, bytes] : damagedCopies(doc, 0, 7, 30, 11, 90)) {
    ScratchDir d;
    writeFile(d.file("in.doc"), bytes);
    KitRun run = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
    EXPECT_TRUE(run.status == 0 || run.status == 8 || run.status == 24) << name << " " << cut << ": " << run.status;
  }
  }
}

// A document that ends inside its header, a command or a table is reported as
// cut and the run fails, the part before the cut still written; one cut in
// plain text shows no sign of it. Both editions' readers.
TEST(Fromil5, CutDocumentsAreReported) {
  const char* const command = "inside an open command";
  struct Cut {
    const char* program;
    std::string doc;
    const char* where;  // as the report names it; null: not reported
    const char* kept = "first";
  } cuts[] = {
      {"fromil5", kHead + "<!End Declarations>\nfirst\n<Frame, Name = \"f\", Width = 1 inches", command},
      {"fromil5", kHead + "<!End Declarations>\nfirst\n" + kFrame.substr(0, kFrame.size() - 2) +
                      ", Diagram = V11,\n(g9,1,0,\n (v7,5,0,0,1.0,2.0", command},
      {"fromil5", kHead + "<!End Declarations>\nfirst\n<Table, Columns = 2>\n<Row>\n<Cell>a\n<Cell>b",
       "inside an open table"},
      {"fromil", "<!OPS, Version = 7.0>\n<!End Declarations>\nfirst\n<Table, Columns = 2>\n<Row>\n<Ce", command},
      {"fromil", "<!OPS, Versio", "inside its header", ""},
      {"fromil", "<!OPS, Version = 7.0", "inside its header", ""},
      {"fromil5", kHead + "<!End Declarations>\nfirst\n<Table, Columns = 2>\n<Row>\n<Cell>a\n<End Table>\nmo", nullptr},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(std::string(c.program) + " " + c.doc);
    ScratchDir d;
    writeFile(d.file("in.doc"), c.doc);
    KitRun run = runKit(c.program, {"in.doc", "out.vif"}, d.path);
    const std::string said = run.out + run.err;
    EXPECT_EQ(run.status, c.where ? 24 : 0) << said;
    if (c.where) {
      EXPECT_NE(said.find(std::string("The document is cut short: it ends ") + c.where +
                          ".\nThe part before the cut was written."),
                std::string::npos)
          << said;
    }
    EXPECT_NE(readFile(d.file("out.vif")).find(c.kept), std::string::npos);
  }
}

// A table's end, row or cell with no table open is damage: both editions pass
// over it with a note and convert the rest.
TEST(Fromil5, StrayTableEndIsPassedOverWithANote) {
  struct Case {
    const char* program;
    std::string doc;
    std::vector<std::string> kept;
    const char* note = "A table's end stands where no table is open";
  } cases[] = {
      {"fromil5", "<!OPS=8><End Table", {}},
      {"fromil5", "<!OPS, Version = 8.0>\n<!End Declarations>\nText\n<End Table>\nMore\n", {"Text", "More"}},
      {"fromil", "<!OPS, Version = 7.0>\n<!End Declarations>\nText\n<End Table>\nMore\n", {"Text", "More"}},
      // il5-stray-row.doc and il5-stray-cell.doc
      {"fromil5", "<!OPS, Version = 8.0>\n<!End Declarations>\nText\n<Row>\nMore\n", {"Text", "More"},
       "A table's row or cell stands where no table is open"},
      {"fromil5", "<!OPS, Version = 8.0>\n<!End Declarations>\nText\n<Cell>\nMore\n", {"Text", "More"},
       "A table's row or cell stands where no table is open"},
      {"fromil5", kHead + "<!End Declarations>\n<Row>\n<Cell>x\n", {"x"},
       "A table's row or cell stands where no table is open"},
      {"fromil", "<!OPS, Version = 7.0>\n<!End Declarations>\nText\n<Row>\nMore\n", {"Text", "More"},
       "A table's row or cell stands where no table is open"},
      {"fromil", "<!OPS, Version = 7.0>\n<!End Declarations>\nText\n<Cell>\nMore\n", {"Text", "More"},
       "A table's row or cell stands where no table is open"},
  };
  for (const Case& k : cases) {
    ScratchDir d;
    writeFile(d.file("in.doc"), k.doc);
    KitRun run = runKit(k.program, {"in.doc", "out.vif"}, d.path);
    const std::string said = run.out + run.err + readFile(d.file("vdErrMsg.333"));
    EXPECT_EQ(run.status, 24) << k.program << ": " << k.doc << said;
    EXPECT_NE(said.find(k.note), std::string::npos) << said;
    const std::string vif = readFile(d.file("out.vif"));
    EXPECT_EQ(vif.compare(0, 3, std::string("\0\xF0\x01", 3)), 0) << k.doc;
    size_t at = 0;
    for (const std::string& t : k.kept) {
      at = vif.find(t, at);
      EXPECT_NE(at, std::string::npos) << k.program << ": " << t;
    }
  }
}

// Numbers of damaged documents past what their fields hold (an arc's angle that
// is no number, a colour of eleven digits, a line spacing of millions of lines)
// are held to the field before use.
TEST(Fromil5, NumbersPastTheirFieldsAreHeld) {
  for (const char* name : {"nan-arc.doc", "font-colour-digits.doc", "line-spacing-digits.doc"}) {
    ScratchDir d;
    std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/" + name, d.file("in.doc"));
    KitRun run = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
    EXPECT_TRUE(run.status == 0 || run.status == 24) << name << ": " << run.status << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << name << run.err;
  }
}

// A table's column count is bounded by the byte its column records number them
// in: a count past it is refused with a message before any column is written (it
// once made gigabytes of empty columns), the largest count is read.
TEST(Fromil5, RefusesTablesOfMoreColumnsThanAStreamHolds) {
  for (const char* count : {"256", "99999999", "2147483647", "99999999999999999999"}) {
    ScratchDir d;
    writeFile(d.file("in.doc"), kHead + "<!End Declarations>\n<Table, Columns = " + count +
                                    ">\n<Row>\n<Cell>a\n<End Table>\n");
    KitRun run = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(run.status, 24) << count;
    EXPECT_NE((run.out + run.err).find("columns; a table has at most 255."), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.vif"))) << count;
  }
  Listing l = listDoc(kHead + "<!End Declarations>\n<Table, Columns = 255>\n<Row>\n<Cell>a\n<End Table>\n");
  EXPECT_EQ(l.status, 0);
  EXPECT_NE(l.text.find("{TBLCOL   = #255}"), std::string::npos);
}

// A table's border rules follow its format and the colours: the same table
// given a heavier top border, given it again, after a table of another name,
// and read after the colour map has made its black another colour.
TEST(Fromil5, TableBordersFollowTheirFormat) {
  const std::string table = "<Row>\n<Cell>a\n<End Table>\n\n";
  Listing l = listDoc(kHead + "<!End Declarations>\n<Table, Columns = 1>\n" + table +
                      "<Table, Columns = 1, Top Border Weight = 3>\n" + table +
                      "<Table, Columns = 1, Top Border Weight = 3>\n" + table + "<Table, \"x\", Columns = 1>\n" +
                      table + "<Table, Columns = 1>\n" + table +
                      "<!Colors, C7 = 100, 0, 0, 0>\n\n<Table, Columns = 1>\n" + table);
  ASSERT_EQ(l.status, 0) << l.err;
  // Each table's weights and colours from its start to its columns.
  std::vector<std::string> starts;
  for (size_t at = 0; (at = l.text.find("{TBLOBJ   = ", at)) != std::string::npos; ++at) {
    if (l.text.compare(at, 16, "{TBLOBJ   = #0}\n") == 0) continue;
    std::string rules;
    for (size_t line = at; line < l.text.find("{TBLCOL", at); line = l.text.find('\n', line) + 1) {
      const std::string text = l.text.substr(line, l.text.find('\n', line) - line);
      if (text.starts_with("{RULEDRAW") || text.starts_with("{COLOR")) rules += text.substr(12, text.size() - 13) + ";";
    }
    starts.push_back(rules);
  }
  const std::string black = "LINE_ R00, G00, B00;", cyan = "LINE_ R00, Gff, Bff;";
  auto rules = [](const std::string& top, const std::string& colour) {
    return top + "L;" + colour + "8L;" + colour + "8L;" + colour + "8L;" + colour;
  };
  EXPECT_EQ(starts, (std::vector<std::string>{rules("8", black), rules("24", black), rules("24", black),
                                              rules("8", black), rules("24", black), rules("24", cyan)}));
}

// Tables longer than the straddle matrix: past row 150 the rows ahead are
// scanned again, so every row is written, in order, and a vertical straddle far
// down the table still makes one row of its region.
TEST(Fromil5, LongTablesAreScannedAgain) {
  for (int rows : {201, 450}) {
    std::string text = "<Table, Columns = 2>\n";
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i);
      const bool covered = i == rows - 2;  // the second column straddles the last three rows
      text += "<Row>\n<Cell>r" + n + "\n<Cell" + std::string(covered || i == rows - 1 ? ", Straddle = Vertical>" : ">") +
              (covered || i == rows - 1 ? "" : "s" + n) + "\n";
    }
    text += "<End Table>\nafter\n";
    ScratchDir d;
    writeFile(d.file("in.doc"), kHead + "<!End Declarations>\n" + text);
    ASSERT_EQ(runKit("fromil5", {"in.doc", "out.vif"}, d.path).status, 0) << rows;
    ASSERT_EQ(runKit("tocode", {"out.vif", "list.txt"}, d.path).status, 0);
    const std::string list = readFile(d.file("list.txt"));
    // The region's three rows are one: rows - 2 rows in all.
    size_t starts = 0;
    for (const std::string& line : textLines(list)) starts += line == "{TBLROW   = #1}";
    EXPECT_EQ(starts, size_t(rows - 2)) << rows;
    std::vector<std::string> order;
    for (int i = 0; i < rows - 3; ++i) order.push_back(std::string(1, 'r').append(std::to_string(i)));
    order.insert(order.end(), {"{VERSTRAD = #3}", "s" + std::to_string(rows - 3), "{TBLOBJ   = #0}", "after"});
    EXPECT_TRUE(holdsInOrder(list, order)) << rows;
  }
}

// Text blocks nested in frames of text blocks, thousands deep: the deepest are
// read over and counted, the reading ends with the count as its note (24).
TEST(Fromil5, NestedTextBlocksStayBounded) {
  std::string doc = kHead + "<!End Declarations>\n", close;
  for (int i = 0; i < 3000; ++i) {
    doc += "<Frame, Name = \"f\", Width = 1 inches, Height = 1 inches, Diagram = V11,"
           "(g9,1,0,(T15,1,0,0,0.5,0.25,7,127,0,7,0,1,0,3,x";
    close += "<End Text>)))>";
  }
  ScratchDir d;
  writeFile(d.file("in.doc"), doc + close + "\n");
  KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_NE(r.out.find("not converted"), std::string::npos) << r.out;
}

// An EPSI object made by ps2epsi: its PostScript, given in data lists of 4000
// bytes, is copied whole into a side file that ghostscript reads, named in the
// stream; its preview polygon is not drawn.
TEST(Fromil5, EpsiGoesToASideFile) {
  if (!onSystemPath("ps2epsi") || !onSystemPath("gs")) GTEST_SKIP() << "ghostscript missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("box.ps"), "%!PS\nnewpath 10 10 moveto 60 10 lineto 60 40 lineto closepath stroke\nshowpage\n");
  ASSERT_EQ(runProgram("/usr/bin/ps2epsi", {"box.ps", "box.eps"}, d.path).status, 0);
  std::string eps = readFile(d.file("box.eps"));
  ASSERT_FALSE(eps.empty());
  std::string doc = kHead + "<!End Declarations>\nbefore<Frame, Name = \"e\", Width = 2 inches, Height = 1 inches, "
                    "Diagram = V11,\n(g9,1,0,\n(n6,1,0,0,0,0,1,0,0,1,0,0,0,0,\n"
                    "(p8,1,0,0,1,7,0,(v7,1,0,0,0,0,1,1,7,0,1,0)),\n";
  for (size_t at = 0; at < eps.size(); at += 4000) {
    std::string chunk = eps.substr(at, 4000);
    char head[32];
    snprintf(head, sizeof head, "(X0,2,%04zx)\n", chunk.size());
    doc += head + chunk;
  }
  doc += "(X0,2,0000)\n))>after\n";
  writeFile(d.file("in.doc"), doc);
  // Run alone, the reader puts its side files beside its stream.
  KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"before", "{FRAMPROP = #9}", "{GROBJECT = #1}", "{GRPOINT  = X:0, Y:0}",
                                     "{GRPOINT  = X:1000, Y:0}", "{GRPOINT  = X:0, Y:1000}", "{GRFILE   = \"vdepsi.1\"}",
                                     "{GROBJECT = #0}", "{FRAMPROP = #1}", "{FRAMETYP = #0}", "after"}));
  EXPECT_EQ(listing.find("{GROUPTYP = #2}"), std::string::npos);
  EXPECT_EQ(readFile(d.file("vdepsi.1")), eps);
  KitRun gs = runProgram("/usr/bin/gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "-q", "vdepsi.1"},
                         d.path);
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
}

// The class list holds 3000 classes, "paragraph" among them: the 3000th
// declaration is dropped (its component is unknown, its text kept); a known
// name is redefined in place.
TEST(Fromil5, ClassListIsBounded) {
  std::string decls;
  for (int i = 1; i <= 3000; ++i) {
    decls += "<!Class, \"c" + std::to_string(i) + "\">\n";
    if (i == 10) decls += "<!Class, \"c5\", Left Margin = 1 inches>\n";
  }
  Listing l = listDoc(kHead + decls + "<!End Declarations>\n<\"c2999\">kept\n\n<\"c3000\">dropped\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{FORMDEF  = \"c5\"}", "{FORMDEF  = \"c5\"}", "{LBLKIND  = 1000}",
                                    "{FORMDEF  = \"c2999\"}", "{FORMCALL = \"c2999\"}", "kept", "dropped"}));
  EXPECT_EQ(l.text.find("c3000"), std::string::npos);
}

// The font list holds 120 entries, the built-in one among them: a font declared
// beyond them is unknown and falls back to entry 0.
TEST(Fromil5, FontListIsBounded) {
  std::string fonts = "<!Fonts";
  for (int i = 1; i <= 125; ++i) fonts += ", F" + std::to_string(i) + " = Helvetica " + std::to_string(i % 20 + 6);
  Listing l = listDoc(kHead + fonts + ">\n<!End Declarations>\na<F119>b<F120>c\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"a", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 2500}", "b",
                                    "{FONTNAME = \"Classic\"}", "{FONTSIZE = 1000}", "c"}));
}

// What the reader does not convert is counted aloud and in a note beside the
// source, and the run fails with 24 (here an equation that a placeholder call-out
// stands for); the rest is converted. A document cut short as well keeps both notes.
TEST(Fromil5, SaysWhatItLeftOut) {
  ScratchDir d;
  writeFile(d.file("in.doc"), kHead + "<!End Declarations>\nbefore<Frame, Name = \"f\", Diagram = V11, "
                              "(g9,1,0),\n"
                              "(m9,2,0,0,1,0.5,tims10b,x+y=z,(D0,3,abc)))>after\n");
  KitRun r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  EXPECT_EQ(r.status, 24);
  const std::string note = "1 graphic objects or covered table cells were not converted.";
  EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
  KitRun l = runKit("tocode", {"out.vif", "out.txt"}, d.path);
  ASSERT_EQ(l.status, 0);
  EXPECT_TRUE(holdsInOrder(readFile(d.file("out.txt")),
                           {"before", "{FRAMETYP = \"f\"}", "{GROUPTYP = #1}", "{GROUPTYP = #0}", "{CALLOUT  = #1}",
                            "{GRPOINT  = X:1000, Y:750}", "{FONTNAME = \"Times\"}", "{CALLOUT  = #2}", "???EQ???",
                            "{CALLOUT  = #0}", "{FRAMETYP = #0}", "after"}));
  writeFile(d.file("in.doc"), readFile(d.file("in.doc")) + "<Frame, Name = \"g\", Width = 1 inches");
  r = runKit("fromil5", {"in.doc", "out.vif"}, d.path);
  EXPECT_EQ(r.status, 24);
  EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The document is cut short: it ends inside an open command."), std::string::npos) << r.err;
}

// The text of the fixture as the paragraphs a reader of the target finds.
const std::vector<std::string> kReportParas = {"Quarterly report", "Sales in Europe and the caf\xc3\xa9 chain rose.",
                                               "First line", "second line"};

std::string withoutTabs(std::string s) {
  std::string out;
  for (char c : s) out += c == '\t' ? ' ' : c;
  return out;
}

// A fixture through the driver into a WordPerfect 5.1 document, as one of
// libwpd's programs (wpd2text, wpd2html) reads it.
std::string wp5Text(const std::string& fixture, const std::string& reader = "wpd2text") {
  KitChain c({"fromil5", "towp5"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/" + fixture, c.d.file(fixture));
  KitRun r = runKit("convdriver",
                    {"-p", c.mods, "-im", "fromil5", "-om", "towp5", "-ov", "51", "-o", "out.wp", fixture}, c.d.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  KitRun text = runProgram("/usr/bin/" + reader, {"out.wp"}, c.d.path);
  EXPECT_EQ(text.status, 0) << text.err;
  return text.out;
}

// A fixture through the driver into a Dedir document, as the suite's plain-text
// program reads it.
std::vector<std::string> dedirLines(const std::string& fixture) {
  KitChain c({"fromil5", "tokv4"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/" + fixture, c.d.file(fixture));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromil5", "-om", "tokv4", "-o", "out.kw", fixture},
                    c.d.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  KitRun text = runProgram(binDir() + "/plaindoc", {"-o", "-p", "out.kw", "out.txt"}, c.d.path);
  EXPECT_EQ(text.status, 0) << text.err;
  return textLines(readFile(c.d.file("out.txt")));
}

TEST(Fromil5, ChainToWordPerfect5ReadsBackWithLibwpd) {
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  std::string out = wp5Text("report.doc");
  std::vector<std::string> got = textLines(out);
  ASSERT_EQ(got.size(), 4u) << out;
  EXPECT_EQ(got[0], kReportParas[0]);
  EXPECT_EQ(withoutTabs(got[1]).substr(0, kReportParas[1].size()), kReportParas[1]);
  EXPECT_NE(got[1].find("North\tSouth"), std::string::npos) << got[1];
  EXPECT_EQ(got[2], kReportParas[2]);
  EXPECT_EQ(got[3], kReportParas[3]);
}

TEST(Fromil5, ChainToDedirReadsBack) {
  std::vector<std::string> got = dedirLines("report.doc");
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], kReportParas[0]);
  // The suite's plain text is Latin-1.
  EXPECT_EQ(withoutTabs(got[1]).substr(0, 40), "Sales in Europe and the caf\xe9 chain rose.");
}

// A document with frames: the text around a figure, a footnote, a footer and a
// frame sharing a master's drawing reaches both targets whole, the footnote as
// one.
TEST(Fromil5, FramesKeepTheTextAroundThem) {
  const std::vector<std::string> paras = {"Text before a figure and after it.", "A note ends here.",
                                          "The logo once more."};
  EXPECT_EQ(dedirLines("frames.doc"), paras);
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  std::string out = wp5Text("frames.doc");
  EXPECT_TRUE(holdsInOrder(out, {paras[0], "A note[1] ends here.", "[1]", paras[2]})) << out;
}

// The document through the driver's chain of fromil5 and tokv4 into out.kw.
KitRun toDedir(const KitChain& c, const std::string& doc) {
  writeFile(c.d.file("in.doc"), doc);
  return runKit("convdriver", {"-p", c.mods, "-im", "fromil5", "-om", "tokv4", "-o", "out.kw", "in.doc"},
                c.d.path);
}

// A footnote whose text holds an equation's frame (as toil5 writes a
// WordPerfect note with an equation): the inner frame is a frame of its own in
// the note's text, and the note closes once after it, so that the Dedir
// document holds the note with its words and the equation's frame inside it.
// The inner frame's end closed the note's text and frame, and the note came
// back as a picture of its words without the equation.
TEST(Fromil5, EquationInAFootnoteStaysInTheNote) {
  const std::string doc = readFile(std::string(KV_TEST_DATA) + "/note-equation.doc");
  Listing l = listDoc(doc);
  ASSERT_EQ(l.status, 0) << l.err;
  // The equation's frame keeps its size (0.586 by 6.301 inches, read to the
  // hundredth, with the tenth every frame gets around it), where it was fitted
  // to the note's text page of 0.1 inch and came back 0.2 inch high.
  EXPECT_TRUE(holdsInOrder(l.text, {"{FTNCONT  = 1}", "{FRAMETYP = \"Footnote\"}", " will be more complicated",
                                    "{FRAMETYP = \"At Anchor\"}", "{GRSIZE   = X:6400, Y:690}",
                                    "x = sqrt {1 over 3}", "{CALLOUT  = #0}",
                                    "{GROUPTYP = #0}", "{FRAMETYP = #0}", "{CALLOUT  = #0}", "{GROUPTYP = #0}",
                                    "{FRAMETYP = #0}", "{FTNCONT  = #0}"}))
      << l.text;

  KitChain c({"fromil5", "tokv4"});
  KitRun r = toDedir(c, doc);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string dedir = readFile(c.d.file("out.kw"));
  const size_t body = dedir.find("<start_footnote");
  ASSERT_NE(body, std::string::npos) << dedir;
  // The note's words and the equation's frame stand between its start and end.
  const size_t words = dedir.find("<T \" will be more complicated \" >", body);
  const size_t inset = dedir.find("local_inset", body);
  const size_t end = dedir.find("<end_footnote", body);
  EXPECT_TRUE(words < inset && inset < end && end != std::string::npos) << dedir.substr(body);
  ASSERT_EQ(runKit("fromkv4", {"out.kw", "again.vif"}, c.d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"again.vif", "again.txt"}, c.d.path).status, 0);
  const std::string again = readFile(c.d.file("again.txt"));
  EXPECT_TRUE(holdsInOrder(again, {"{FTNCONT  = #1}", " Test footnote 2. This", " will be more complicated",
                                   "{FRAMETYP = \"object1\"}", "x = sqrt {1 over 3}", "{FRAMETYP = #0}", "{FTNCONT  = #0}"}))
      << again;
}

// A footnote in a table cell's text ends where its frame ends, inside the cell,
// which goes on after it: the Dedir document holds the note whole and a strict
// reader takes it. The frame's end ended the cell before the note, whose body
// then held the cell's end (read as a cell without a row).
TEST(Fromil5, NoteInACellClosesInsideTheCell) {
  const std::string doc = readFile(std::string(KV_TEST_DATA) + "/note-in-cell.doc");
  Listing l = listDoc(doc);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{TBLCELL  = #1}", "Cell with note", "{FTNCONT  = 1}",
                                    " Note inside a cell walnut", "{FTNCONT  = #0}", "{TBLCELL  = #0}",
                                    "{TBLROW   = #0}"}))
      << l.text;
  KitChain c({"fromil5", "tokv4"});
  KitRun r = toDedir(c, doc);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string dedir = readFile(c.d.file("out.kw"));
  const size_t body = dedir.find("<start_footnote"), end = dedir.find("<end_footnote", body);
  ASSERT_TRUE(body != std::string::npos && end != std::string::npos) << dedir;
  EXPECT_NE(dedir.find("Note inside a cell walnut", body), std::string::npos);
  EXPECT_EQ(dedir.substr(body, end - body).find("<CE"), std::string::npos) << dedir.substr(body, end - body);
  KitRun strict = runProgram(binDir() + "/docresave", {"out.kw", "again.kw"}, c.d.path);
  EXPECT_EQ(strict.status, 0) << strict.err;
}

// A table's cells reach both targets: libwpd finds the eight cells (the first
// straddling two columns) with their text in order, the suite's reader their
// rows; a frame standing for a cell is as wide as its column (1.425 inches of
// the 5.7 shared 2:1:1).
// The texts of the cells of an HTML page, tags left out.
std::vector<std::string> htmlCells(const std::string& html) {
  std::vector<std::string> cells;
  for (size_t at = 0; (at = html.find("<td", at)) != std::string::npos; ++at) {
    size_t end = html.find("</td>", at);
    std::string cell = html.substr(at, end - at), text;
    bool tag = false;
    for (size_t i = cell.find('>') + 1; i < cell.size(); ++i) {
      if (cell[i] == '<') tag = true;
      if (!tag && cell[i] != '\n') text += cell[i];
      if (cell[i] == '>') tag = false;
    }
    cells.push_back(text);
  }
  return cells;
}

// A table whose four rows make one vertical-straddle region reaches both
// targets as one row of three cells, each with its column's texts (a covered
// cell below a text leaves an empty paragraph).
TEST(Fromil5, StraddleRegionsReachBothTargets) {
  EXPECT_EQ(dedirLines("straddles.doc"), (std::vector<std::string>{"a\t\td\t\tg\t\tj\t\tbc\t\t\th\t\t\tl\t\t", "after"}));
  if (!onSystemPath("wpd2html")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  std::string html = wp5Text("straddles.doc", "wpd2html");
  EXPECT_EQ(htmlCells(html), (std::vector<std::string>{"adgj", "bch", "l"}));
  EXPECT_EQ(html.find("<tr", html.find("<tr") + 1), std::string::npos) << html;
}

TEST(Fromil5, TablesReachBothTargets) {
  Listing l = listDoc(readFile(std::string(KV_TEST_DATA) + "/tables.doc"));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{TBLOBJ   = \"prices\"}", "{TBLWIDE  = 2850}", "{TBLWIDE  = 1425}",
                                    "{TBLWIDE  = 1425}", "{TBLPROP  = #5}", "Logo", "{TBLCELL  = #0}",
                                    "{TBLCELL  = #1}", "{FRAMETYP = \"mark\"}", "{GRSIZE   = X:1525, Y:600}",
                                    "{FRAMETYP = #0}", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "none"}));
  EXPECT_EQ(dedirLines("tables.doc"),
            (std::vector<std::string>{"Prices", "Item and size\t\tPrice\t\t", "Tea\t\tLarge\t\t3.50\t\t",
                                      "Logo\t\t\t\tnone\t\t", "After the table."}));
  if (!onSystemPath("wpd2html")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  std::string html = wp5Text("tables.doc", "wpd2html");
  EXPECT_EQ(htmlCells(html), (std::vector<std::string>{"Item and size", "Price", "Tea", "Large", "3.50", "Logo", "", "none"}));
  EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
}

}  // namespace
