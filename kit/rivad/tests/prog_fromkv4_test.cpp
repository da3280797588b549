// fromkv4 run as a program over Dedir documents: the stream it writes listed by
// tocode and checked record by record (header check, prefix, paragraphs, text,
// footnotes, fields, sections with headers and footers), the documents that
// tokv4 and the suite's document library write, and malformed input.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

#include "fromkv4_listing.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }
std::string docData(const std::string& name) { return std::string(KV_DOC_DATA) + "/" + name; }

const char* const kHead = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n";

// A document with the given prefix statements and flow.
std::string doc(const std::string& prefix, const std::string& flow, const std::string& after = "") {
  return std::string(kHead) + prefix + "<start_flow>\n" + flow +
         "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750>\n<end_flow>\n" + after +
         "<end_document>\n*END RIVAD\n";
}

const std::string kNormal = "<style \"Normal\" size:10 face:\"Times\" justifyLeft>\n";

TEST(Fromkv4Head, StreamHeadAndPlainText) {
  Listing l = convert(doc(kNormal, "<text \"Hello world.\">\n<para \"Normal\">\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  ASSERT_GE(l.lines.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(l.lines.begin(), l.lines.begin() + 14),
            (std::vector<std::string>{"{IPROGNUM = #42}", "{DEFUNITS = #2}", "{FONTUNIT = #4}", "{LINEUNIT = #2}",
                                      "{PAGEUNIT = #2}", "{TABSUNIT = #2}", "{INDTUNIT = #2}",
                                      "{MVERSION = \"3.5.09.01.99\"}", "{PAGEPROP = #27}", "{PAGEPROP = #19}",
                                      "{FIRSTPG  = #1}", "{SUPPORT  = #2}", "{SUPPORT  = #6}", "{SUPPORT  = #0}"}));
  EXPECT_TRUE(inOrder(l, {"{FTNDEF   = \"eop_lc_roman\"}", "{FTNSTRM  = \"eop_arabic\"}", "{FONTSIZE = 1000}",
                          "{FORMDEF  = \"Normal\"}", "{FORMDEF  = #0}", "{SECTION  = #1}", "{PAGEWIDE = 8500}",
                          "{SECTION  = #0}", "{FORMCALL = \"Normal\"}", "{PARSTART = #0}", "Hello world.",
                          "{CR$$$$$$}"}));
}

// The header check and the lexical layer, one document per case.
struct HeadCase {
  const char* what;
  std::string text;
  int status;
  std::string message;  // on standard error, or the text expected in the listing
};

TEST(Fromkv4Head, FileCheckAndScannerCases) {
  const std::string flowPre = kNormal;
  const HeadCase cases[] = {
      {"*START form", "*START RIVAD VERSION=420/320\n<Corvex Dedir>\n" + kNormal +
                          "<start_flow>\n<T \"ok\">\n<P \"Normal\">\n<section>\n<end_flow>\n<end_document>\n*END RIVAD\n",
       0, "ok"},
      {"version 399", "*BEGIN RIVAD VERSION=399\n<Corvex Dedir>\n", 24, "Unsupported Corvex Dedir Version: 3.99"},
      {"version 250", "*BEGIN RIVAD VERSION=250\n<Corvex Dedir>\n", 24, "Unsupported Corvex Dedir Version: 2.50"},
      {"version 150", "*BEGIN RIVAD VERSION=150\n<Corvex Dedir>\n", 24, "Unsupported Corvex Dedir Version: 1.0"},
      {"another first statement", "*BEGIN RIVAD VERSION=420\n<Corvex Sheet 2>\n", 24,
       "Unable to process 'Corvex Sheet 2' documents."},
      {"no start_flow", std::string(kHead) + kNormal + "<T \"x\">\n", 24, "Process Error: start_flow not found."},
      {"wrong header line", "Hello, this is plain text\n", 8, "source file type is not as specified"},
      {"integers with the mend", doc("", "<T \"a\">\n<P \"none\" leftIndent:40000 firstIndent:40000>\n"), 0,
       "{LBLKIND  = 40000L}"},
      {"minus apart from digits", doc("", "<T \"a\">\n<P \"none\" leftIndent:- 700 firstIndent:- 700>\n"), 0,
       "{LBLKIND  = 700}"},
      {"a 100-letter name", doc("<style \"" + std::string(100, 'n') + "\">\n", "<T \"a\">\n<P \"x\">\n"), 0,
       "{FORMDEF  = \"" + std::string(79, 'n') + "\"}"},
      {"a continued quoted string", doc(kNormal, "<T \"one \\\n two\">\n<P \"Normal\">\n"), 0, "one two"},
      {"^oj and ^aj", doc(kNormal, "<T \"caf^oj\">\n<P \"Normal\">\n"), 0, "{SPECIALC = \"eacute\"}"},
      {"< and > inside quoted strings", doc(kNormal, "<T \"a<b>c\" bold>\n<P \"Normal\">\n"), 0, "a<b>c"},
      {"two line feeds", doc(kNormal, "<T \"one\">\n\n\n<T \" two\">\n<P \"Normal\">\n"), 0, "two"},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l = convert(c.text);
    EXPECT_EQ(l.status, c.status) << l.err;
    // tocode folds long strings: compare without its line breaks.
    std::string flat = l.text;
    flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
    if (c.status == 0)
      EXPECT_NE(flat.find(c.message), std::string::npos) << l.text;
    else
      EXPECT_NE(l.err.find(c.message), std::string::npos) << l.err;
  }
}

TEST(Fromkv4Head, RefusedDocumentsLeaveNoStream) {
  Listing l = convert("*BEGIN RIVAD VERSION=399\n<Corvex Dedir>\n" + kNormal + "<start_flow>\n<T \"x\">\n");
  EXPECT_EQ(l.status, 24);
  EXPECT_TRUE(l.lines.empty()) << l.text;  // a failing run makes no target
}

TEST(Fromkv4Prefix, StylesInheritWaitAndSeriesLevels) {
  std::string prefix =
      "<style \"Child\" parent \"Base\" italic>\n"
      "<style \"Base\" size:14 bold face:\"Helvetica\">\n"
      "<style \"Grand\" parent \"Base\" leftIndent:500>\n"
      "<end_styles>\n"
      "<series \"Steps\" 0 1 2>\n"
      "<series \"Big\" 1003 7>\n"
      "<color \"Ink\":0:0:0:255>\n";
  Listing l = convert(doc(prefix, "<T \"a\">\n<P \"Child\">\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  // Base is written first; Grand copies it at once; Child waited for it.
  EXPECT_TRUE(inOrder(l, {"{FORMDEF  = \"Base\"}", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1400}",
                          "{FONTATTR = #2}", "{FORMDEF  = #0}", "{FORMDEF  = \"Grand\"}", "{HANGIND  = 500}",
                          "{FONTATTR = #2}", "{FORMDEF  = #0}", "{FORMDEF  = \"Child\"}", "{FONTSIZE = 1400}",
                          "{FONTATTR = #3}", "{FORMDEF  = #0}"}));
  EXPECT_TRUE(inOrder(l, {"{ANUMDEF  = \"Steps\"}", "{ANUMLEV  = #1}", "{ANUMSYM  = #0}", "{ANUMPRE  = #0}",
                          "{ANUMSUF  = #0}", "{ANUMLSUF = #0}", "{ANUMSET  = #0}", "{ANUMDIS  = #2}",
                          "{ANUMLEV  = #2}", "{ANUMSYM  = #3}", "{ANUMLEV  = #3}", "{ANUMSYM  = #4}",
                          "{ANUMDEF  = #0}", "{ANUMDEF  = \"Big\"}", "{ANUMSYM  = #1}", "{ANUMSYM  = #0}"}));
}

TEST(Fromkv4Prefix, ColoursAndAsteriskLines) {
  // Two colour statements overwrite the first two entries; built-in names after
  // them are still found, and an unknown name takes the second entry.
  std::string prefix = kNormal + "<color \"Ink\":0:0:0:255>\n<color \"Rose\":0:128:0:0>\n";
  std::string flow =
      "<T \"a\" color:\"Ink\">\n<T \"b\" color:\"Dark Purple\">\n<T \"c\" color:\"Nope\">\n"
      "*BEGIN EQUATION\n<T \"eq\">\nx + y\n*END EQUATION\n<T \"d\">\n<P \"Normal\">\n";
  Listing l = convert(doc(prefix, flow));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{COLOR    = TEXT_ R00, G00, B00}", "a", "{COLOR    = TEXT_ Rba, G55, Bd3}", "b",
                          "{COLOR    = TEXT_ Rff, G7f, Bff}", "c", "d"}));
  EXPECT_FALSE(has(l, "eq"));
}

TEST(Fromkv4Para, PropertiesLookAheadTabsAndBorders) {
  std::string flow =
      "<T \"first\" bold>\n<T \" plain\">\n"
      "<P \"Normal\" leftIndent:720 firstIndent:0 face:\"Courier\">\n"
      "<T \"hang\">\n<P \"Normal\" firstIndent:-360>\n"
      "<T \"box\">\n<P \"Normal\" bB:10:0:\"Black\" lB:10:0:\"Black\" shading:30:\"\":\"\":\"\">\n"
      "<T \"box2\">\n<P \"Normal\" bB:10:0:\"Black\" lB:10:0:\"Black\">\n";
  Listing l = convert(doc(kNormal, flow));
  ASSERT_EQ(l.status, 0) << l.err;
  // Text properties apply from the paragraph's style: the second run is not bold.
  EXPECT_TRUE(inOrder(l, {"{FONTATTR = #2}", "{PARSTART = #0}", "first", "{FONTATTR = #0}", " plain"}));
  // The implicit tab at the left indent and the default tabs up to the limit 6280.
  EXPECT_TRUE(inOrder(l, {"{TABCLR   = #0}", "{TABDEF   = #1}", "{TABFILL  = #32}", "{TABLEFT  = 720}",
                          "{TABLEFT  = 1000}", "{TABLEFT  = 6000}", "{TABDEF   = #0}"}));
  // "face" in a paragraph statement has no effect.
  EXPECT_FALSE(has(l, "{FONTNAME = \"Courier\"}"));
  // A negative first indent moves into the margin (the page has no inner margin).
  EXPECT_TRUE(inOrder(l, {" plain", "{LMARGIN  = 390}", "{RMARGIN  = 7750}", "{LBLKIND  = #0}", "{HANGIND  = 360}",
                          "{PARAIND  = #0}", "hang"}));
  EXPECT_FALSE(has(l, "{IN_MARG  = -360}"));
  // Shading 30 counts as 1; equal borders join the next paragraph (side 1).
  EXPECT_TRUE(inOrder(l, {"{OBJ_BORD = #1}", "{PATTERN  = #14}", "{XFPATTRN = #11}", "{B_TYPE   = #3}",
                          "{B_TYPE   = #1}", "{OBJ_BORD = #0}", "box"}));
}

// Every number of a stream within +-2^30: lengths past any page (saturated at
// the 32-bit range as they are read) made none that wrapped.
void expectNoWrappedNumbers(const Listing& l) {
  std::smatch m;
  for (std::string rest = l.text; std::regex_search(rest, m, std::regex("-?[0-9]{8,}")); rest = m.suffix())
    EXPECT_LE(std::abs(std::stoll(m.str())), 1ll << 30) << m.str();
}

// Margins, indents and tab stops of lengths past any page, level shifts included.
TEST(Fromkv4Para, LengthsPastAnyPageStayInRange) {
  const std::pair<const char*, const char*> cases[] = {
      {"<P \"Normal\">\n", "pageWidth:8 rightMargin:6666666100"},
      {"<P \"Normal\" leftIndent:-2147483648 firstIndent:0>\n", "pageWidth:8500"},
      {"<P \"Normal\" leftIndent:2147483647 rightIndent:-99999999999>\n", "leftMargin:-2147483648 pageWidth:2147483647"},
  };
  for (const auto& [para, section] : cases) {
    SCOPED_TRACE(std::string(para) + section);
    Listing l = convert(std::string(kHead) + kNormal + "<start_flow>\n<T \"x\">\n" + para + "<section " + section +
                        ">\n<end_flow>\n<end_document>\n*END RIVAD\n");
    ASSERT_EQ(l.status, 0) << l.err;
    expectNoWrappedNumbers(l);
  }
}

// A drawing's positions, and a picture's sizes and crop offsets, past any page
// (a crop offset of 2^31 - 1 made a clip side of -2147483597).
TEST(Fromkv4Para, DrawingAndPictureLengthsPastAnyPageStayInRange) {
  struct Case {
    const char* fixture;
    const char* from;
    const char* to;
  };
  const char* const picture = "<picture \"object1\" width:2100 height:1000 proportional >";
  const Case cases[] = {
      {"grsize.kw", "AT (50,377)", "AT (2147483647,-2147483648)"},
      {"grsize.kw", "AT (50,377)", "AT (-2147483648,2147483647)"},
      {"picture.kw", picture, "<picture \"object1\" width:2100 height:-2147483648 xOffset:2147483647 yOffset:-2147483648 >"},
      {"picture.kw", picture, "<picture \"object1\" srcWidth:2147483647 srcHeight:-2147483648 width:2100 height:1000 >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = readFile(dataFile(c.fixture));
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), strlen(c.from), c.to);
    Listing l = convert(text);
    ASSERT_EQ(l.status, 0) << l.err;
    expectNoWrappedNumbers(l);
  }
}

TEST(Fromkv4Text, CharactersTabsAndSpecials) {
  std::string flow =
      "<T \"a^^b \\\"q\\\" \">\n<T \"a7\" face:\"Symbol\">\n<T \"x\" face:\"Arial\">\n"
      "<T \"^aj12.50\">\n"
      "<P \"Normal\" localTabs dT:2000>\n";
  Listing l = convert(doc(kNormal, flow));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"a^b \"q\" ", "{FONTNAME = \"Symbol\"}", "{SPECIALC = \"alpha\"}", "7",
                          "{FONTNAME = \"Times\"}", "x", "{TABWIDTH = 285}", "{TABCHAR  = #46}", "{TABFILL  = #32}",
                          "{TABDECIM = 2000}", "12", "{TABDECIM = #0}", ".50"}));
}

// A text size past any font's makes the widest en space, not one that wrapped
// negative: the decimal tab's field is wider than at size 10.
TEST(Fromkv4Text, TabFieldOfAHugeSize) {
  Listing l = convert(doc("<style \"Normal\" size:99999999999 face:\"Times\" justifyLeft>\n",
                          "<T \"x\">\n<T \"^aj12.50\">\n<P \"Normal\" localTabs dT:2000>\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(l.text, m, std::regex("\\{TABWIDTH = (-?[0-9]+)L?\\}"))) << l.text;
  EXPECT_GT(std::stoll(m[1].str()), 285);
}

TEST(Fromkv4Text, FootnoteNumbering) {
  auto ref = [](const std::string& name, const std::string& value) {
    return "<S_F botPage footnote \"" + name + "\">\n<T \"footnote\">\n<FV>\n<T \"" + value + "\">\n<E_F>\n";
  };
  auto body = [](const std::string& name, const std::string& text) {
    return "<start_footnote \"" + name + "\">\n<S_F>\n<T \"footnote_body\">\n<FV>\n<T \"n\">\n<E_F>\n<T \"" + text +
           "\">\n<P \"Normal\">\n<end_footnote>\n";
  };
  std::string flow = "<T \"A\">\n" + ref("1", "1") + ref("2", "2") + ref("5", "5") + ref("s", "*") +
                     "<T \" end\">\n<P \"Normal\">\n";
  Listing l = convert(doc(kNormal, flow, body("1", "One.") + body("2", "Two.") + body("5", "Five.") + body("s", "Star.")));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"A", "{FTNSTRM  = \"eop_arabic\"}", "{FTNNUMB  = #2}", "{FTNREFER = #1}", "{FTNCONT  = #1}",
                          "One.", "{FTNCONT  = #0}", "{FTNREFER = #2}", "Two.", "{FTNSET   = #5}",
                          "{FTNSTRM  = \"eop_arabic\"}", "{FTNREFER = #5}", "Five.", "{FTNSTRM  = \"eop_string\"}",
                          "{FTNSTRNG = 42}", "{FTNNUMB  = #3}", "{FTNREFER = #1}", "Star.", "{FTNCONT  = #0}", " end"}));
}

TEST(Fromkv4Fields, ConvertedAndSkipped) {
  std::string prefix = kNormal + "<series \"Steps\" 1 trailer:\".\">\n";
  std::string flow =
      "<S_F>\n<T \"page_number\">\n<FV>\n<T \"twelve\">\n<E_F>\n"
      "<S_F>\n<T \"date 7\">\n<FV>\n<T \"today\">\n<E_F>\n"
      "<S_F>\n<T \"time format \\\"HH:mm:ss\\\"\">\n<FV>\n<T \"now\">\n<E_F>\n"
      "<S_F>\n<T \"series \\\"Steps\\\" -set 5\">\n<FV>\n<T \"I.\">\n<E_F>\n"
      "<S_F>\n<T \"index \\\"Fruit:Apple\\\" -see \\\"Tree\\\"\">\n<FV>\n<E_F>\n"
      "<S_F>\n<T \"xref \\\"target\\\"\">\n<FV>\n<T \"see it\">\n<E_F>\n"
      "<S_F fieldType:16>\n<T \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"\\\" -pass \\\"http://x/\\\"\">\n<FV>\n"
      "<T \"link\">\n<E_F>\n"
      "<S_F>\n<T \"merge \\\"a\\\"\">\n<FV>\n<T \"hidden\">\n<S_F>\n<T \"page_number\">\n<FV>\n<T \"1\">\n<E_F>\n<E_F>\n"
      "<S_F>\n<T \"glossary x\">\n<FV>\n<T \"gloss text\">\n<E_F>\n"
      "<P \"Normal\">\n";
  Listing l = convert(doc(prefix, flow));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{MERGTYPE = #0}", "{DATESEP  = #32}", "{DATEFORM = #9}", "{MERGTYPE = #1}",
                          "{TIMESEP  = #58}", "{TIMEFORM = #1}", "{MERGTYPE = #2}", "{ANUMBER  = \"Steps\"}",
                          "{ANUMLEV  = #1}", "{ANUMSET  = #5}", "{ANUMVAL  = #1}", "I.", "{ANUMVAL  = #0}",
                          "{ANUMBER  = #0}", "{INDEXTOK = #1: \"Fruit\"}", "{INDEXTOK = #1: \"Apple\"}",
                          "{INDEXTOK = #3: \"Tree\"}", "{INDEXTOK = #0}", "{X_REF    = \"target\"}",
                          "{XREFCONT = #1}", "see it", "{XREFCONT = #0}", "{X_REF    = #0}",
                          "{HYPERTXT = \"http://x/\"}", "{HYPERTXT = #3}", "{HYPERTXT = #12}", "{HYPTCONT = #1}",
                          "link", "{HYPTCONT = #0}", "{HYPERTXT = #0}", "gloss text"}));
  for (const char* value : {"twelve", "today", "now", "hidden"}) EXPECT_EQ(l.text.find(value), std::string::npos) << value;
  EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "{MERGTYPE = #0}"), 1);
}

// A series field's "-level n" is the stream's level n both ways: passes through
// fromkv4 and tokv4 keep every paragraph's level (and so its number).
TEST(Fromkv4Fields, SeriesLevelsSurviveRoundTrips) {
  auto number = [](int level) {
    return "<S_F>\n<T \"series \\\"Steps\\\" -level " + std::to_string(level) + "\">\n<FV>\n<T \"1\">\n<E_F>\n"
           "<T \" text\">\n<P \"Normal\">\n";
  };
  // The levels that the commands of a document name, in order.
  auto levels = [](const std::string& kw) {
    std::vector<int> out;
    for (size_t at = kw.find("-level "); at != std::string::npos; at = kw.find("-level ", at + 1))
      out.push_back(std::atoi(kw.c_str() + at + 7));
    return out;
  };
  // The numbers the writer shows: the values of the fields in order.
  auto values = [](const std::string& kw) {
    std::vector<std::string> out;
    for (size_t at = kw.find("<FV >\n<T \""); at != std::string::npos; at = kw.find("<FV >\n<T \"", at + 1))
      out.push_back(kw.substr(at + 10, kw.find('"', at + 10) - at - 10));
    return out;
  };
  const std::vector<int> want = {1, 2, 3, 2, 1};
  std::string flow;
  for (int level : want) flow += number(level);
  // Every level shows the levels above it (level 2 restarts under each level 1);
  // then levels shown from a level of their own ("from") keep it, and their
  // numbers start there: level 2 shows itself, level 3 levels 2 and 3 (the
  // writer wrote every "from" as 0, so each level showed all above it).
  struct Case {
    const char* props;
    const char* written;
    std::vector<std::string> numbers;
  };
  for (const Case& c : {Case{"multiLevel", "multiLevel from1:0 from2:0 from3:0", {"I", "I.I", "I.I.I", "I.II", "II"}},
                        Case{"multiLevel from1:1 from2:1", "multiLevel from1:1 from2:1 from3:0",
                             {"I", "I", "I.I", "II", "II"}}}) {
    ScratchDir d;
    std::string kw = doc(kNormal + "<series \"Steps\" 3 3 3 3 3 3 3 3 0 0 0 " + c.props + ">\n", flow);
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE(std::string(c.props) + ", pass " + std::to_string(pass));
      Listing l = convertIn(d, kw);
      ASSERT_EQ(l.status, 0) << l.err;
      KitRun r = runKit("tokv4", {"out.vif", "back.kw"}, d.path);
      ASSERT_EQ(r.status, 0) << r.err;
      kw = readFile(d.file("back.kw"));
      EXPECT_EQ(levels(kw), want) << kw;
      EXPECT_NE(kw.find(c.written), std::string::npos) << kw;
      EXPECT_EQ(values(kw), c.numbers) << kw;
    }
  }
}

TEST(Fromkv4Fields, UnknownSeriesFails) {
  Listing l = convert(doc(kNormal, "<S_F>\n<T \"series \\\"Nope\\\"\">\n<FV>\n<T \"1\">\n<E_F>\n<P \"Normal\">\n"));
  EXPECT_EQ(l.status, 24);
  EXPECT_NE(l.err.find("Series Nope unknown!"), std::string::npos) << l.err;
}

TEST(Fromkv4Sections, HeadersFootersColumnsAndLayout) {
  std::string after =
      "<start_hdrftr \"Head1\">\n<T \"Head one\">\n<P \"Normal\">\n<end_hdrftr>\n"
      "<start_hdrftr \"Head2\">\n<T \"Head two\">\n<P \"Normal\">\n<end_hdrftr>\n";
  std::string text = std::string(kHead) + kNormal + "<start_flow>\n<T \"Body\">\n<P \"Normal\">\n" +
                     "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750 columns:2 gutter:500 "
                     "oddHeader:Normal \"Head1\" evenHeader:Normal \"Head2\" bindingMargin:500>\n" +
                     "<T \"Second\">\n<P \"Normal\">\n<section landscape even_page>\n<end_flow>\n" + after +
                     "*END RIVAD\n";
  Listing l = convert(text);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{SECTION  = #1}", "{HOF_ID   = \"Head1\"}", "{HOFCONT  = #5}", "Head one", "{HOFCONT  = #0}",
                          "{HOF_ID   = \"Head2\"}", "{HOFCONT  = #3}", "Head two", "{HOFCONT  = #0}",
                          "{LMARGIN  = 1250}", "{IN_MARG  = 1250}", "{COLCLR   = #0}", "{COLDEF   = #1}",
                          "{COLPOSIT = #0}", "{COLWIDTH = 3000}", "{COLDEF   = #2}", "{COLPOSIT = 3500}",
                          "{COLDEF   = #0}", "{SECTION  = #0}", "{COLCONT  = #1}", "Body", "{SECTION  = #1}",
                          "{PAGEWIDE = 11000}", "{PAGEHIGH = 8500}", "{PAGBREAK = #2}", "{SECTION  = #0}",
                          "{COLCONT  = #0}", "Second"}));
  // The second section takes the odd header over as its even-page header.
  EXPECT_TRUE(inOrder(l, {"Body", "{SECTION  = #1}", "{HOF_ID   = \"Head1\"}", "{HOFCONT  = #3}", "Head one"}));
}

// Material that no section statement closes still comes out, on the default page;
// nothing after the last section adds a section of its own.
TEST(Fromkv4Sections, AFlowWithoutASectionKeepsItsText) {
  const std::string head = std::string(kHead) + "<start_styles>\n" + kNormal + "<end_styles>\n<start_flow>\n";
  Listing none = convert(head + "<T \"No section\">\n<P \"Normal\">\n<T \"Second\">\n<P \"Normal\">\n"
                                "<end_flow>\n<end_document>\n*END RIVAD\n");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(inOrder(none, {"{SECTION  = #1}", "{SECTION  = #0}", "No section", "{CR$$$$$$}", "Second"}));
  Listing closed = convert(doc(kNormal, "<T \"Closed\">\n<P \"Normal\">\n"));
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(std::count(closed.lines.begin(), closed.lines.end(), "{SECTION  = #1}"), 1) << closed.text;
}

TEST(Fromkv4Programs, DocumentsOfTokv4AndTheDocumentLibrary) {
  // tokv4's fixtures: every one converts and keeps its text.
  const std::pair<const char*, const char*> docs[] = {
      {"paras", "First paragraph."}, {"footnote", "The note."}, {"hofs", "Odd header"},
      {"styles", "Indented justified."}, {"charfmt", "bold"}, {"table", "A1"}, {"anum", " one"},
  };
  for (const auto& [name, text] : docs) {
    SCOPED_TRACE(name);
    Listing l = convert(readFile(dataFile(std::string(name) + ".kw")));
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.text.find(text), std::string::npos) << l.text;
  }
  // docsample's document, through the driver's chain.
  ScratchDir d;
  KitRun s = runKit("docsample", {d.file("sample.kw")}, d.path);
  ASSERT_EQ(s.status, 0) << s.err;
  std::string mods = d.file("mods");
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromkv4", "tocode"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromkv4", "-om", "tocode", "sample.kw"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string listing = readFile(d.file("sample.kw.doc"));
  EXPECT_NE(listing.find("{FORMDEF  = \"Normal\"}"), std::string::npos);
  EXPECT_NE(listing.find("{PARSTART = #0}"), std::string::npos);
  EXPECT_NE(listing.find("docsample"), std::string::npos) << listing;
}

// The suite's document library writes a cell's last paragraph closed by the cell
// end alone, footnote bodies without a number field and footnote references
// without their command and value: each comes through, and what follows it.
TEST(Fromkv4Programs, FormsOfTheDocumentLibrary) {
  const std::string ref = "<S_F botPage footnote \"1\">\n<T \"footnote\">\n<FV>\n<T \"1\">\n<E_F>\n";
  const std::string hof = "<start_hdrftr \"h1\">\n<T \"Head \">\n<S_F>\n<T \"page_number\">\n<FV>\n<T \"3\">\n"
                          "<E_F>\n<P \"Normal\">\n<end_hdrftr>\n";
  auto withHeader = [&](const std::string& flow, const std::string& after) {
    return std::string(kHead) + kNormal + "<start_flow>\n" + flow +
           "<section pageWidth:8500 pageHeight:11000 oddHeader:Normal \"h1\">\n<end_flow>\n" + after +
           "<end_document>\n*END RIVAD\n";
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {"cells closed by their ends",
       doc(kNormal, "<row_start>\n<text \"a1\">\n<cell_end >\n<text \"b1\" bold>\n<cell_end lastCellInRow >\n"
                    "<text \"after\">\n<para \"Normal\">\n"),
       {"{TBLCELL  = #1}", "{FORMCALL = \"Normal\"}", "{PARSTART = #0}", "a1", "{CR$$$$$$}", "{TBLCELL  = #0}",
        "{TBLCELL  = #1}", "{FONTATTR = #2}", "{PARSTART = #0}", "b1", "{CR$$$$$$}", "{TBLCELL  = #0}",
        "{TBLOBJ   = #0}", "{FONTATTR = #0}", "{PARSTART = #0}", "after"}},
      {"two paragraphs in a cell, the second closed by the cell end; an empty cell",
       doc(kNormal, "<RS>\n<T \"p\">\n<P \"Normal\">\n<T \"q\">\n<CE>\n<CE last>\n<T \"after\">\n<P \"Normal\">\n"),
       {"{TBLCELL  = #1}", "{PARSTART = #0}", "p", "{CR$$$$$$}", "{PARSTART = #0}", "q", "{CR$$$$$$}",
        "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLROW   = #0}", "{TBLOBJ   = #0}", "after"}},
      {"a footnote body without its number field, a field in a later body",
       withHeader("<T \"before\">\n" + ref + "<T \"after\">\n<P \"Normal\">\n<T \"second\">\n<P \"Normal\">\n",
                  "<start_footnote \"1\">\n<T \"Note text\">\n<P \"Normal\">\n<end_footnote>\n" + hof),
       {"{MERGTYPE = #0}", "before", "{FTNREFER = #1}", "Note text", "{FTNCONT  = #0}", "after", "second"}},
      {"a footnote reference without its command and value",
       withHeader("<T \"before\">\n<start_field fieldType:4 botPage footnote \"fn1\">\n<end_field>\n"
                  "<T \"after\">\n<P \"Normal\">\n",
                  hof + "<start_footnote \"fn1\">\n<T \"A note.\">\n<P \"Normal\">\n<end_footnote>\n"),
       {"{MERGTYPE = #0}", "before", "{FTNREFER = #1}", "{FTNCONT  = #1}", "A note.", "{FTNCONT  = #0}", "after"}},
      {"rich.kw", readFile(docData("rich.kw")),
       {"Page head", "Title", "a1", "b1", "{FTNREFER = #1}", "A note.", "{FTNCONT  = #0}"}},
      {"bodies.kw", readFile(docData("bodies.kw")), {"Head", "line", "cell", "{TBLOBJ   = #0}", "{PAGBREAK = #1}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l = convert(c.text);
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(inOrder(l, c.want));
  }
}

// A document cut short keeps what stands before the cut and says where it
// ends: cut inside its second paragraph (no section statement, no paragraph
// statement after the text), the first paragraph is whole and the second's words
// up to the cut follow; cut inside or after the section statement, before the
// flow's end, the text is whole. A table cut inside a row keeps its rows and the
// row's cells up to the cut, a footnote's body cut short ends the note and the
// flow goes on, a picture cut short keeps the text after it, and a cut after
// the flow is one too (the pictures and notes stand there). Each run ends with
// 24 and the cut note.
TEST(Fromkv4Malformed, CutDocumentKeepsItsText) {
  struct Case {
    const char* what;
    const char* fixture;
    const char* cutAt;  // the cut falls `after` bytes past the first of these
    long after;
    const char* where;
    std::vector<std::string> want;
  } cases[] = {
      {"inside the second paragraph", "paras.kw", "<T \"Second one", 40, "inside its text flow",
       {"First paragraph.", "Second one, a little"}},
      {"between the paragraphs", "paras.kw", "<T \"Second one", 0, "inside its text flow", {"First paragraph."}},
      {"inside the section statement", "paras.kw", "<section", 20, "inside its text flow",
       {"First paragraph.", "folded over more than o"}},
      {"before the flow's end", "paras.kw", "<end_flow", 0, "inside its text flow",
       {"First paragraph.", "folded over more than o"}},
      {"in a table's first row", "table.kw", "<T \"A1\"", 9, "inside a table",
       {"Before", "{TBLOBJ   = #1}", "{TBLCELL  = #1}", "A1"}},
      {"in a table's second row", "table.kw", "<T \"B2", 5, "inside a table",
       {"{TBLCELL  = #1}", "A1", "B1", "{TBLROW   = #0}", "A2", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "B"}},
      {"inside a cell's end statement", "table.kw", "<T \"B2", -25, "inside a table",
       {"A1", "B1", "{TBLROW   = #0}", "{TBLCELL  = #1}", "A2"}},
      {"in a footnote's body", "footnote.kw", "<T \"The note.", 10, "inside a footnote",
       {"Text", "{FTNCONT  = #1}", "The no", "{FTNCONT  = #0}", " goes on."}},
      {"before the footnotes' bodies", "footnote.kw", "<start_footnote", 0, "after its text flow",
       {"Text", " goes on."}},
      {"inside a picture", "picture.kw", "END PICTURE", 0, "inside a picture",
       {"Drawing and image:", "{FRAMETYP = \"object1\"}", "{GROBJECT = #1}", "{FRAMETYP = #0}", "After"}},
      {"before a picture's objects", "picture.kw", "PICTURE", 0, "inside a picture",
       {"Drawing and image:", "After"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = readFile(dataFile(c.fixture));
    const size_t cut = text.find(c.cutAt);
    ASSERT_NE(cut, std::string::npos);
    Listing l = convert(text.substr(0, size_t(long(cut) + c.after)));
    EXPECT_EQ(l.status, 24) << l.err;
    EXPECT_NE(l.err.find(std::string("The document is cut short: it ends ") + c.where + "."), std::string::npos)
        << l.err;
    size_t at = 0;
    for (const std::string& w : c.want) {
      at = l.text.find(w, at);
      if (at == std::string::npos) {
        ADD_FAILURE() << "missing: " << w << "\n" << l.text;
        break;
      }
    }
  }
}

TEST(Fromkv4Malformed, FailCleanly) {
  std::string good = doc(kNormal, "<T \"Some text\">\n<S_F>\n<T \"page_number\">\n<FV>\n<T \"1\">\n<E_F>\n<P \"Normal\">\n");
  std::vector<std::pair<std::string, std::string>> inputs;
  for (size_t cut : {30ul, 80ul, good.size() / 2, good.size() - 30}) inputs.push_back({"cut", good.substr(0, cut)});
  inputs.push_back({"unterminated string", doc(kNormal, "<T \"never ends>\n<P \"Normal\">\n")});
  inputs.push_back({"unterminated statement", std::string(kHead) + kNormal + "<start_flow>\n<T \"x\" bold"});
  inputs.push_back({"unterminated data", doc(kNormal, "<start_data Corvex>\nabc\n")});
  std::string deep = "<T \"x\">\n";
  for (int i = 0; i < 9; ++i) deep += "<S_F>\n<T \"glossary\">\n<FV>\n";
  deep += "<T \"deep\">\n";
  for (int i = 0; i < 9; ++i) deep += "<E_F>\n";
  inputs.push_back({"fields nested beyond 6", doc(kNormal, deep + "<P \"Normal\">\n")});
  // Bodies without their end statements that run on and name themselves again.
  inputs.push_back({"bodies that name themselves", readFile(dataFile("ftnloop.kw"))});
  std::string garbage(std::string(kHead) + "<start_flow>\n");
  uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245u + 12345u;
    garbage += char(x >> 24);
  }
  inputs.push_back({"binary garbage", garbage});
  for (const auto& [what, text] : inputs) {
    SCOPED_TRACE(what);
    Listing l = convert(text);
    EXPECT_LT(l.status, 128) << "crashed";
    EXPECT_TRUE(l.status == 0 || l.status == 24 || l.status == 8) << l.status << l.err;
  }
}

}  // namespace

namespace {

// How often what occurs in text.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A table of rows, each a list of cell widths; the first row may be a heading row.
std::string table(const std::vector<std::vector<int>>& rows, bool heading = false, const std::string& cellExtra = "") {
  std::string s;
  for (size_t r = 0; r < rows.size(); ++r) {
    s += "<row_start";
    if (r == 0 && heading) s += " heading";
    if (r == 0) s += " topRowMargin:115";
    if (r + 1 == rows.size()) s += " bottomRowMargin:115";
    s += ">\n";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      s += "<T \"r" + std::to_string(r) + "c" + std::to_string(c) + "\">\n<P \"Normal\">\n";
      s += "<cell_end width:" + std::to_string(rows[r][c]) + (c + 1 == rows[r].size() ? " last" : "") + cellExtra + ">\n";
    }
  }
  return s;
}

Listing convertTable(const std::vector<std::vector<int>>& rows, bool heading = false, const std::string& extra = "") {
  return convert(doc(kNormal, "<T \"Before\">\n<P \"Normal\">\n" + table(rows, heading, extra) +
                                  "<T \"After\">\n<P \"Normal\">\n"));
}

std::vector<std::string> only(const Listing& l, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : l.lines)
    for (const char* p : prefixes)
      if (line.rfind(p, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace

TEST(Fromkv4Tables, MergedGridSpansAndFillers) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> rows;
    std::vector<std::string> grid;   // TBLWIDE values
    std::vector<std::string> cells;  // per TBLCELL pair: its STRADCOL, "empty" without one
  };
  const Case cases[] = {
      {"same widths", {{1000, 2000}, {1000, 2000}}, {"1000", "2000"}, {"#1", "#1", "#1", "#1"}},
      {"snapped within 24", {{1000, 2000}, {1024, 1976}}, {"1000", "2000"}, {"#1", "#1", "#1", "#1"}},
      {"a span over two columns", {{100, 200}, {300}}, {"100", "200"}, {"#1", "#1", "#2", "empty"}},
      {"a split column", {{300}, {100, 200}}, {"100", "100", "100"}, {"#3", "empty", "empty", "#1", "#2", "empty"}},
      {"a short row gets fillers", {{1000, 1000, 1000}, {1000}}, {"1000", "1000", "1000"},
       {"#1", "#1", "#1", "#1", "#1", "#1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l = convertTable(c.rows);
    ASSERT_EQ(l.status, 0) << l.err;
    std::vector<std::string> wides, cells;
    for (const std::string& w : only(l, {"{TBLWIDE"})) wides.push_back(w.substr(12, w.size() - 13));
    EXPECT_EQ(wides, c.grid);
    bool open = false, hadSpan = false;
    for (const std::string& line : l.lines) {
      if (line == "{TBLCELL  = #1}") open = true, hadSpan = false;
      if (open && line.rfind("{STRADCOL", 0) == 0) {
        hadSpan = true;
        cells.push_back(line.substr(12, line.size() - 13));
      }
      if (line == "{TBLCELL  = #0}") {
        if (!hadSpan) cells.push_back("empty");
        open = false;
      }
    }
    EXPECT_EQ(cells, c.cells) << l.text;
    EXPECT_TRUE(inOrder(l, {"Before", "{TBLOBJ   = #1}", "{TBLPROP  = #7}", "{TBLROW   = #1}", "r0c0", "{TBLROW   = #0}",
                            "{TBLPROP  = #0}", "{TBLOBJ   = #0}", "After"}));
  }
  // A difference of exactly 25 is not snapped: a grid column of its own.
  Listing l = convertTable({{1000, 2000}, {1025, 1975}});
  EXPECT_EQ(only(l, {"{TBLWIDE"}).size(), 3u) << l.text;
}

// A locked cell comes through the stream (TBLPROP 15) and back into its cell end.
TEST(Fromkv4Tables, LockedCellsStayLockedThroughTokv4) {
  ScratchDir d;
  Listing l = convertIn(d, doc(kNormal, "<RS>\n<T \"a\">\n<P \"Normal\">\n<CE width:1000 locked>\n<T \"b\">\n"
                                        "<P \"Normal\">\n<CE width:1000 last>\n<T \"after\">\n<P \"Normal\">\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "{TBLPROP  = #15}"), 1) << l.text;
  KitRun r = runKit("tokv4", {"out.vif", "back.kw"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string kw = readFile(d.file("back.kw"));
  std::vector<std::string> cells;
  for (size_t at = kw.find("<CE"); at != std::string::npos; at = kw.find("<CE", at + 1))
    cells.push_back(kw.substr(at, kw.find('>', at) - at));
  ASSERT_EQ(cells.size(), 2u) << kw;
  EXPECT_NE(cells[0].find(" locked "), std::string::npos) << cells[0];
  EXPECT_EQ(cells[1].find("locked"), std::string::npos) << cells[1];
}

// Two tables as tokv4 writes them, the last row of each with its bottom margin:
// the second keeps its rows together (it was cut after its first row, the bottom
// margin of the first table's last row taken for its own), and a second round
// trip through tokv4 writes the same rows.
TEST(Fromkv4Tables, TableAfterATableKeepsItsRows) {
  auto table = [](const std::string& tag) {
    std::string t;
    for (int row = 0; row < 2; ++row) {
      t += std::string("<RS leftIndent:0 justifyLeft ") + (row == 0 ? "topRowMargin:115 " : "bottomRowMargin:115 ") + ">\n";
      for (int col = 0; col < 2; ++col)
        t += "<T \"" + tag + std::to_string(row) + std::to_string(col) + "\">\n<P \"Normal\">\n<CE width:1000" +
             (col == 1 ? " last" : "") + ">\n";
    }
    return t + "<T \"between\">\n<P \"Normal\">\n";
  };
  ScratchDir d;
  Listing l = convertIn(d, doc(kNormal, table("a") + table("b")));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "{TBLOBJ   = #1}"), 2) << l.text;
  EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "{TBLROW   = #1}"), 4) << l.text;
  std::string kw;
  for (int pass = 0; pass < 2; ++pass) {
    KitRun r = runKit("tokv4", {"out.vif", "back.kw"}, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    kw = readFile(d.file("back.kw"));
    EXPECT_EQ(occurrences(kw, "topRowMargin:115"), 2u) << kw;
    EXPECT_EQ(occurrences(kw, "bottomRowMargin:115"), 2u) << kw;
    EXPECT_EQ(occurrences(kw, "<RS "), 4u) << kw;
    KitRun again = runKit("fromkv4", {"back.kw", "out.vif"}, d.path);
    ASSERT_EQ(again.status, 0) << again.err;
  }
}

// A document read by fromkv4 and written by tokv4, then the output read and
// written again: the two outputs without the lines that name the run's date
// and target.
static std::pair<std::string, std::string> twoRoundTripsOf(const std::string& text) {
  ScratchDir d;
  writeFile(d.file("pass0.kw"), text);
  auto stable = [](const std::string& doc) {
    std::string out;
    std::istringstream in(doc);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("<V \"CreationDate$", 0) != 0 && l.rfind("<V \"DocName$", 0) != 0) out += l + "\n";
    return out;
  };
  std::string docs[3];
  for (int pass = 1; pass <= 2; ++pass) {
    const std::string in = "pass" + std::to_string(pass - 1) + ".kw", out = "pass" + std::to_string(pass) + ".kw";
    KitRun r = runKit("fromkv4", {in, "mid.vif"}, d.path);
    EXPECT_EQ(r.status, 0) << r.err;
    KitRun w = runKit("tokv4", {"mid.vif", out}, d.path);
    EXPECT_EQ(w.status, 0) << w.err;
    docs[pass] = stable(readFile(d.file(out)));
  }
  return {docs[1], docs[2]};
}

static std::pair<std::string, std::string> twoRoundTrips(const std::string& fixture) {
  return twoRoundTripsOf(readFile(dataFile(fixture)));
}

// A document of the Word filter through fromkv4 and tokv4, and what that wrote
// through both again: the second document is the first, and the first keeps the
// series trailers, the style of the paragraph that calls the footnote, the
// indent of the footnote's paragraph and no paragraph of its own after the
// table. The series trailer came back as separators, then as leaders, then was
// gone; the calling paragraph took the footnote's style and the footnote's
// paragraph lost its indent, so its stops grew by one; a paragraph's stops were
// read back after its style's; and every round trip added an empty paragraph
// after each table.
TEST(Fromkv4Documents, WordFilterDocumentComesBackAsWritten) {
  const auto [first, second] = twoRoundTrips("word-filter-cut.kw");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second, first);
  // Each statement on one line: tokv4 folds long lines with a backslash and a
  // blank, and a line that begins with a blank goes on with the statement.
  auto statements = [](const std::string& doc) {
    std::vector<std::string> out;
    std::istringstream in(doc);
    bool folded = false;
    for (std::string l; std::getline(in, l);) {
      if (folded) out.back() += l.substr(1);
      else if (!out.empty() && !l.empty() && l[0] == ' ') out.back() += l;
      else out.push_back(l);
      folded = !out.back().empty() && out.back().back() == '\\';
      if (folded) out.back().pop_back();
    }
    return out;
  };
  std::vector<std::string> s = statements(first);
  auto find = [&](const std::string& start) {
    auto it = std::find_if(s.begin(), s.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    return it == s.end() ? std::string() : *it;
  };
  const std::string series = find("<series \"MSWList0\"");
  EXPECT_NE(series.find("trailers0:\" \" trailers1:\" \" from1:1 trailers2:\" \" from2:2"), std::string::npos) << series;
  EXPECT_EQ(series.find("leaders"), std::string::npos) << series;
  EXPECT_EQ(series.find("sep"), std::string::npos) << series;
  EXPECT_EQ(find("<series \"Figure\""), "<series \"Figure\" 0 0 0 0 0 0 0 0 0 0 0 >");
  auto after = [&](const std::string& start) {
    auto it = std::find_if(s.begin(), s.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    while (it != s.end() && it->rfind("<P ", 0) != 0) ++it;
    return it == s.end() ? std::string() : *it;
  };
  EXPECT_EQ(after("<T \"Mike hotel").rfind("<P \"Body Text\" tabStop localTabs lT:500:", 0), 0u)
      << after("<T \"Mike hotel");
  const std::string note = after("<T \"Note 1 Papa");
  EXPECT_EQ(note.rfind("<P \"Footnote Text\" tabStop localTabs lT:236:\" \" lT:500:", 0), 0u) << note;
  EXPECT_NE(note.find("lT:6500:\" \" >"), std::string::npos) << note;
  // The last cell end closes the table: the list paragraph's text follows it.
  auto last = std::find_if(s.rbegin(), s.rend(), [](const std::string& l) { return l.rfind("<CE", 0) == 0; });
  ASSERT_NE(last, s.rend());
  EXPECT_EQ(*(last - 1), "<T \"item 0 zulu\" >");
}

// A graphics document placed as an inset, as the Word filter writes one: the
// inset keeps the size its picture statement gives and its one rectangle through
// any number of round trips. fromkv4 frames the drawing 20 units larger, a
// margin for its points, and clips it to that frame with no side cut; tokv4
// wrote the frame's size back (20 more on every trip) and drew the clip as one
// more rectangle each time.
TEST(Fromkv4Documents, InsetPictureComesBackAsWritten) {
  const auto [first, second] = twoRoundTrips("inset-picture.kw");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second, first);
  EXPECT_NE(first.find("<picture \"object1\" width:667 height:500 proportional >"), std::string::npos) << first;
  EXPECT_EQ(occurrences(first, ".POL AT "), 1u) << first;
  EXPECT_EQ(occurrences(first, ".IMG AT "), 1u) << first;
}

// The same in a paragraph placed on the page: its frame keeps the paragraph's
// size. tokv4 gave the placed paragraph 50 units of room around the frame, which
// came back as part of the frame on the next trip.
TEST(Fromkv4Documents, PlacedInsetPictureKeepsItsSize) {
  const auto [first, second] = twoRoundTrips("inset-picture-placed.kw");
  ASSERT_FALSE(HasFailure());
  for (const std::string* doc : {&first, &second}) {
    EXPECT_NE(doc->find("<picture \"object1\" width:450 height:350 proportional >"), std::string::npos) << *doc;
    EXPECT_NE(doc->find("ypos:2000 width:450 height:350 "), std::string::npos) << *doc;
    EXPECT_EQ(occurrences(*doc, ".POL AT "), 1u) << *doc;
  }
}

// A placed picture in a 12-point paragraph: tokv4 ends the frame items with the
// frame's own line spacing ("lineSpacing:100"), which fromkv4 took for the
// paragraph's, so the paragraph came back 100 wider spaced and the second trip
// wrote that as its own ("lineSpacing:99" before the frame items). The second
// document is the first, and the first's paragraphs read back with the line
// spacing of the original's.
TEST(Fromkv4Documents, PlacedPictureParagraphKeepsItsLineSpacing) {
  const auto [first, second] = twoRoundTrips("inset-picture-placed.kw");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second, first);
  EXPECT_NE(first.find("height:350 lineSpacing:100 >"), std::string::npos) << first;
  ScratchDir d, e;
  Listing original = convertIn(d, readFile(dataFile("inset-picture-placed.kw")));
  Listing back = convertIn(e, first);
  ASSERT_EQ(back.status, 0) << back.err;
  const std::vector<std::string> spacing = only(original, {"{NORMLSPC"});
  ASSERT_FALSE(spacing.empty());
  for (const std::string& s : only(back, {"{NORMLSPC"})) EXPECT_EQ(s, spacing.front());
}

// A paragraph placed on the page with no picture in it: the stream places a
// frame's pictures only, so its text goes into the flow and its place is lost.
// The text is kept through any number of round trips, and the run says once that
// the place was not kept, where it went by in silence; a placed picture's
// paragraph and a plain one say nothing.
TEST(Fromkv4Documents, PlacedTextParagraphSaysItsPlaceIsLost) {
  const std::string placed = "<P \"Normal\" jumpOver xpos:1000 ypos:2000 xposMarginRelative yposMarginRelative "
                             "width:4500 height:1350>\n";
  const std::string text = doc(kNormal, "<T \"before\">\n<P \"Normal\">\n<T \"placed words\">\n" + placed +
                                            "<T \"more placed\">\n" + placed + "<T \"after\">\n<P \"Normal\">\n");
  const std::string said = "fromkv4: a paragraph placed on the page holds no picture";
  Listing l = convert(text);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"before", "{CR$$$$$$}", "placed words", "{CR$$$$$$}", "more placed", "{CR$$$$$$}", "after"}))
      << l.text;
  EXPECT_EQ(occurrences(l.err, said), 1u) << l.err;
  const auto [first, second] = twoRoundTripsOf(text);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second, first);
  for (const char* t : {"<T \"before\" >", "<T \"placed words\" >", "<T \"more placed\" >", "<T \"after\" >"})
    EXPECT_NE(first.find(t), std::string::npos) << t << "\n" << first;
  for (const std::string& quiet : {readFile(dataFile("inset-picture-placed.kw")),
                                   doc(kNormal, "<T \"plain\">\n<P \"Normal\" lineSpacing:50>\n")}) {
    Listing q = convert(quiet);
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_EQ(q.err.find(said), std::string::npos) << q.err;
  }
}

// A paragraph's own line spacing comes back as it was written, at any size, also
// beside the frame's own in a placed picture's paragraph. tokv4 writes the
// spacing beyond the font's line height rounded to the nearest thousandth of an
// inch, and fromkv4 added back the height cut down, so at 10, 11 and 12 points
// every round trip lost one ("lineSpacing:50" came back 49, then 48).
TEST(Fromkv4Documents, LineSpacingComesBackAsWrittenAtAnySize) {
  std::string placed = readFile(dataFile("inset-picture-placed.kw"));
  const std::string at = "<para \"Normal\" jumpOver";
  ASSERT_NE(placed.find(at), std::string::npos);
  placed.replace(placed.find(at), at.size(), "<para \"Normal\" lineSpacing:50 jumpOver");
  for (int size : {9, 10, 11, 12, 14}) {
    SCOPED_TRACE(size);
    const std::string style = "<style \"Normal\" size:" + std::to_string(size) + " face:\"Times\" justifyLeft>\n";
    const std::string plain = doc("<start_styles>\n" + style + "<end_styles>\n",
                                  "<text \"spaced\">\n<para \"Normal\" lineSpacing:50>\n<text \"plain\">\n<para \"Normal\">\n");
    std::string inFrame = placed;
    inFrame.replace(inFrame.find("size:12"), 7, "size:" + std::to_string(size));
    // The placed paragraph is written as the picture's and the text's after it.
    for (const auto& [text, spaced] : {std::pair{plain, 1u}, std::pair{inFrame, 2u}}) {
      const auto [first, second] = twoRoundTripsOf(text);
      EXPECT_EQ(second, first);
      const size_t from = first.find("<start_flow"), to = first.find("<end_flow");
      ASSERT_LT(from, to) << first;
      const std::string flow = first.substr(from, to - from);
      EXPECT_EQ(occurrences(flow, "lineSpacing:50 "), spaced) << flow;
      EXPECT_EQ(occurrences(flow, "lineSpacing:4"), 0u) << flow;
    }
  }
}

// A stream's table column width is a 16-bit record: a column wider than it can
// hold is written as wide as it can be, and the run says so, where the width
// was cut (100000 was written -31072, and tokv4 wrote that cell width back with
// status 0). No page holds such a table, which the Dedir writer now reports.
TEST(Fromkv4Tables, ColumnsWiderThanTheStreamHoldsAreClamped) {
  struct Case {
    int width;
    const char* written;
    bool said;
  };
  for (const Case& c : {Case{32767, "32767", false}, Case{40000, "32767", true}, Case{100000, "32767", true},
                        Case{4194304, "32767", true}}) {
    SCOPED_TRACE(c.width);
    ScratchDir d;
    Listing l = convertIn(d, doc(kNormal, "<T \"Before\">\n<P \"Normal\">\n" + table({{2000, c.width}}) +
                                              "<T \"After\">\n<P \"Normal\">\n"));
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(only(l, {"{TBLWIDE"}), (std::vector<std::string>{"{TBLWIDE  = 2000}", std::string("{TBLWIDE  = ") + c.written + "}"}));
    EXPECT_EQ(l.err.find("is past what a stream's table column holds") != std::string::npos, c.said) << l.err;
    EXPECT_EQ(runKit("tokv4", {"out.vif", "back.kw"}, d.path).status, 4);
  }
}

TEST(Fromkv4Tables, HeadingRowsShadingAndErrors) {
  Listing h = convertTable({{1000}, {1000}, {1000}}, true, " shading:3:\"\":\"\"");
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_TRUE(inOrder(h, {"{TBLPROP  = #5}", "{TBLROW   = #1}", "r0c0", "{TBLPROP  = #0}", "{TBLPROP  = #7}",
                          "{TBLROW   = #1}", "r1c0", "r2c0", "{TBLPROP  = #0}", "{TBLOBJ   = #0}"}));
  EXPECT_TRUE(inOrder(h, {"{TBLCELL  = #1}", "{TBLFILL  = #1}", "{PATTERN  = #16}", "{XFPATTRN = #6}",
                          "{COLOR    = FILL_ Rff, Gff, Bff}", "{COLOR    = BKRND Rff, Gff, Bff}", "{TBLFILL  = #0}"}));
  // Widths that no grid can hold, and a row of 41 cells.
  Listing lost = convertTable({{100, 200}, {50, 250}});
  EXPECT_EQ(lost.status, 24);
  EXPECT_NE(lost.err.find("Cell width unknown."), std::string::npos) << lost.err;
  Listing wide = convertTable({std::vector<int>(41, 100)});
  EXPECT_EQ(wide.status, 24);
  EXPECT_NE(wide.err.find("Too many table cells"), std::string::npos) << wide.err;
  Listing forty = convertTable({std::vector<int>(40, 100)});
  EXPECT_EQ(forty.status, 0) << forty.err;
  EXPECT_EQ(only(forty, {"{TBLWIDE"}).size(), 40u);
}

// Statements repeated word for word, whose readings and records the reader
// keeps to use again, still take their surroundings: the page of their section,
// and for a cell the bottom border of the cell above.
TEST(Fromkv4Repeats, RepeatedStatementsTakeTheirSurroundings) {
  const std::string para = "<P \"Normal\" leftIndent:100>\n";
  auto row = [](const char* text, const char* border) {
    return std::string("<RS>\n<T \"") + text + "\">\n<P \"Normal\">\n<CE width:2000 " + border + " lastCellInRow>\n";
  };
  const char* const below = "bottomBorder:30:0:\"Black\"";
  const char* const above = "topBorder:10:0:\"Black\"";
  Listing l = convert(std::string(kHead) + kNormal + "<start_flow>\n<T \"one\">\n" + para + "<T \"two\">\n" + para +
                      "<section pageWidth:8500 leftMargin:750 rightMargin:750>\n<T \"three\">\n" + para +
                      "<T \"four\">\n" + para + row("a", below) + row("b", below) + row("c", above) + row("d", above) +
                      "<section pageWidth:12000 leftMargin:1000 rightMargin:1500>\n<end_flow>\n<end_document>\n"
                      "*END RIVAD\n");
  ASSERT_EQ(l.status, 0) << l.err;
  // Before each text: the right margin of a paragraph, the top rule of a cell.
  std::vector<std::string> seen;
  std::string margin, rule;
  bool top = false;
  for (const std::string& line : l.lines) {
    if (line.rfind("{RMARGIN", 0) == 0) margin = line;
    if (line.rfind("{RULETYPE", 0) == 0)
      top = line == "{RULETYPE = #2}";
    else if (top && line.rfind("{RULEDRAW", 0) == 0)
      rule = line, top = false;
    if (line == "one" || line == "two" || line == "three" || line == "four") seen.push_back(line + " " + margin);
    if (line == "a" || line == "b" || line == "c" || line == "d") seen.push_back(line + " " + rule);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one {RMARGIN  = 7750}", "two {RMARGIN  = 7750}",
                                            "three {RMARGIN  = 10500}", "four {RMARGIN  = 10500}",
                                            "a {RULEDRAW = 0}", "b {RULEDRAW = 30}", "c {RULEDRAW = 30}",
                                            "d {RULEDRAW = 10}"}))
      << l.text;
}

// The same document converted twice, each time over freshly filled memory, gives
// the same bytes both ways: nothing of the process (memory left unset, names of
// work files) reaches the stream, the document or the picture side files. Only
// tokv4's creation date, the time of the run, is left out of the comparison.
TEST(Fromkv4Programs, RepeatedRunsWriteTheSameBytes) {
  auto run = [](const char* prog, const std::string& src, const char* perturb, const std::string& ras) {
    ScratchDir d;
    std::filesystem::copy_file(src, d.file("in"));
    if (!ras.empty()) std::filesystem::copy_file(ras, d.file("vdimage.1"));
    KitRun r = runKit(prog, {d.file("in"), d.file("out"), "0"}, d.path, {std::string("MALLOC_PERTURB_=") + perturb});
    EXPECT_EQ(r.status, 0) << prog << " " << src << ": " << r.err;
    // Every file the run left, by name, the work directory's name taken out.
    std::string all;
    for (const std::string& f : dirNames(d.path)) {
      std::string bytes = readFile(d.file(f));
      for (size_t at; (at = bytes.find(d.path)) != std::string::npos;) bytes.replace(at, d.path.size(), "DIR");
      std::istringstream in(bytes);
      all += "== " + f + "\n";
      for (std::string l; std::getline(in, l);)
        if (l.rfind("<V \"CreationDate$\"", 0) != 0) all += l + "\n";
    }
    return all;
  };
  for (const char* name : {"picture", "objects", "table", "fields", "hofs"}) {
    SCOPED_TRACE(name);
    std::string kw = dataFile(std::string(name) + ".kw"), vif = dataFile(std::string(name) + ".vif");
    EXPECT_EQ(run("fromkv4", kw, "37", ""), run("fromkv4", kw, "201", ""));
    if (!std::filesystem::exists(vif)) continue;
    std::string ras = dataFile(std::string(name) + ".ras");
    if (!std::filesystem::exists(ras)) ras.clear();
    EXPECT_EQ(run("tokv4", vif, "37", ras), run("tokv4", vif, "201", ras));
  }
}
