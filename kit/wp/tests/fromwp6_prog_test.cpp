// fromwp6 run as a program over WordPerfect 6 documents that the tests build:
// the stream's records as tocode lists them, the paragraphs beside libwpd's
// wpd2text, the file checks and their edge cases, compound files, bad input.
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "prog_util.h"
#include "vifparas.h"
#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;
using Paras = std::vector<std::string>;
Paras paragraphs(const std::string& vif, bool nestedOnly = false) { return VifParagraphs(vif, nestedOnly); }

// One character of a text run and the attributes it stands in.
struct RunChar {
  char c;
  bool bold, italic, underline;
  std::string font;
  bool operator==(const RunChar&) const = default;
};
void PrintTo(const RunChar& r, std::ostream* os) {
  *os << r.c << (r.bold ? "b" : "") << (r.italic ? "i" : "") << (r.underline ? "u" : "") << "/" << r.font;
}

// The visible characters of a stream with the bold, italic, underline and
// font state that its records set.
std::vector<RunChar> streamRuns(const std::string& vif) {
  std::vector<RunChar> out;
  RunChar cur{0, false, false, false, ""};
  for (size_t i = 4; i < vif.size();) {
    uint8_t c = uint8_t(vif[i]);
    if (c == 0 && i + 2 < vif.size()) {
      uint8_t code = uint8_t(vif[i + 1]), n = uint8_t(vif[i + 2]);
      std::string arg = vif.substr(i + 3, n);
      int v = n ? uint8_t(arg[0]) : 0;
      if (code == 0x10) cur.bold = v == 2 || v == 3, cur.italic = v == 1 || v == 3;
      if (code == 0xB0) cur.underline = v != 0;
      if (code == 0x11) cur.font = arg.c_str();
      i += 3 + n;
      continue;
    }
    i++;
    if (c > ' ' && c < 127) out.push_back({char(c), cur.bold, cur.italic, cur.underline, cur.font});
  }
  return out;
}

// The same from wpd2html's page: each span's class gives its attributes.
std::vector<RunChar> htmlRuns(const std::string& html) {
  std::map<std::string, RunChar> classes;
  for (size_t at = html.find("\n.span"); at != std::string::npos; at = html.find("\n.span", at + 1)) {
    std::string name = html.substr(at + 2, html.find(' ', at) - at - 2);
    std::string css = html.substr(at, html.find('}', at) - at);
    size_t f = css.find("font-family: '");
    std::string font = f == std::string::npos ? "" : css.substr(f + 14, css.find('\'', f + 14) - f - 14);
    classes[name] = {0, has(css, "font-weight: bold"), has(css, "font-style: italic"),
                     has(css, "text-decoration: underline"), font};
  }
  std::vector<RunChar> out;
  for (size_t at = html.find("<span class=\""); at != std::string::npos; at = html.find("<span class=\"", at + 1)) {
    size_t nameAt = at + 13, textAt = html.find('>', at) + 1;
    RunChar attrs = classes[html.substr(nameAt, html.find('"', nameAt) - nameAt)];
    for (size_t i = textAt; i < html.size() && html[i] != '<'; i++)
      if (html[i] > ' ' && html[i] < 127) out.push_back({html[i], attrs.bold, attrs.italic, attrs.underline, attrs.font});
  }
  return out;
}

Doc simple(const std::string& body) {
  Doc d;
  d.body = body;
  return d;
}

TEST(Fromwp6, TextAndParagraphsMatchWpd2text) {
  Wp6Run w;
  Doc d = simple(text("First paragraph.") + kHardReturn + text("Second, with") + kSoftReturn + text("a soft return.") +
                 kHardReturn + text("Third") + fn(0xD0, 0x04, std::string(2, '\0')) + text("Fourth") + kHardReturn);
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  Paras expected = lines(w.tool("wpd2text", d.build()));
  EXPECT_EQ(paragraphs(r.vif), expected);
  EXPECT_EQ(expected, (Paras{"First paragraph.", "Second, with a soft return.", "Third", "Fourth"}));
}

// The edge cases of the file check and the walk, one document each.
TEST(Fromwp6, FileCheckAndWalkEdgeCases) {
  struct Case {
    const char* name;
    Doc doc;
    int status;
    Paras flow;
  };
  auto with = [](Doc d, auto change) {
    change(d);
    return d;
  };
  Doc plain = simple(text("Text") + kHardReturn);
  int fontA = 0;
  Doc multi;
  fontA = multi.font("WP MultinationalA Roman");
  multi.body = fn(0xD4, 0x1A, std::string(4, '\0'), {fontA}) + "B" + kHardReturn;
  std::vector<int> ids41(41, 1);
  Doc manyIds;
  int f1 = manyIds.font("Courier");
  ids41[0] = f1;
  manyIds.body = fn(0xD4, 0x1A, std::string(4, '\0'), ids41) + text("kept") + kHardReturn;
  std::vector<Case> cases = {
      {"minor version 0", with(plain, [](Doc& d) { d.minor = 0; }), 0, {"Text"}},
      {"minor version 255", with(plain, [](Doc& d) { d.minor = 255; }), 0, {"Text"}},
      {"major version 1", with(plain, [](Doc& d) { d.major = 1; }), 8, {}},
      {"file type 11", with(plain, [](Doc& d) { d.fileType = 11; }), 8, {}},
      {"index offset below 16", with(plain, [](Doc& d) { d.indexPtr = 4; }), 0, {"Text"}},
      {"garbage before 02 00", with(plain, [](Doc& d) { d.beforeIndex = "\x02\x01\x07\x02"; }), 0, {"Text"}},
      {"no final hard return", simple(text("No end")), 0, {"No end"}},
      {"unknown subgroup and code E5", simple(text("a") + fn(0xD4, 0x7F, "xyz") + fn(0xE5, 0x01, "q") + text("b") +
                                            kHardReturn), 0, {"ab"}},
      {"WP MultinationalA font", multi, 0, {"{agrave}"}},
      {"41 prefix IDs", manyIds, 0, {"kept"}},
      {"0xF1 hidden run", simple(text("see") + fix(0xF1, {0, 0, 0}) + text("hidden") + fix(0xF1, {1, 0, 0}) +
                                 text("n") + kHardReturn), 0, {"seen"}},
      {"size-boosted and fine text", simple(on(4) + text("fine") + off(4) + kHardReturn), 0, {"fine"}},
      {"0x8D to 0x8E left out", simple(text("a") + "\x8D" + text("gone") + "\x8E" + text("b") + kHardReturn), 0, {"ab"}},
      {"0x8D as the last bytes", simple(text("ab") + "\x8D\x8D"), 0, {"ab"}},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Wp6Result r = w.run(c.doc.build());
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    if (c.status == 0) EXPECT_EQ(paragraphs(r.vif), c.flow) << c.name;
    else EXPECT_EQ(r.vif, "") << c.name;
  }
}

TEST(Fromwp6, AttributesAndFontsFollowTheCodes) {
  Wp6Run w;
  Doc d;
  int arial = d.font("Arial");
  d.body = text("plain ") + on(12) + text("bold ") + on(8) + text("both") + off(12) + text(" it") + off(8) + text(" ") +
           on(14) + text("under") + kHardReturn + text("over") + off(14) + kHardReturn +
           fn(0xD4, 0x1A, std::string(4, '\0'), {arial}) + text("Arial text") + kHardReturn;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "plain \n{FONTATTR = #2}\nbold \n{FONTATTR = #3}\nboth\n{FONTATTR = #1}\n it\n"
                     "{FONTATTR = #0}\n \n{UNDERSCR = #1}\nunder\n{UNDERSCR = #0}\n{CR$$$$$$}\n{UNDERSCR = #1}"))
      << l;
  EXPECT_TRUE(has(l, "{FONTNAME = \"Arial\"}")) << l;
  // libwpd's spans agree character by character: bold, italic and underline
  // runs, and the face once the document names one (before that libwpd shows
  // its own default face, the reader the first font of the document's list).
  std::vector<RunChar> ours = streamRuns(r.vif), theirs = htmlRuns(w.tool("wpd2html", d.build()));
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); i++) {
    if (theirs[i].font == "Times New Roman") ours[i].font = theirs[i].font;
    EXPECT_EQ(ours[i], theirs[i]) << i;
  }
}

TEST(Fromwp6, PageLayoutCodesBecomeRecords) {
  Wp6Run w;
  Doc d = simple(fn(0xD2, 0x00, le16(1800)) + fn(0xD2, 0x01, le16(1200)) + fn(0xD1, 0x00, le16(600)) +
                 fn(0xD3, 0x05, bytes({2})) + text("centred") + fn(0xD0, 0x09, std::string(2, '\0')) +
                 text("next page") + kHardReturn);
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{LMARGIN  = 2160}")) << l;  // 1800 WordPerfect units = 1.5 inch
  EXPECT_TRUE(has(l, "{RMARGIN  = 10800}")) << l;  // 12240 - 1440
  EXPECT_TRUE(has(l, "{TMARGIN  = 720}")) << l;
  EXPECT_TRUE(has(l, "{ALIGNTYP = #2}")) << l;
  EXPECT_TRUE(has(l, "{PAGBREAK = #0}")) << l;
  EXPECT_EQ(paragraphs(r.vif), lines(w.tool("wpd2text", d.build())));
}

TEST(Fromwp6, TabSetsAndTabs) {
  Wp6Run w;
  // A tab at 1000 (1200 twips), then a repeat of 3 at 600 (720 twips).
  std::string set = bytes({0, 0, 0}) + bytes({2}) + bytes({0}) + le16(1000) + bytes({0x83}) + le16(600);
  Doc d = simple(fn(0xD3, 0x04, set) + text("a") + fn(0xE0, 0x11, std::string(4, '\0')) + text("b") + kHardReturn);
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  // Relative to the left margin (1440): 1200 lies left of it and is dropped.
  std::string tabs = after(l, "PARSTART", 1);
  EXPECT_TRUE(has(l, "{TABLEFT  = 480}\n{TABFILL  = #0}\n{TABLEFT  = 1200}\n{TABFILL  = #0}\n{TABLEFT  = 1920}")) << l;
  EXPECT_TRUE(has(l, "{TABFILL  = #32}")) << l;
}

TEST(Fromwp6, NotesHeadersAndFootersComeInTheirGroups) {
  Wp6Run w;
  Doc d;
  int note = d.subdoc(text("The note.") + kHardReturn);
  int header = d.subdoc(text("Odd header") + kHardReturn);
  d.body = fn(0xD6, 0x00, bytes({3}), {header}) + text("Body") +
           fn(0xD7, 0x00, std::string(1, '\0'), {note}) + fn(0xD7, 0x01, "") + text(" goes on.") + kHardReturn;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{HOFDEF   = #1}\n{HOFCONT  = #1}")) << l;
  EXPECT_TRUE(has(l, "{FTNREFER = 1}\n{FTNCONT  = 1}")) << l;
  EXPECT_EQ(paragraphs(r.vif), (Paras{"Body goes on."}));
  EXPECT_EQ(paragraphs(r.vif, true), (Paras{"Odd header", "The note."}));
  EXPECT_EQ(paragraphs(r.vif), wpdFlow(lines(w.tool("wpd2text", d.build())), {"Odd header"}));
}

// A note's text ends where its packet ends, whatever the next packet begins
// with (a bookmark's begins with 0) and when a code runs over the end; with or
// without a closing hard return the document goes on after the note.
TEST(Fromwp6, NoteTextEndsAtItsPacketsEnd) {
  struct Case { const char* what; std::string text, next, paragraph; };
  const std::string spill = bytes({0xD4, 0x40, 0x20, 0x00, 0x00});  // 32 bytes claimed, 5 in the packet
  const std::string mark = std::string(4, '\0') + word("mark");
  const Case cases[] = {
      {"next packet begins with 0", text("The note.") + kHardReturn, mark, "The note."},
      {"no hard return, next packet begins with 0", text("The note."), mark, "The note.<no end>"},
      {"no hard return, next packet is text", text("The note."), le16(1) + le32(10) + le32(3) + "abc",
       "The note.<no end>"},
      {"a code runs over the end", text("The note.") + spill, std::string(40, '\x41'), "The note.<no end>"},
  };
  for (const Case& c : cases) {
    Wp6Run w;
    Doc d;
    int note = d.subdoc(c.text);
    d.add(0x09, c.next, 8);
    d.body = text("Body") + fn(0xD7, 0x00, std::string(1, '\0'), {note}) + fn(0xD7, 0x01, "") + text(" goes on.") +
             kHardReturn + text("Last.") + kHardReturn;
    Wp6Result r = w.run(d.build());
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(paragraphs(r.vif), (Paras{"Body goes on.", "Last."})) << c.what;
    EXPECT_EQ(paragraphs(r.vif, true), (Paras{c.paragraph})) << c.what;
    std::string l = w.listing(r.vif);
    EXPECT_TRUE(has(l, "{FTNCONT  = #0}\n goes on.")) << c.what << "\n" << l;
    EXPECT_EQ(paragraphs(r.vif), wpdFlow(lines(w.tool("wpd2text", d.build())), {})) << c.what;
  }
}

// A footnote without prefix IDs holds its text; a 0x00 byte there does not end
// the document, and the reader goes on after the closing D7 01.
TEST(Fromwp6, InlineNoteTextAndZeroBytes) {
  Wp6Run w;
  Doc d = simple(text("Text") + fn(0xD7, 0x00, std::string(1, '\0') + text("In") + std::string(1, '\0') + text("note")) +
                 fn(0xD7, 0x01, "") + text(" after.") + kHardReturn);
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(paragraphs(r.vif), (Paras{"Text after."}));
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "Innote")) << l;
  EXPECT_TRUE(has(l, "Innote\n{FTNCONT  = #0}\n after.")) << l;
}

TEST(Fromwp6, DateBookmarkCrossReferenceAndLink) {
  Wp6Run w;
  Doc d;
  int mark = d.add(0x28, std::string(4, '\0') + word("Intro"));
  int target = d.add(0x29, word("http://example.org/"));
  int name = d.add(0x2A, word("site"));
  std::string xref = fn(0xD5, 0x06, word("Intro"));
  d.body = fn(0xD4, 0x25, "", {mark}) + text("Start ") + fn(0xD4, 0x20, "") + fn(0xD4, 0x21, "") + text(" see ") + xref +
           text("2") + fn(0xD5, 0x07, "") + text(" and ") + fn(0xD4, 0x34, "", {target, name}) + text("the site") +
           fn(0xD4, 0x37, "") + kHardReturn;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{HYPERTXT = \"Intro\"}\n{HYPERTXT = #1}\n{HYPERTXT = #0}")) << l;
  EXPECT_TRUE(has(l, "{DATEFORM = #3}\n{DATESEP  = #0}\n{MERGTYPE = #1}")) << l;
  EXPECT_TRUE(has(l, "{X_REF    = \"Intro\"}\n{X_REF    = #13}")) << l;
  EXPECT_TRUE(has(l, "{XREFCONT = #1}\n2\n{XREFCONT = #0}\n{X_REF    = #0}")) << l;
  EXPECT_TRUE(has(l, "{HYPERTXT = \"http://example.org/\"}\n{HYPERTXT = \"site\"}")) << l;
  EXPECT_TRUE(has(l, "{HYPTCONT = #1}\nthe site\n{HYPTCONT = #0}")) << l;
}

TEST(Fromwp6, ColumnsBecomeAColumnLayout) {
  Wp6Run w;
  std::string def = std::string(5, '\0') + bytes({2}) + bytes({1}) + le16(3600) + bytes({1}) + le16(600) +
                    bytes({1}) + le16(3600);
  Doc d = simple(fn(0xD2, 0x02, def) + text("left") + fn(0xD0, 0x05, std::string(2, '\0')) + text("right") +
                 kHardReturn);
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{COLDEF   = #1}\n{COLPOSIT = 1440}\n{COLWIDTH = 4320}")) << l;
  EXPECT_TRUE(has(l, "{COLDEF   = #2}\n{COLPOSIT = 6480}")) << l;
  EXPECT_TRUE(has(l, "{COLCONT  = #2}")) << l;
  EXPECT_TRUE(has(l, "{COLCONT  = #0}")) << l;
}

// Paragraph numbers without an outline definition: the stream definition comes
// with the first number; the second number of the level needs no ANUMSET.
TEST(Fromwp6, ParagraphNumbersMakeAParaNumStream) {
  Wp6Run w;
  Doc d;
  int style = d.add(0x30, le16(0) + std::string(28, '\0') + word("Level1"));
  auto number = [&](const std::string& digits) {
    return fn(0xDD, 0x0A, "", {style}) + fn(0xDD, 0x01, "") + fn(0xDA, 0x0C, bytes({0}), {style}) + digits +
           fn(0xDA, 0x0D, "");
  };
  d.body = number("1") + text(" one") + kHardReturn + number("2") + text(" two") + kHardReturn;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{ANUMDEF  = \"ParaNum\"}\n{ANUMLEV  = #1}\n{ANUMDIS  = #1}\n{ANUMSYM  = #0}")) << l;
  EXPECT_TRUE(has(l, "{ANUMBER  = \"ParaNum\"}\n{ANUMLEV  = #1}\n{ANUMSET  = 0}\n{ANUMBER  = #0}")) << l;
  EXPECT_TRUE(has(l, "{ANUMBER  = \"ParaNum\"}\n{ANUMLEV  = #1}\n{ANUMBER  = #0}")) << l;
  EXPECT_TRUE(has(l, "{ANUMVAL  = #1}\n1\n{ANUMVAL  = #0}")) << l;
  EXPECT_EQ(paragraphs(r.vif), (Paras{"1 one", "2 two"}));
}

// Edge cases of fonts, characters, tabs, indents, headers, columns, styles and
// numbering, each a document and the listing lines it must hold (or lack).
TEST(Fromwp6, EdgeCasesOfTheCodes) {
  struct Case {
    const char* name;
    Doc doc;
    std::vector<std::string> present, absent;
  };
  std::vector<Case> cases;
  {
    Doc d;
    int f = d.add(wp6::PKT_FONT, std::string(15, '\0') + bytes({160, 1, 8}) + std::string(4, '\0') + le16(0));
    d.body = fn(0xD4, 0x1A, std::string(4, '\0'), {f}) + text("x") + kHardReturn;
    cases.push_back({"font packet without name", d, {"{FONTNAME = \"Times\"}\n{FONTATTR = #2}\n{FONTATTR = #3}"}, {}});
  }
  {
    Doc d;
    int named = d.font("Arial");
    d.packets.insert(d.packets.begin(), Packet{wp6::PKT_INITIAL_FONT, le16(0) + le16(named + 1) + le16(240)});
    d.body = text("x") + kHardReturn;
    cases.push_back({"initial font packet", d, {"{FONTSIZE = 1200}\n{NORMLSPC = 200}\n{FONTNAME = \"Arial\"}"}, {}});
  }
  {
    // A descriptor pool of three entries whose third name offset jumps by more
    // than 140 (so two fonts), named by a name pool that comes after it; then
    // sizes taken from the fonts by index (the third index is past the list).
    Doc d;
    auto entry = [](int nameOffset, int size) {
      std::string e(123, '\0');
      e.replace(22, 2, le16(nameOffset));
      e.replace(25, 2, le16(size));
      return e;
    };
    auto record = [](const std::string& face, const std::string& style, int weight) {
      std::string r(24, '\0');
      r[15] = char(weight);
      std::string names = word(face) + word(style);
      r.replace(22, 2, le16(int(names.size())));
      return r + names;
    };
    d.add(wp6::PKT_FONT_DESCS, entry(0, 500) + entry(60, 700) + entry(400, 900));
    std::string pool = record("Univers", "Bold", 0);
    pool.resize(60, '\0');
    pool += record("Palatino", "", 0);
    int f = d.add(wp6::PKT_FONT_NAMES, pool);
    auto size = [&](int index) { return fn(0xD4, 0x1B, le16(0) + le16(0) + bytes({index}), {f}); };
    d.body = text("a") + size(1) + text("b") + size(2) + text("c") + kHardReturn;
    cases.push_back({"font pools", d,
                     {"{FONTNAME = \"Univers\"}\n{FONTATTR = #2}", "a\n{FONTSIZE = 1400}", "b\n{FONTSIZE = 1000}"},
                     {"Palatino\"}\n{FONTATTR = #2}"}});
  }
  cases.push_back({"extended characters",
                   simple(fix(0xF0, {200, 1}) + fix(0xF0, {5, 2}) + fix(0xF0, {0, 4}) + kHardReturn),
                   {"{SPECIALC = \"Wcircumflex\"}\n?\n{SPECIALC = \"bullet\"}"}, {}});
  cases.push_back({"flush right at a paragraph start", simple(fn(0xE0, 0x80, "") + text("right") + kHardReturn),
                   {"{ALEADER  = #32}", "{ALIGNTYP = #1}\n{HYPHMODE"}, {"{ALIGNTYP = #1}\n{ALIGNTYP"}});
  cases.push_back({"hanging indent beyond the left indent", simple(fn(0xE0, 0x00, "") + text("hang") + kHardReturn),
                   {"{LMARGIN  = 720}\n{LBLKIND  = 0}"}, {}});
  {
    Doc d;
    int h = d.subdoc(text("never") + kHardReturn);
    d.body = fn(0xD6, 0x00, bytes({0}), {h}) + text("body") + kHardReturn;
    cases.push_back({"header with occurrence 0", d, {"body"}, {"HOFDEF", "never"}});
  }
  {
    std::string three = bytes({3}) + std::string(4, '\0') + bytes({3});  // parallel, three columns
    for (int i = 0; i < 3; i++) three += bytes({1}) + le16(2000) + (i < 2 ? bytes({1}) + le16(300) : "");
    std::string colBreak = fn(0xD0, 0x05, std::string(2, '\0'));
    Doc d = simple(fn(0xD2, 0x02, three) + text("a") + colBreak + text("b") + colBreak + text("c") + colBreak +
                   text("d") + kHardReturn);
    cases.push_back({"three parallel columns", d,
                     {"{TBLOBJ   = #1}", "{TBLCELL  = #0}\n{TBLROW   = #0}\n{TBLROW   = #1}", "{TBLOBJ   = #0}"}, {}});
  }
  {
    Doc d;
    int st = d.add(0x30, le16(0) + std::string(28, '\0') + word("Quote"));
    d.body = fn(0xDD, 0x0A, "", {st}) + text("in") + kHardReturn + fn(0xDD, 0x01, "") + text("after") + kHardReturn;
    cases.push_back({"hard return in a style pass", d,
                     {"{FORMDEF  = \"Quote\"}\n{FORMDEF  = #0}", "in\n{CR$$$$$$}"}, {"{FORMDEF  = \"Quote\"}\n{CR"}});
  }
  {
    Doc d;
    int st = d.add(0x30, le16(0) + std::string(28, '\0') + word("L"));
    auto number = [&](int level) {
      return fn(0xDD, 0x0A, "", {st}) + fn(0xDD, 0x01, "") + fn(0xDA, 0x0C, bytes({level}), {st}) + "1" +
             fn(0xDA, 0x0D, "") + kHardReturn;
    };
    d.body = fn(0xD8, 0x06, bytes({1, 0}) + le16(4)) + number(0) + number(1);
    cases.push_back({"set number and a deeper level", d,
                     {"{ANUMLEV  = #1}\n{ANUMDIS  = #1}\n{ANUMSYM  = #0}\n{ANUMPRE  = NULL}\n{ANUMSUF  = NULL}\n"
                      "{ANUMSET  = 5}",
                      "{ANUMBER  = \"ParaNum\"}\n{ANUMLEV  = #1}\n{ANUMSET  = 5}",
                      "{ANUMBER  = \"ParaNum\"}\n{ANUMLEV  = #2}\n{ANUMSET  = 0}"},
                     {}});
  }
  {
    // An outline whose eight methods are all 7: a bullet list, defined with the first number.
    Doc d;
    int st = d.add(0x30, le16(0) + std::string(28, '\0') + word("L"));
    int o = d.add(0x33, le16(0) + std::string(3, '\0') + std::string(8, '\7') + std::string(2, '\0'));
    d.body = fn(0xD3, 0x0E, std::string(18, '\0') + std::string(8, '\7'), {o}) + fn(0xDD, 0x0A, "", {st}) +
             fn(0xDD, 0x01, "") + fn(0xDA, 0x0C, bytes({0}), {st}) + fn(0xDA, 0x0D, "") + text("item") + kHardReturn;
    cases.push_back({"bullet outline", d, {"{ANUMDIS  = #2}\n{ANUMSYM  = #5}\n{ANUMPRE  = \"*\"}"}, {"{ANUMSYM  = #0}"}});
  }
  {
    // An outline definition: methods arabic, lower letters, upper roman; level
    // number strings "1." (this level alone) and "1.1." (all levels down to it).
    Doc d;
    int st = d.add(0x30, le16(0) + std::string(28, '\0') + word("L"));
    std::string methods = bytes({0, 1, 4, 0, 0, 0, 0, 0});
    std::string head = le16(0) + std::string(3, '\0') + methods + std::string(2, '\0');
    int strings = int(head.size()) + 16 + int(word("Out").size());
    std::string offsets;
    for (int l = 0; l < 8; l++) offsets += le16(strings + (l == 1 ? int(word("1.").size()) : 0));
    int o = d.add(0x33, head + offsets + word("Out") + word("1.") + word("1.1."));
    d.body = fn(0xD3, 0x0E, std::string(16, '\0') + methods, {o, st}) + fn(0xDD, 0x0A, "", {st}) +
             fn(0xDD, 0x01, "") + fn(0xDA, 0x0C, bytes({1}), {st}) + "a" + fn(0xDA, 0x0D, "") + text(" x") + kHardReturn;
    cases.push_back({"outline definition", d,
                     {"{ANUMDEF  = \"ParaNum\"}\n{ANUMLEV  = #1}\n{ANUMDIS  = #2}\n{ANUMSYM  = #0}\n{ANUMPRE  = NULL}\n"
                      "{ANUMSUF  = \".\"}\n{ANUMLEV  = #2}\n{ANUMDIS  = #1}\n{ANUMSYM  = #4}\n{ANUMPRE  = \".\"}\n"
                      "{ANUMSUF  = \".\"}\n{ANUMLEV  = #3}\n{ANUMDIS  = #2}\n{ANUMSYM  = #1}",
                      "{ANUMBER  = \"ParaNum\"}\n{ANUMLEV  = #2}\n{ANUMSET  = 0}\n{ANUMBER  = #0}\n{ANUMVAL  = #1}\n"
                      ".a.\n{ANUMVAL  = #0}"},
                     {}});
  }
  {
    Doc d;
    int st = d.add(0x30, le16(0) + std::string(28, '\0') + word("L"));
    d.body = fn(0xDD, 0x0A, "", {st}) + fn(0xDD, 0x01, "") + fn(0xDA, 0x0C, bytes({9}), {st}) + "1" +
             fn(0xDA, 0x0D, "") + text(" x") + kHardReturn;
    cases.push_back({"paragraph number past level 7", d, {"1 x"}, {"ANUMBER", "ANUMVAL"}});
  }
  Wp6Run w;
  for (const Case& c : cases) {
    Wp6Result r = w.run(c.doc.build());
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string l = w.listing(r.vif);
    for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << c.name << ": " << p << "\n" << l;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(l, a)) << c.name << ": " << a;
  }
}

// Damage that loses text is said: a note whose packet ID names no packet (one
// changed byte, as in wp6-footnote-byte283.wpd) is left out with a note and the
// rest converted; a file cut before its text (wp6-cut19.wpd is the first 19
// bytes of a document) or before the length its header gives keeps what it
// holds and ends with 24, never 0.
TEST(Fromwp6, DamageAndCutsAreSaid) {
  Wp6Run w;
  Doc d;
  d.subdoc(text("The note.") + kHardReturn);
  d.body = text("Body") + fn(0xD7, 0x00, std::string(1, '\0'), {0x806}) + fn(0xD7, 0x01, "") + text(" goes on.") +
           kHardReturn;
  Wp6Result r = w.run(d.build());
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, "A note's text is missing or damaged in the document: it was left out.")) << r.err;
  EXPECT_EQ(paragraphs(r.vif), (Paras{"Body goes on."}));

  // A list of the index that names a packet the index does not hold.
  Doc listed;
  listed.font("Courier");
  listed.add(wp6::PKT_ID_LIST, le16(2) + le16(1) + le16(99), 1);
  listed.body = text("Listed body.") + kHardReturn;
  r = w.run(listed.build());
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, "A list of the document's index names a packet that the index does not hold")) << r.err;
  EXPECT_EQ(paragraphs(r.vif), (Paras{"Listed body."}));

  const std::string full = simple(text("First words.") + kHardReturn + text("Second words.") + kHardReturn).build();
  const size_t textAt = full.find("First");
  for (size_t cut = 19; cut < full.size(); cut++) {
    SCOPED_TRACE(cut);
    Wp6Result c = w.run(full.substr(0, cut));
    EXPECT_EQ(c.status, 24) << c.err;
    EXPECT_TRUE(has(c.err, "The document is cut short")) << c.err;
    if (cut > textAt + 12) {
      EXPECT_TRUE(has(c.vif, "First words."));
    }
  }

  // Without the file's size in its index (WordPerfect often leaves it 0), a cut
  // inside a fixed-length or a variable-length code is seen, and the text before
  // it kept; a cut between the text's characters gives no sign (read as whole).
  std::string unsized = simple(text("Kept words ") + bytes({0xF2, 0x0C, 0xF2}) + text("bold") +
                               fn(0xDD, 0x7E, "") + text(" after.") + kHardReturn)
                            .build();
  unsized.replace(20, 4, std::string(4, '\0'));
  const size_t fixedAt = unsized.find("\xF2\x0C"), varAt = unsized.find("\xDD\x7E");
  const struct {
    size_t cut;
    bool said;
  } cuts[] = {{fixedAt + 2, true}, {varAt + 2, true}, {varAt + 6, true}, {unsized.find("after") + 2, false}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.cut);
    Wp6Result u = w.run(unsized.substr(0, c.cut));
    EXPECT_EQ(u.status, c.said ? 24 : 0) << u.err;
    EXPECT_EQ(has(u.err, "The document is cut short: it ends inside a code."), c.said) << u.err;
    EXPECT_TRUE(has(u.vif, "Kept words"));
  }
  EXPECT_EQ(w.run(unsized).status, 0);
}

TEST(Fromwp6, BadInputFailsWithTheKitsCodes) {
  Wp6Run w;
  Doc enc = simple(text("secret") + kHardReturn);
  enc.encryption = 0x1234;
  // Run alone, the program shows the report of its message file.
  Wp6Result r = w.run(enc.build());
  EXPECT_EQ(r.status, 24);
  EXPECT_TRUE(has(r.err, "Password protected WP6 file unreadable.")) << r.err;
  EXPECT_TRUE(has(r.err, "Remove password protection and try again.")) << r.err;
  EXPECT_EQ(r.vif, "");
  r = w.run(simple(text("x") + bytes({0xD4, 0x1A, 0, 0, 0, 0, 0, 0}) + kHardReturn).build());
  EXPECT_EQ(r.status, 24);
  EXPECT_TRUE(has(r.err, "Corrupted Variable-Length Code: 212!.")) << r.err;
  // Through the driver the report's code is the reader's: 4.
  std::string mods = w.d.file("mods");
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromwp6", "tokv4"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  writeFile(w.d.file("enc.wpd"), enc.build());
  KitRun chain = runKit("convdriver", {"-p", mods, "-im", "fromwp6", "-om", "tokv4", "enc.wpd"}, w.d.path);
  EXPECT_NE(chain.status, 0);
  EXPECT_TRUE(has(chain.err, "terminated with error 4")) << chain.err;
  // Cut short, random bytes, absurd sizes and offsets: one of the kit's error
  // codes or a stream, never a crash (nor a sanitizer's report in its build).
  auto clean = [](const Wp6Result& c) {
    bool known = c.status == 0 || c.status == 4 || c.status == 8 || c.status == 9 || c.status == 24;
    return known && !has(c.err, "Sanitizer") && !has(c.err, "runtime error");
  };
  std::string full = simple(text("abc") + fn(0xD3, 0x05, bytes({2})) + fn(0xD4, 0x1A, std::string(4, '\0'), {1}) +
                            fix(0xF2, {12}) + text("b") + kHardReturn).build();
  for (size_t cut = 1; cut < full.size(); cut++) {
    Wp6Result c = w.run(full.substr(0, cut));
    EXPECT_TRUE(clean(c)) << cut << " " << c.status << " " << c.err;
  }
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::string noise(4096, '\0');
  for (char& ch : noise) ch = char(next());
  EXPECT_EQ(w.run(noise).status, 8);
  for (int i = 0; i < 60; i++) {
    std::string junk = full;
    for (int k = 0; k < 6; k++) junk[16 + next() % (junk.size() - 16)] = char(next());
    Wp6Result c = w.run(junk);
    EXPECT_TRUE(clean(c)) << i << " " << c.status << " " << c.err;
  }
  Doc absurd = simple(text("x") + fn(0xD6, 0x00, bytes({3}), {999}) + fn(0xD4, 0x1A, "", {60000}) + kHardReturn);
  absurd.add(wp6::PKT_FONT_DESCS, std::string(123, '\xFF'));
  absurd.add(wp6::PKT_STYLE, le16(0xFFFF));
  r = w.run(absurd.build());
  EXPECT_EQ(r.status, 24);  // a header naming no packet is left out with a note
}

// The compound-file layout that the reader reads: 512-byte sectors, the
// allocation table at 512, the directory at 1024 (the document's stream in
// its second entry, a stream "PerfectOffice_OBJECTS" in the third), the
// document's stream from sector 5 (file offset 2560) on. With `loop` the
// chain's last sector points back to its first.
std::string compound(const std::string& doc, bool loop = false) {
  std::string f(512, '\0');
  const char sig[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
  f.replace(0, 8, sig, 8);
  f.replace(24, 8, le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9));
  f.replace(32, 2, le16(6));
  f.replace(44, 4, le32(1));           // one allocation sector
  f.replace(48, 4, le32(1));           // the directory from sector 1
  f.replace(56, 4, le32(4096));        // streams this long and longer use big sectors
  f.replace(60, 4, le32(0xFFFFFFFE));  // no small-sector table
  f.replace(68, 4, le32(0xFFFFFFFE));  // no further allocation sectors
  f.replace(76, 4, le32(0));           // the allocation sector
  for (int i = 1; i < 109; i++) f.replace(76 + 4 * i, 4, le32(0xFFFFFFFF));
  uint32_t sectors = uint32_t((doc.size() + 511) / 512);
  // Sector 0 the table, 1-3 the directory, 4 on the stream.
  std::string fat = le32(0xFFFFFFFD) + le32(2) + le32(3) + le32(0xFFFFFFFE);
  for (uint32_t s = 0; s < sectors; s++) fat += le32(s + 1 < sectors ? 5 + s : loop ? 4 : 0xFFFFFFFE);
  while (fat.size() < 512) fat += le32(0xFFFFFFFF);
  auto entry = [](const std::string& name, int type, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
    std::string e(128, '\0'), n;
    for (char c : name) n += le16(uint8_t(c));
    n += le16(0);
    e.replace(0, n.size(), n);
    e.replace(64, 2, le16(int(n.size())));
    e[66] = char(type);
    e[67] = 1;
    e.replace(68, 12, le32(0xFFFFFFFF) + le32(right) + le32(child));
    e.replace(116, 8, le32(start) + le32(size));
    return e;
  };
  std::string dir = entry("Root Entry", 5, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0) +
                    entry("PerfectOffice_MAIN", 2, 2, 0xFFFFFFFF, 4, uint32_t(doc.size())) +
                    entry("PerfectOffice_OBJECTS", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0);
  while (dir.size() < 512 * 3) dir += entry("", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
  std::string stream = doc;
  stream.resize(size_t(sectors) * 512, '\0');
  return f + fat + dir + stream;
}

// A document long enough for a chain of big sectors.
Doc longDoc(const std::string& first, int lines) {
  Doc d = simple(text(first) + kHardReturn);
  for (int i = 0; i < lines; i++) d.body += text("Line of text number ") + char('0' + i % 10) + kHardReturn;
  return d;
}

TEST(Fromwp6, CompoundFileGivesTheSameStream) {
  Wp6Run w;
  Doc d = longDoc("Inside a container.", 250);
  Wp6Result plain = w.run(d.build());
  ASSERT_EQ(plain.status, 0);
  std::string ole = compound(d.build());
  writeFile(w.d.file("c.ole"), ole);
  KitRun list = runProgram("/usr/bin/gsf", {"list", "c.ole"}, w.d.path);
  EXPECT_TRUE(has(list.out, "PerfectOffice_MAIN")) << list.out << list.err;
  KitRun cat = runProgram("/usr/bin/gsf", {"cat", "c.ole", "PerfectOffice_MAIN"}, w.d.path);
  EXPECT_EQ(cat.out, d.build());
  // The copy goes to the temporary directory and is gone after every run.
  std::string tmp = w.d.file("tmp");
  std::filesystem::create_directory(tmp);
  std::vector<std::string> env = {"TMPDIR=" + tmp};
  Wp6Result inside = w.run(ole, "c.ole", env);
  ASSERT_EQ(inside.status, 0) << inside.err;
  EXPECT_EQ(inside.vif, plain.vif);
  EXPECT_EQ(dirNames(tmp), std::vector<std::string>{});
  // A chain that loops, a container of other sectors than 512 bytes, a chain
  // that leaves the file: refused, not copied in part.
  std::string bigSectors = ole, cut = ole.substr(0, 512 * 7);
  bigSectors.replace(30, 2, le16(12));
  for (const std::string& bad : {compound(d.build(), true), bigSectors, cut}) {
    Wp6Result r = w.run(bad, "bad.ole", env);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.vif, "");
    EXPECT_EQ(dirNames(tmp), std::vector<std::string>{});
  }
}

TEST(Fromwp6, CompoundFileOfAnotherLayoutIsReadOrRefused) {
  Wp6Run w;
  Doc d = longDoc("Made by gsf.", 250);
  Wp6Result plain = w.run(d.build());
  writeFile(w.d.file("PerfectOffice_MAIN"), d.build());
  KitRun made = runProgram("/usr/bin/gsf", {"createole", "g.ole", "PerfectOffice_MAIN"}, w.d.path);
  ASSERT_EQ(made.status, 0) << made.err;
  Wp6Result r = w.run(readFile(w.d.file("g.ole")), "g.ole");
  EXPECT_TRUE(r.status == 8 || (r.status == 0 && r.vif == plain.vif)) << r.status;
}

TEST(Fromwp6, ChainToDedirThroughTheDriver) {
  ScratchDir d;
  std::string mods = d.file("mods");
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromwp6", "tokv4"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  writeFile(d.file("doc.wpd"), simple(text("Through the chain.") + kHardReturn).build());
  KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromwp6", "-om", "tokv4", "doc.wpd"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(readFile(d.file("doc.wpd.doc")), "Through the chain.")) << dirNames(d.path).size();
}

// A WordPerfect 6 document rewritten as WordPerfect 5.1 through the driver reads
// back with libwpd to the same text, paragraph by paragraph, and keeps its bold and
// italic runs.
TEST(Fromwp6, ChainToWordPerfect5ThroughTheDriver) {
  Wp6Run w;
  Doc d;
  d.body = text("First paragraph.") + kHardReturn + text("plain ") + on(12) + text("bold") + off(12) + text(" and ") +
           on(8) + text("italic") + off(8) + kHardReturn + text("Second, with") + kSoftReturn + text("a soft return.") +
           kHardReturn;
  KitChain c({"fromwp6", "towp5"});
  writeFile(c.d.file("doc.wpd"), d.build());
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "towp5", "-ov", "51", "-o", "doc.wp", "doc.wpd"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  KitRun back = runProgram("/usr/bin/wpd2text", {"doc.wp"}, c.d.path);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(lines(back.out), lines(w.tool("wpd2text", d.build())));
  KitRun html = runProgram("/usr/bin/wpd2html", {"doc.wp"}, c.d.path);
  ASSERT_EQ(html.status, 0) << html.err;
  std::string bold, italic;
  for (const RunChar& ch : htmlRuns(html.out)) {
    if (ch.bold) bold += ch.c;
    if (ch.italic) italic += ch.c;
  }
  EXPECT_EQ(bold, "bold");
  EXPECT_EQ(italic, "italic");
}

}  // namespace
