// towp5 run as a program in a conversion chain (convdriver -im fromvif -om towp5)
// over stream fixtures, for WordPerfect 5.1 and 5.0, with every result read back
// by three independent WordPerfect readers: its text must come back line for
// line, its attributes and notes where the reader shows them.
#include <filesystem>
#include <regex>
#include <sstream>

#include "wp5_test_util.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// A working directory with the modules of the chain.
struct Chain : KitChain {
  Chain() : KitChain({"fromvif", "towp5"}) {}
  // Converts the stream file `source` (copied in); returns the document's path.
  std::string convert(const std::string& source, const std::string& version, int* status = nullptr) const {
    std::string name = std::filesystem::path(source).filename();
    if (source != d.file(name))
      std::filesystem::copy_file(source, d.file(name), std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> args{"-p", mods, "-im", "fromvif", "-om", "towp5"};
    if (!version.empty()) args.insert(args.end(), {"-ov", version});
    args.push_back(name);
    KitRun r = runKit("convdriver", args, d.path);
    if (status) *status = r.status;
    else EXPECT_EQ(r.status, 0) << r.err;
    return d.file(name + ".doc");
  }
};

std::string noBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return isspace(c); }), s.end());
  return s;
}

bool ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
}

// The expected lines: a leading '#' marks the text of a header, footer or note.
struct Expected {
  std::vector<std::string> all, body;
};
Expected expected(const std::string& name) {
  Expected e;
  for (std::string l : trimmedLines(readFile(dataFile(name + ".txt")))) {
    bool note = l[0] == '#';
    if (note) l = l.substr(1);
    e.all.push_back(l);
    if (!note) e.body.push_back(l);
  }
  return e;
}

// Each line, blanks left out, appears in the text in order.
void expectInOrder(const std::string& text, const std::vector<std::string>& want, const std::string& what) {
  std::string t = noBlanks(text);
  size_t at = 0;
  for (const std::string& l : want) {
    if (!ascii(l)) continue;  // the reader's own spelling of other characters
    size_t p = t.find(noBlanks(l), at);
    EXPECT_NE(p, std::string::npos) << what << ": " << l << "\nin: " << text;
    if (p != std::string::npos) at = p + 1;
  }
}

std::string wpd2text(const std::string& doc) {
  KitRun r = runProgram("/usr/bin/wpd2text", {doc}, "/");
  EXPECT_EQ(r.status, 0) << r.err;
  // Note numbers are the reader's own.
  return std::regex_replace(r.out, std::regex("\\[[0-9]+\\]"), "");
}

std::string wp2xText(const std::string& doc) {
  KitRun r = runProgram("/usr/bin/wp2x", {"ascii", doc}, "/");
  EXPECT_EQ(r.status, 0) << r.err;
  return std::regex_replace(r.out, std::regex("\\[[^\\]\n]*\\]"), " ");
}

// The LaTeX document's text without its commands; footnotes, which stand inside
// the sentence that calls them, go to *notes.
std::string wp2latexText(const std::string& doc, const ScratchDir& d, std::string* notes) {
  std::string tex = d.file("out.tex");
  KitRun r = runProgram("/usr/bin/wp2latex", {"-i", doc, "-o", tex}, d.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string s = readFile(tex);
  size_t b = s.find("\\begin{document}");
  s = b == std::string::npos ? "" : s.substr(b);
  std::regex footnote("\\\\footnote\\{([^}]*)\\}");
  for (std::sregex_iterator i(s.begin(), s.end(), footnote), e; i != e; ++i) *notes += (*i)[1].str() + "\n";
  s = std::regex_replace(s, footnote, " ");
  auto plain = [](std::string t) {
    t = std::regex_replace(t, std::regex("\\\\(vspace|hspace|color|begin|end)\\{[^}]*\\}"), " ");
    t = std::regex_replace(t, std::regex("\\\\[a-zA-Z]+|\\\\."), " ");
    return std::regex_replace(t, std::regex("[{}]"), "");
  };
  *notes = plain(*notes);
  return plain(s);
}

class Fixture : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(Fixture, ReadersGetTheTextBack) {
  const std::string name = std::get<0>(GetParam()), version = std::get<1>(GetParam());
  std::string source = dataFile(name + ".vif");
  if (!std::filesystem::exists(source)) source = std::string(KV_RIVAD_DATA) + "/" + name + ".vif";
  Chain c;
  std::string doc = c.convert(source, version);
  std::string file = readFile(doc);
  ASSERT_GT(file.size(), 16u);
  EXPECT_EQ(file.substr(0, 4), "\xFFWPC");
  EXPECT_EQ(file[11], version == "51" ? 1 : 0);
  Expected e = expected(name);
  if (!onPath("wpd2text") || !onPath("wp2x") || !onPath("wp2latex")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  EXPECT_EQ(trimmedLines(wpd2text(doc)), e.all);
  // wp2x's ascii descriptor leaves out headers, footers and notes.
  expectInOrder(wp2xText(doc), e.body, "wp2x");
  std::string notes;
  std::string tex = wp2latexText(doc, c.d, &notes);
  expectInOrder(tex, e.body, "wp2latex");
  for (const std::string& l : e.all)
    if (std::find(e.body.begin(), e.body.end(), l) == e.body.end()) expectInOrder(tex + notes, {l}, "wp2latex note");
}

INSTANTIATE_TEST_SUITE_P(Streams, Fixture,
                         ::testing::Combine(::testing::Values("letter", "paras", "styles", "tabs", "charfmt", "fonts",
                                                              "footnote", "hofs", "unirun"),
                                            ::testing::Values("51", "50")));

TEST(Readers, AttributesNotesHeadersAndFooters) {
  if (!onPath("wpd2html") || !onPath("wp2latex")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  Chain c;
  std::string doc = c.convert(dataFile("letter.vif"), "51");
  KitRun html = runProgram("/usr/bin/wpd2html", {doc}, "/");
  ASSERT_EQ(html.status, 0);
  const std::string& h = html.out;
  auto style = [&h](const std::string& word) { return HtmlSpanStyle(h, word); };
  EXPECT_NE(style("bold").find("font-weight: bold"), std::string::npos) << h;
  EXPECT_NE(style("italic").find("font-style: italic"), std::string::npos);
  EXPECT_NE(style("underlined").find("text-decoration: underline"), std::string::npos);
  EXPECT_NE(style("red").find("color: #ff0000"), std::string::npos);
  EXPECT_NE(h.find("<hr>"), std::string::npos);
  EXPECT_GT(h.find("The footnote text."), h.find("<hr>")) << "the footnote after the text";
  // Headers and footers, which the HTML reader leaves out, are the LaTeX reader's.
  ScratchDir d;
  std::string tex = d.file("out.tex");
  ASSERT_EQ(runProgram("/usr/bin/wp2latex", {"-i", doc, "-o", tex}, d.path).status, 0);
  std::string t = readFile(tex);
  size_t head = t.find("\\headtext{\\allpages}{"), foot = t.find("\\foottext{\\allpages}{");
  ASSERT_NE(head, std::string::npos);
  ASSERT_NE(foot, std::string::npos);
  EXPECT_GT(t.find("Letter header"), head);
  EXPECT_LT(t.find("Letter header"), foot);
  EXPECT_GT(t.find("Page footer"), foot);
  EXPECT_NE(t.find("\\footnote{ The footnote text."), std::string::npos);
}

TEST(Chain, DriverDefaultIsVersionFive) {
  Chain c;
  EXPECT_EQ(readFile(c.convert(dataFile("letter.vif"), ""))[11], 0);
  std::filesystem::remove(c.d.file("letter.vif.doc"));  // an empty result would leave it as it was
  EXPECT_FALSE(std::filesystem::exists(c.convert(dataFile("letter.vif"), "W51"))) << "graphics only: no document";
}

TEST(Chain, MalformedStreamsFailWithTheKitsError) {
  Chain c;
  writeFile(c.d.file("bad.vif"), "not a stream at all");
  int status = 0;
  c.convert(c.d.file("bad.vif"), "51", &status);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists(c.d.file("bad.vif.doc")));
  // Straight to the module: the type error.
  KitRun r = runKit("towp5", {"bad.vif", "bad.wp", "1", "51"}, c.d.path);
  EXPECT_EQ(r.status, 8);
  EXPECT_FALSE(std::filesystem::exists(c.d.file("bad.wp")));
  // Pseudo-random bytes after a good head, and every cut of a real stream:
  // no fault, and an error code or a document.
  std::string letter = readFile(dataFile("letter.vif"));
  uint32_t seed = 12345;
  for (int i = 0; i < 40; i++) {
    std::string s = letter.substr(0, 4);
    for (int k = 0; k < 400; k++) {
      seed = seed * 1103515245u + 12345u;
      s += char(seed >> 16);
    }
    Wp5Out o = runTowp5(i % 2 ? s : letter.substr(0, 4 + size_t(i) * 16), "51");
    EXPECT_LT(o.status, 128) << i;
  }
}

// A document that begins inside a Unicode run, with a tab and a later run in
// its paragraph: the look-ahead for the paragraph's tabs takes the rest of the
// first run as text, and its characters reach the document.
TEST(Chain, AParagraphThatBeginsInsideAUnicodeRunKeepsItsCharacters) {
  Chain c;
  const std::string run = vifByte(VDUNICOD, 1);
  writeFile(c.d.file("run.vif"), vifHead() + run + std::string("\xE9\0\0\0", 4) + "\tabcdefghij klm" + run +
                                     std::string("\xAC\x20\0\0", 4) + " end\r");
  expectInOrder(wpd2text(c.convert(c.d.file("run.vif"), "51")), {"\xC3\xA9" "abcdefghij klm", " end"}, "run");
}

// Dedir documents through fromkv4 and towp5: libwpd reads back the paragraphs that
// the suite's own plain-text export finds in the same document.
class FromDedir : public ::testing::TestWithParam<const char*> {};

TEST_P(FromDedir, ParagraphsComeBack) {
  if (!onPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  const std::string name = GetParam();
  KitChain c({"fromkv4", "towp5"});
  std::filesystem::copy_file(std::string(KV_RIVAD_DATA) + "/" + name + ".kw", c.d.file(name + ".kw"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromkv4", "-om", "towp5", "-ov", "51", "-o", "out.wp",
                                   name + ".kw"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  KitRun text = runProgram(binDir() + "/plaindoc", {"-o", "-p", name + ".kw", "out.txt"}, c.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(trimmedLines(wpd2text(c.d.file("out.wp"))), trimmedLines(readFile(c.d.file("out.txt"))));
}
INSTANTIATE_TEST_SUITE_P(Documents, FromDedir,
                         ::testing::Values("paras", "styles", "charfmt", "fonts", "tabs", "anum", "anumref", "toc",
                                           "frame"));

// A Dedir table through fromkv4 and towp5 is a WordPerfect table to libwpd: its four
// cells in their rows, with the paragraphs around it.
TEST(FromDedirTables, ATableStaysATable) {
  if (!onPath("wpd2html") || !onPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  KitChain c({"fromkv4", "towp5"});
  std::filesystem::copy_file(std::string(KV_RIVAD_DATA) + "/table.kw", c.d.file("table.kw"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromkv4", "-om", "towp5", "-ov", "51", "-o", "out.wp",
                                   "table.kw"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  KitRun html = runProgram("/usr/bin/wpd2html", {"out.wp"}, c.d.path);
  ASSERT_EQ(html.status, 0) << html.err;
  size_t cells = 0;
  for (size_t at = html.out.find("<td"); at != std::string::npos; at = html.out.find("<td", at + 1)) ++cells;
  EXPECT_NE(html.out.find("<table"), std::string::npos);
  EXPECT_EQ(cells, 4u);
  EXPECT_EQ(trimmedLines(wpd2text(c.d.file("out.wp"))), (std::vector<std::string>{"Before", "A1", "B1", "A2", "B2", "After"}));
}


// A raster picture reaches the document at either version, whichever comes first
// in its frame: the object or the word that it is a raster. Read back by fromwp5,
// the picture's side file holds the raster's pixels; a missing side file is named.
TEST(Pictures, ARasterIsWrittenAtEitherVersion) {
  auto point = [](int x, int y) { return vifRecord(GRPOINT, le32(uint32_t(x)) + le32(uint32_t(y))); };
  const std::string objectFirst =
      wpuHead() + kPar + "Image:\r" + vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 2) + vifByte(GROBJECT, 1) +
      vifByte(FRAMPROP, 2) + point(0, 0) + point(1600, 0) + point(0, 400) + vifString(GRFILE, "vdimage.1") +
      vifByte(GROBJECT, 0) + vifByte(GROUPTYP, 0) + vifByte(FRAMETYP, 0) + kPar + "After\r";
  std::string pixels;
  for (int i = 0; i < 32; i++) pixels += char(i * 7);
  const std::string raster = sunRaster(8, 4, 8, pixels);
  const struct {
    const char* what;
    std::string stream;
  } streams[] = {{"object first", objectFirst}, {"k7 (raster first)", readFile(dataFile("k7-pictures.vif"))}};
  for (const auto& s : streams)
    for (const char* version : {"", "51"}) {
      SCOPED_TRACE(std::string(s.what) + " at version " + (*version ? version : "default"));
      ScratchDir d;
      writeFile(d.file("in.vif"), s.stream);
      writeFile(d.file("vdimage.1"), raster);
      KitRun r = runKit("towp5", {"in.vif", "out.wp", "1", version}, d.path);
      EXPECT_TRUE(r.status == 0 || r.err.find("first-page") != std::string::npos) << r.status << r.err;
      EXPECT_EQ(r.err.find("picture"), std::string::npos) << r.err;
      KitRun back = runKit("fromwp5", {"out.wp", "back.vif"}, d.path);
      ASSERT_EQ(back.status, 0) << back.err;
      const std::string text = readFile(d.file("back.vif"));
      const size_t at = text.find("vdimage.");
      ASSERT_NE(at, std::string::npos) << "no picture read back";
      const std::string side = readFile(d.file(text.substr(at, text.find('\0', at) - at)));
      ASSERT_GE(side.size(), 32u + pixels.size());
      EXPECT_EQ(side.substr(side.size() - pixels.size()), pixels);

      std::filesystem::remove(d.file("vdimage.1"));
      r = runKit("towp5", {"in.vif", "out.wp", "1", version}, d.path);
      EXPECT_EQ(r.status, 24) << r.err;
      EXPECT_NE(r.err.find("The picture file vdimage.1 is missing: the picture's place was written without it."),
                std::string::npos)
          << r.err;
    }
}

}  // namespace
