// dochtml: the tag tree's operations, escapes, the program's command line and
// errors, the HTML of a fixture (titles, line lengths, hyperlinks, tables on a
// column grid, fonts and colours) checked by tidy and Python's parser, and read by
// LibreOffice and html2text to the document's own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandoutput.h"
#include "htmlout.h"
#include "programrun.h"

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kData = std::string(KV_XML_DATA) + "/html";

bool onPath(const std::string& program) { return std::system(("command -v " + program + " >/dev/null").c_str()) == 0; }

// The tags and bead numbers of a chain of peers and their children, as text.
std::string shape(const ML_Tree* n) {
  std::string s;
  for (; n; n = n->next) {
    const auto* d = static_cast<const HtmlNode*>(n->data);
    s += d->tag ? std::string(d->tag->end ? "/" : "") + HtmloutTagStr(d->tag->code) : std::to_string(d->bead);
    if (n->child) s += "{" + shape(n->child) + "}";
    s += " ";
  }
  return s;
}

// A root with five bead nodes under it.
ML_Tree* fiveNodes(std::vector<ML_Tree*>* nodes) {
  ML_Tree* root = ML_Tree_make_child(nullptr, 0, HtmloutCreateTreeNodeForBead(0));
  ML_Tree_specify_delete_function(root, HtmloutTreeDelete);
  for (int i = 1; i <= 5; ++i) nodes->push_back(ML_Tree_make_child(root, 0, HtmloutCreateTreeNodeForBead(i)));
  return root;
}

TEST(HtmlTree, WrappingAndEnclosingElements) {
  std::vector<ML_Tree*> n;
  ML_Tree* root = fiveNodes(&n);
  HtmloutWrap(n[0], n[2], HT_P);
  EXPECT_EQ(shape(root->child), "P{1 2 3 /P } 4 5 ");
  HtmloutWrap(n[3], n[3], HT_B);
  EXPECT_EQ(shape(root->child), "P{1 2 3 /P } B{4 /B } 5 ");
  ML_Tree* ul = HtmloutWrap(root->child, root->child->next, HT_UL);
  EXPECT_EQ(shape(root->child), "UL{P{1 2 3 /P } B{4 /B } /UL } 5 ");
  EXPECT_EQ(HtmloutTreeUnderNode(n[1], HT_UL), ul);
  EXPECT_EQ(HtmloutTreeUnderNode(n[1], HT_P), root->child->child);
  // Node 5 follows the list's end tag: it is not under the list.
  EXPECT_EQ(HtmloutTreeUnderNode(n[4], HT_UL), nullptr);
  EXPECT_EQ(HtmloutTreeUnderNode(n[1], HT_B), nullptr);
  ML_Tree_delete_branch(root);
}

TEST(HtmlTree, MergeAndLastChild) {
  std::vector<ML_Tree*> n;
  ML_Tree* root = fiveNodes(&n);
  ML_Tree* a = HtmloutWrap(n[0], n[1], HT_BLOCKQUOTE);
  HtmloutWrap(n[2], n[2], HT_BLOCKQUOTE);
  HtmloutTreeMergeBranches(a, a->next);
  EXPECT_EQ(shape(root->child), "BLOCKQUOTE{1 2 3 /BLOCKQUOTE } 4 5 ");
  // A parent made over node 4 takes 5 too; 5 moves back out after it.
  HtmloutTreeInsertParent(n[3], HtmloutCreateTreeNodeForTag(HT_B, 0));
  EXPECT_EQ(shape(root->child), "BLOCKQUOTE{1 2 3 /BLOCKQUOTE } B{4 5 } ");
  EXPECT_EQ(HtmloutTreeLastChild(n[3]), n[4]);
  EXPECT_EQ(shape(root->child), "BLOCKQUOTE{1 2 3 /BLOCKQUOTE } B{4 } 5 ");
  EXPECT_EQ(HtmloutTreeLastChild(n[4]), nullptr);
  EXPECT_EQ(HtmloutTreeLastChild(root), nullptr);
  ML_Tree_delete_branch(root);
}

TEST(HtmlTree, TagNamesAndEscapes) {
  EXPECT_STREQ(HtmloutTagStr(HT_P), "P");
  EXPECT_STREQ(HtmloutTagStr(HT_FONT), "FONT");
  EXPECT_STREQ(HtmloutTagStr(HT_COMMENT), "!--");
  EXPECT_EXIT(HtmloutTagStr(1), ::testing::ExitedWithCode(1), "HtmloutTagStr: unsupported tag");
  EXPECT_EXIT(HtmloutTagStr(58), ::testing::ExitedWithCode(1), "HtmloutTagStr: unsupported tag");
  const struct { std::string in; bool pre; std::string out; } cases[] = {
      {"a<b & \"c\"", false, "a&lt;b &amp; &quot;c&quot;"},
      {"\xe9", false, "&eacute;"},
      {"\xd7\xf7", false, "&#215;&#247;"},
      // Control characters have no reference a reader takes; 128 to 159 are the
      // characters of the set they stand for.
      {"a\x07\x01\x1f\x7f" "b", false, "ab"},
      {"a\tb", false, "a&#9;b"},
      {"\x96\x80\x93\x94\x81", false, "&#8211;&#8364;&#8220;&#8221;"},
      {"\xa0", false, "&nbsp;"},
      {"x\ny", false, "x<BR>\ny"},
      {"x\ny", true, "x\ny"},
      {"\xc0\xff", false, "&Agrave;&yuml;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmloutEscapeText(c.in, c.pre), c.out) << c.in;
}

class DochtmlProgram : public ProgramTest {
protected:
  std::string html(const std::string& in, const std::string& out, const std::string& options = "") {
    std::string err;
    EXPECT_EQ(run(kBin + "/dochtml " + in + " " + out + " " + options, &err), 0) << err;
    return Slurp(out);
  }
  // tidy finds no errors (warnings are the older markup's) and Python's parser
  // takes the file with every element that has an end tag closed.
  void wellFormed(const std::string& path) {
    if (onPath("tidy")) {
      EXPECT_LT(run("tidy -e -q " + path), 2) << Slurp(dir + "/stderr");
    }
    const std::string check = write("check.py",
                                    "import sys\n"
                                    "from html.parser import HTMLParser\n"
                                    "open_tags = {'LI', 'DT', 'DD', 'HR', 'BR', 'IMG', 'BASE'}\n"
                                    "class P(HTMLParser):\n"
                                    "    def __init__(self):\n"
                                    "        super().__init__(); self.stack = []\n"
                                    "    def handle_starttag(self, tag, attrs):\n"
                                    "        if tag.upper() not in open_tags: self.stack.append(tag)\n"
                                    "    def handle_endtag(self, tag):\n"
                                    "        assert self.stack and self.stack[-1] == tag, (tag, self.stack)\n"
                                    "        self.stack.pop()\n"
                                    "p = P(); p.feed(open(sys.argv[1], encoding='latin-1').read()); p.close()\n"
                                    "assert not p.stack, p.stack\n");
    EXPECT_EQ(run("python3 " + check + " " + path), 0) << Slurp(dir + "/stderr");
  }
};

TEST_F(DochtmlProgram, UsageAndErrors) {
  std::string err;
  const std::string usage = "Usage: dochtml <wp_file_in> <html_file_out> [-strict32] [-x debug_flags]\n";
  EXPECT_EQ(run(kBin + "/dochtml " + sample(), &err), 1);
  EXPECT_EQ(err, usage);
  // An option written first is an option, never a file.
  EXPECT_EQ(run(kBin + "/dochtml -strict32 " + sample(), &err), 1);
  EXPECT_EQ(err, usage);
  EXPECT_EQ(run(kBin + "/dochtml -strict32 " + sample() + " " + dir + "/first.html", &err), 0) << err;
  EXPECT_NE(Slurp(dir + "/first.html").find("<HTML>"), std::string::npos);
  EXPECT_EQ(run(kBin + "/dochtml " + dir + "/none.kw " + dir + "/o.html", &err), 1);
  EXPECT_EQ(err, dir + "/none.kw: Problem opening input file: No such file or directory\n");
  EXPECT_EQ(run(kBin + "/dochtml " + sample() + " " + dir + "/no/o.html", &err), 1);
  EXPECT_EQ(err, dir + "/no/o.html: Problem opening output file: No such file or directory\n");
  // A document the Dedir library does not read: the reader's message, the file and the line.
  const std::string bad = write("bad.kw", "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals a\"b>\n");
  EXPECT_EQ(run(kBin + "/dochtml " + bad + " " + dir + "/o.html", &err), 1);
  EXPECT_EQ(err, "dochtml: " + bad + ": line 3: Quote in illegal place.\n");
  EXPECT_EQ(run(kBin + "/dochtml a b -x", &err), 1);
  EXPECT_EQ(err, "Missing debug flag after -x\n");
  // -x 2 ends before the document is read.
  EXPECT_EQ(run(kBin + "/dochtml none.kw o.html -x 2 >" + dir + "/out", &err), 0);
  EXPECT_EQ(Slurp(dir + "/out"), "About to do an ASSERT\nSurvived the ASSERT; exiting\n");
}

// A hyperlink whose field has no "-text" (as the Word filter writes one) shows its
// value.
TEST_F(DochtmlProgram, AHyperlinkWithoutATextShowsItsValue) {
  const std::string out = html(std::string(KV_XML_DATA) + "/losses/link.dedir", dir + "/link.html");
  EXPECT_NE(out.find("<A HREF=\"http://example.com/\">the example site</A>"), std::string::npos) << out;
}

// The notes' marks are the ones print shows: a Word document's footnotes 1 to 13,
// its endnotes i to iv (their own series), not the numbers the filter stored.
TEST_F(DochtmlProgram, NoteMarksAreTheOnesPrintShows) {
  std::string err;
  ASSERT_EQ(run(kBin + "/msworddoc " + std::string(KV_XML_DATA) + "/msword/w05_notes.doc " + dir + "/notes.kw >/dev/null",
                &err), 0) << err;
  const std::string out = html(dir + "/notes.kw", dir + "/notes.html");
  std::vector<std::string> marks;
  for (size_t at = out.find("<SUP>"); at != std::string::npos; at = out.find("<SUP>", at + 1))
    marks.push_back(out.substr(at + 5, out.find('<', at + 5) - at - 5));
  std::vector<std::string> want;
  for (int i = 1; i <= 13; ++i) want.push_back(std::to_string(i));
  for (const char* r : {"i", "ii", "iii", "iv"}) want.push_back(r);
  EXPECT_EQ(marks, want);
}

TEST_F(DochtmlProgram, FixtureCases) {
  const std::string out = html(kData + "/cases.kw", dir + "/Report.HTML");
  wellFormed(dir + "/Report.HTML");
  const struct { const char* piece; } pieces[] = {
      {"<TITLE>Report</TITLE>"},
      {"<H1>Report &amp; &quot;summary&quot; &lt;draft&gt;</H1>"},
      // Three hyperlinks to one address share one anchor.
      {"<A HREF=\"http://example.com/\">one two three</A>"},
      // A field's method in a comment: a dash after a dash cannot close it.
      {"<!--Kv:WP:Field:Method:\"date -format \\\"a-&#45;b-\\\"\"-->"},
      {"Dec 29<!--Kv:WP:Field-End-->"},
      {"<FONT SIZE=4>big</FONT>"},
      {"<FONT COLOR=Red> red</FONT>"},
      {"<FONT COLOR=\"#ff0000\"> crimson</FONT>"},
      {"FACE=\"helvetica, helv, geneva\""},
      {"<UL>\n<LI>First point\n<LI>Second point</UL>"},
      {"<BLOCKQUOTE>\n<P>Quoted once</P>\n<P>Quoted twice</P>\n</BLOCKQUOTE>"},
      // Two centred cells and a left one: the row is centred, the left cell says so.
      {"<TR ALIGN=CENTER VALIGN=TOP>"},
      {"<TD COLSPAN=1 WIDTH=\"34%\" ALIGN=LEFT>"},
      // 100 mils off the first row's edge: one shared column, no spans.
      {"<TD COLSPAN=1 WIDTH=\"33%\">\n<P>b2</P>"},
      // 300 mils off: a column of its own, and spans over two.
      {"<TD COLSPAN=2 WIDTH=\"50%\">\n<P>y1</P>"},
      {"<TD COLSPAN=2 WIDTH=\"58%\">\n<P>x2</P>"},
  };
  for (const auto& p : pieces) EXPECT_NE(out.find(p.piece), std::string::npos) << p.piece << "\n" << out;
  EXPECT_EQ(out.find("<FONT SIZE=3"), std::string::npos);  // 12 points is the size of none
  // Lines of words stay within 78 columns.
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("<P>A paragraph") || line.starts_with("into lines") || line.starts_with("words,")) {
      EXPECT_LE(line.size(), 78u) << line;
    }
  // -strict32 writes no faces.
  const std::string strict = html(kData + "/cases.kw", dir + "/strict.html", "-strict32");
  EXPECT_EQ(strict.find("FACE="), std::string::npos);
  EXPECT_NE(strict.find("<TITLE>strict</TITLE>"), std::string::npos);
  wellFormed(dir + "/strict.html");
}

TEST_F(DochtmlProgram, RulesWidthPolicyAndFieldsOfTheirOwn) {
  const std::string out = html(kData + "/rules.kw", dir + "/rules.html");
  wellFormed(dir + "/rules.html");
  for (const char* piece : {"<TITLE>Ruled -- page</TITLE>", "<HR ALIGN=CENTER SIZE=3 WIDTH=\"69%\">",
                            "<A NAME=\"top\" ID=t>Top</A>", "<EM>own</EM>",
                            // Under width policy 1 a table as wide as the text is 100% wide.
                            "<TABLE WIDTH=\"100%\" CELLPADDING=0>", "<TD COLSPAN=1 WIDTH=\"100%\">",
                            // Document text in a comment cannot close it.
                            "<!--Kv:WP:DocVar:HTMLNote@:\"x -&#45; y\"-->"})
    EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
  std::string err;
  EXPECT_EQ(run(kBin + "/dochtml " + kData + "/rules.kw " + dir + "/x.html -x 1 >" + dir + "/out", &err), 0);
  EXPECT_TRUE(Slurp(dir + "/out").starts_with("TURBO_BUILD is ON\nTURBO is ON\n"));
}

// Paragraph texts: the words of each non-empty line.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST_F(DochtmlProgram, ReadByOtherPrograms) {
  // The fixture without hyperlinks (whose HTML shows their link texts, not their
  // field values), docsample's document, and date and time fields inside a sentence
  // (their comments must not bring a space into it).
  const std::vector<std::string> docs = {sample(), std::string(KV_XML_DATA) + "/rtf/plain.kw", kData + "/lists.kw",
                                         kData + "/fields.kw"};
  for (size_t i = 0; i < docs.size(); ++i) {
    const std::string name = "d" + std::to_string(i), out = dir + "/" + name + ".html";
    html(docs[i], out);
    wellFormed(out);
    ASSERT_EQ(run(kBin + "/plaindoc -o -p " + docs[i] + " " + dir + "/plain.txt"), 0);
    std::string plain = Slurp(dir + "/plain.txt");
    std::vector<std::string> expected = words(plain);
    if (onPath("html2text")) {
      // html2text underlines headings and marks list items with rows of "*".
      std::vector<std::string> got = words(CommandOutput("html2text -nobs -width 1000 " + out));
      std::erase_if(got, [](const std::string& w) { return w.find_first_not_of('*') == std::string::npos; });
      EXPECT_EQ(got, expected) << docs[i];
    }
    if (onPath("soffice")) {
      const std::string lo = "cd " + dir + " && soffice -env:UserInstallation=file://" + dir +
                             "/lo-profile --headless --convert-to txt:Text " + out + " >/dev/null";
      if (run(lo) == 77) run(lo);
      std::string text = Slurp(dir + "/" + name + ".txt");
      if (text.starts_with("\xEF\xBB\xBF")) text = text.substr(3);
      std::vector<std::string> got = words(text);
      // LibreOffice shows the list bullets.
      std::erase(got, "\xE2\x80\xA2");
      EXPECT_EQ(got, expected) << docs[i];
    }
  }
}

}  // namespace
