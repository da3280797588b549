// fromwp6's graphics boxes: text boxes with their text and caption,
// placeholders for contents that are not converted, automatic heights, wrap,
// box names and numbers, bad override data, and boxes inside boxes, as tocode
// lists the frames.
#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;

std::string frame(const std::string& listing, const std::string& name) {
  size_t at = listing.find("{FRAMETYP = \"" + name + "\"}");
  if (at == std::string::npos) return "";
  size_t end = listing.find("{FRAMETYP = #0}", at);
  return listing.substr(at, end == std::string::npos ? std::string::npos : end + 15 - at);
}

TEST(Wp6Boxes, TextBoxWithTextAndCaption) {
  Doc d;
  int text1 = d.subdoc(text("Inside the box.") + kHardReturn);
  int caption = d.subdoc(text("Box caption") + kHardReturn);
  BoxStyle st;
  st.ids = {text1};
  st.wrap = 0x14;
  int style = d.add(0x31, st.build());
  // The override's caption block takes the next ID as the caption.
  std::string over = le16(8) + le16(0x1000) + le16(4) + le16(0x8000) + bytes({1, 1});
  d.body = text("Before") + box(1, {style, caption}, over) + text(" after.") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  std::string f = frame(l, "Text Box");
  ASSERT_NE(f, "") << l;
  for (const char* x : {"{ANCHTYPE = #2}", "{CLIPPING = #0}", "{GRSIZE   = X:2000, Y:1000}", "{WRAP     = #4}",
                        "{WRAP     = #8}", "{OBJ_BORD = #1}", "{GROUPTYP = #1}\n{FRAMPROP = #1}", "{CAPTION  = #1}",
                        "Box caption", "{CALLOUT  = #3}", "Inside the box.", "{GROUPTYP = #0}"})
    EXPECT_TRUE(has(f, x)) << x << "\n" << f;
  EXPECT_LT(f.find("Box caption"), f.find("Inside the box.")) << f;
  // The text box's fill: the built-in text box style's grey.
  EXPECT_TRUE(has(f, "{PATTERN  = #17}")) << f;
  EXPECT_TRUE(has(l, "Before")) << l;
  EXPECT_TRUE(has(after(l, "{FRAMETYP = #0}", 10), " after.")) << l;
}

TEST(Wp6Boxes, EdgeCasesOfBoxes) {
  struct Case {
    const char* name;
    BoxStyle style;
    std::string text;  // the text packet's content; empty: none
    std::vector<std::string> present;
    bool lost = false;  // a placeholder stands for content: noted, status 24
  };
  BoxStyle eqNarrow;
  eqNarrow.builtIn = 4, eqNarrow.content = 4, eqNarrow.width = 1200, eqNarrow.textId = false;
  BoxStyle eqWide = eqNarrow;
  eqWide.width = 3000;
  BoxStyle autoHeight;
  autoHeight.height = 0;
  BoxStyle tall;
  tall.height = 12000;
  BoxStyle unknown;
  unknown.builtIn = 7, unknown.content = 0, unknown.textId = false;
  BoxStyle image;
  image.builtIn = 0, image.content = 5, image.textId = false, image.width = 3000;
  std::vector<Case> cases = {
      {"narrow equation placeholder", eqNarrow, "", {"{FRAMETYP = \"Equation Box\"}", "{FONTSIZE = 1000}", "?EQ?"}, true},
      {"wide equation placeholder", eqWide, "", {"{FONTSIZE = 1200}", "? EQUATION ?"}, true},
      // Three line ends in the document's 10-point type (F = 166): 166 + 150 +
      // 3 x 166 + 150 = 964 WordPerfect units, 803 thousandths of an inch.
      {"automatic height", autoHeight, text("one") + kHardReturn + text("two") + kHardReturn + text("three") + kHardReturn,
       {"{GRSIZE   = X:2000, Y:803}"}},
      {"height clamped", tall, text("x") + kHardReturn, {"{GRSIZE   = X:2000, Y:9000}"}},
      {"unknown box", unknown, "", {"{FRAMETYP = \"Unknown Box\"}", "? EMPTY ?"}},
      {"presentation placeholder", image, "", {"{FRAMETYP = \"Figure Box\"}", "? PRESENTATION ?", "{GRSIZE   = X:2500, Y:1000}"}, true},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Doc d;
    BoxStyle st = c.style;
    if (!c.text.empty()) st.ids = {d.subdoc(c.text)};
    int style = d.add(0x31, st.build());
    d.body = box(1, {style}) + text("after") + kHardReturn;
    Wp6Result r = w.run(d.build());
    ASSERT_EQ(r.status, c.lost ? 24 : 0) << c.name << ": " << r.err;
    EXPECT_EQ(has(r.err, "A box holds content other than text or a picture: a placeholder stands in its place."), c.lost)
        << c.name << ": " << r.err;
    std::string l = w.listing(r.vif);
    for (const std::string& x : c.present) EXPECT_TRUE(has(l, x)) << c.name << ": " << x << "\n" << l;
    EXPECT_TRUE(has(l, "after")) << c.name;
  }
}

// A text box's style is defined and called inside the frame before its text;
// the style's own stretch of text follows the box's.
TEST(Wp6Boxes, TextBoxStyleAndItsSecondStretch) {
  Doc d;
  int text1 = d.subdoc(text("Inside the box.") + kHardReturn);
  int style = d.add(wp6::PKT_STYLE, stylePacket("BoxText", text("Styled tail") + kHardReturn));
  BoxStyle st;
  st.ids = {text1, style};
  st.textStyleId = true;
  d.body = box(1, {d.add(0x31, st.build())}) + text("after") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string f = frame(w.listing(r.vif), "Text Box");
  size_t def = f.find("{FORMDEF  = \"BoxText\"}\n{FORMDEF  = #0}\n{FORMCALL = \"BoxText\"}");
  ASSERT_NE(def, std::string::npos) << f;
  size_t inside = f.find("Inside the box."), tail = f.find("Styled tail");
  EXPECT_LT(def, inside) << f;
  EXPECT_LT(inside, tail) << f;
  // A style packet that is not among the document's styles: the box's text
  // without it, and a note.
  Doc bad;
  int t = bad.subdoc(text("x") + kHardReturn);
  int notStyle = bad.add(0x31, stylePacket("Nope"));
  BoxStyle b2 = st;
  b2.ids = {t, notStyle};
  bad.body = box(1, {bad.add(0x31, b2.build())}) + text("after") + kHardReturn;
  r = w.run(bad.build());
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, "A text box names a style that the document does not define")) << r.err;
  f = w.listing(r.vif);
  EXPECT_TRUE(has(f, "x")) << f;
  EXPECT_TRUE(has(f, "after")) << f;
  EXPECT_FALSE(has(f, "Nope")) << f;
}

// The automatic height follows the font size changes inside the text: each
// line end adds the height of the size in force.
TEST(Wp6Boxes, AutomaticHeightFollowsFontSizeChanges) {
  Doc d;
  // 24-point type from the second line on: F = 2400 / 6 = 400.
  std::string bigger = fn(0xD4, 0x1B, bytes({0, 0, 0}) + le16(1200) + le16(0) + bytes({0}));
  BoxStyle st;
  st.height = 0;
  st.ids = {d.subdoc(text("one") + kHardReturn + bigger + text("two") + kHardReturn)};
  d.body = box(1, {d.add(0x31, st.build())}) + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string f = frame(w.listing(r.vif), "Text Box");
  // 166 + 150 + 166 + 400 + 150 = 1032 WordPerfect units, 860 thousandths of an inch.
  EXPECT_TRUE(has(f, "{GRSIZE   = X:2000, Y:860}")) << f;
}

TEST(Wp6Boxes, BoxNumbersDefineTheirStreamOnce) {
  Doc d;
  BoxStyle fig;
  fig.builtIn = 0, fig.content = 0, fig.textId = false;
  int style = d.add(0x31, fig.build());
  std::string number = fn(0xDA, 0x02, "") + text("1") + fn(0xDA, 0x03, "");
  d.body = box(1, {style}) + text("Figure ") + number + text(" and ") + number + text(" and ") + number + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  size_t def = l.find("{ANUMDEF  = \"figBxNum\"}");
  ASSERT_NE(def, std::string::npos) << l;
  EXPECT_EQ(l.find("{ANUMDEF  = \"figBxNum\"}", def + 1), std::string::npos) << l;
  EXPECT_LT(def, l.find("{ANUMBER  = \"figBxNum\"}")) << l;
  size_t n = 0;
  for (size_t at = l.find("{ANUMBER  = \"figBxNum\"}"); at != std::string::npos; at = l.find("{ANUMBER  = \"figBxNum\"}", at + 1)) n++;
  EXPECT_EQ(n, 3u) << l;
}

TEST(Wp6Boxes, MalformedBoxesBecomePlaceholdersOrFail) {
  Doc d;
  BoxStyle st;
  st.ids = {d.subdoc(text("t") + kHardReturn)};
  int style = d.add(0x31, st.build());
  // Blocks that run past the override's total: an error placeholder, and the
  // text after the box is read.
  std::string tooLong = le16(2) + le16(0x0200) + le16(4) + le16(0x4000) + bytes({0x14, 0x14});
  Doc bad = d;
  bad.body = box(1, {style}, tooLong) + text("next") + kHardReturn;
  Wp6Run w;
  // The box's text is lost: a note says so and the run ends with status 24.
  const char* note = "A box could not be read: a placeholder stands in its place.";
  Wp6Result r = w.run(bad.build());
  ASSERT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, note)) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "ERROR: Unable to Process.")) << l;
  EXPECT_TRUE(has(l, "next")) << l;
  // A missing style packet: the placeholder too.
  Doc missing = d;
  missing.body = box(1, {40}) + text("next") + kHardReturn;
  r = w.run(missing.build());
  ASSERT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, note)) << r.err;
  EXPECT_TRUE(has(w.listing(r.vif), "ERROR: Unable to Process.")) << r.err;
  // A text packet that is not there, found while the content is written: the
  // conversion stops with the read error.
  BoxStyle noText;
  noText.ids = {39};
  Doc gone;
  gone.body = box(1, {gone.add(0x31, noText.build())}) + text("x") + kHardReturn;
  EXPECT_EQ(w.run(gone.build()).status, 4);
}

// A box style or a text style packet that stops before its fields: the box is
// drawn from what is there, with a note and status 24 (it was drawn from
// zeros, and a text style's text left out, with status 0).
TEST(Wp6Boxes, StylesCutShortAreNoted) {
  Wp6Run w;
  {
    Doc d;
    BoxStyle st;
    st.ids = {d.subdoc(text("Inside the box.") + kHardReturn)};
    std::string packet = st.build();
    d.body = box(1, {d.add(0x31, packet.substr(0, packet.size() - 9))}) + text("after") + kHardReturn;
    Wp6Result r = w.run(d.build());
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_TRUE(has(r.err, "A box's style is cut short: the box is drawn without the fields it lacks.")) << r.err;
    std::string l = w.listing(r.vif);
    EXPECT_TRUE(has(l, "Inside the box.")) << l;
    EXPECT_TRUE(has(l, "after")) << l;
  }
  {
    Doc d;
    BoxStyle st;
    st.ids = {d.subdoc(text("Text.") + kHardReturn), d.add(0x30, stylePacket("Boxed").substr(0, 20))};
    st.textStyleId = true;
    d.body = box(1, {d.add(0x31, st.build())}) + text("after") + kHardReturn;
    Wp6Result r = w.run(d.build());
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_TRUE(has(r.err, "A text box's style is cut short: the text it holds is left out.")) << r.err;
    EXPECT_TRUE(has(w.listing(r.vif), "Text.")) << w.listing(r.vif);
  }
}

// A text box whose text holds another text box: each box keeps its own
// records and its text's end, so the outer box's text goes on after the inner
// box and the document's text after the outer one.
TEST(Wp6Boxes, BoxInsideABoxKeepsBothTexts) {
  Doc d;
  BoxStyle inner;
  inner.ids = {d.subdoc(text("Inner text.") + kHardReturn)};
  int innerStyle = d.add(0x31, inner.build());
  int caption = d.subdoc(text("Box caption") + kHardReturn);
  BoxStyle outer;
  outer.ids = {d.subdoc(text("Outer before ") + box(0, {innerStyle}) + text("outer after.") + kHardReturn)};
  int outerStyle = d.add(0x31, outer.build());
  std::string captioned = le16(8) + le16(0x1000) + le16(4) + le16(0x8000) + bytes({1, 1});
  d.body = text("Before") + box(1, {outerStyle, caption}, captioned) + text(" after.") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  // In order: the outer frame, its caption and text, the inner frame with its
  // text, the rest of the outer text, the outer frame's end, the text after it.
  size_t at = 0;
  for (const char* x : {"{FRAMETYP = \"Text Box\"}", "Box caption", "Outer before", "{FRAMETYP = \"Text Box\"}",
                        "Inner text.", "{FRAMETYP = #0}", "outer after.", "{FRAMETYP = #0}", " after."}) {
    size_t next = l.find(x, at);
    ASSERT_NE(next, std::string::npos) << x << " after offset " << at << "\n" << l;
    at = next + 1;
  }
  // Each text ends where its packet does and closes its frame alike: the outer
  // text reads nothing past its end.
  auto closing = [&](const std::string& last) {
    size_t from = l.find(last) + last.size(), to = l.find("{FRAMETYP = #0}", from);
    return l.substr(from, to - from);
  };
  EXPECT_EQ(closing("outer after."), closing("Inner text.")) << l;
  EXPECT_EQ(l.find("{FRAMETYP = #0}", at), std::string::npos) << l;
}

// Boxes nested without end (a text box whose text holds the box itself, and a
// damaged document found by fuzzing) are refused with a message and a failed
// run, not read until the stack overflows.
TEST(Wp6Boxes, BoxesNestedWithoutEndAreRefused) {
  Doc self;
  int textId = 2;  // the text packet, added after the style that names it
  BoxStyle st;
  st.ids = {textId};
  int style = self.add(0x31, st.build());
  ASSERT_EQ(self.subdoc(text("Again ") + box(0, {style}) + kHardReturn), textId);
  self.body = text("Before") + box(1, {style}) + kHardReturn;
  Wp6Run w;
  for (const std::string& doc : {self.build(), readFile(KV_FUZZ_CORPUS "/wp6/boxes-nested-without-end")}) {
    Wp6Result r = w.run(doc);
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_TRUE(has(r.err, "Boxes are nested more than 16 deep")) << r.err;
  }
}

// A box whose function ends at the file's last byte is converted with its text:
// its function was read one byte off, which lost the text, and in a damaged
// document brought the box back to itself without end (run here with a time
// and file-size limit, so that such a fault cannot fill the disk).
TEST(Wp6Boxes, BoxThatEndsTheFileIsConvertedOnce) {
  Doc d;
  BoxStyle st;
  st.ids = {d.subdoc(text("Inside the box.") + kHardReturn)};
  d.body = text("Before") + box(1, {d.add(0x31, st.build())});
  Wp6Run w;
  writeFile(w.d.file("in.wpd"), d.build());
  KitRun r = runProgram("/bin/sh", {"-c", "ulimit -f 20000; exec timeout -s KILL 30 \"$0\" in.wpd out.vif",
                                    binDir() + "/fromwp6"}, w.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(readFile(w.d.file("out.vif")));
  size_t first = l.find("{FRAMETYP = \"Text Box\"}");
  ASSERT_NE(first, std::string::npos) << l;
  EXPECT_EQ(l.find("{FRAMETYP = \"Text Box\"}", first + 1), std::string::npos) << l.substr(0, 4000);
  EXPECT_TRUE(has(l, "Inside the box.")) << l;
}

}  // namespace
