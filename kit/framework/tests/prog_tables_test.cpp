// Tables of the stream through the output manager's writers (tokv4, towp6) and
// towp5: every row and cell reaches the document after a straddled cell and
// after a head that no property group closes, the Dedir result reads back in the
// document library's reader, and the WordPerfect results in libwpd.
#include <regex>

#include "prog_util.h"
#include "vif.h"

namespace {

std::string par() { return vifByte(PARSTART, 0); }
std::string cell(const std::string& text, const std::string& props = "") {
  return vifByte(TBLCELL, 1) + props + par() + text + "\r" + vifByte(TBLCELL, 0);
}
std::string row(const std::string& cells) { return vifByte(TBLROW, 1) + cells + vifByte(TBLROW, 0); }
// A table of columns of the widths (1/1000 inch); `body` follows the head as it is.
std::string table(const std::vector<int>& widths, const std::string& body) {
  std::string s = vifByte(TBLOBJ, 1);
  for (size_t i = 0; i < widths.size(); i++)
    s += vifByte(TBLCOL, int(i + 1)) + vifRecord(TBLWIDE, {char(widths[i] & 0xFF), char(widths[i] >> 8)});
  return s + vifByte(TBLCOL, 0) + body + vifByte(TBLOBJ, 0);
}
std::string document(const std::string& tables) {
  return vifHead() + par() + "Before\r" + tables + par() + "After\r";
}
std::string inGroup(const std::string& rows) { return vifByte(TBLPROP, 7) + rows + vifByte(TBLPROP, 0); }

bool onPath(const std::string& prog) { return access(("/usr/bin/" + prog).c_str(), X_OK) == 0; }

// The texts of a Dedir document's text statements, in order.
std::vector<std::string> dedirTexts(const std::string& doc) {
  std::vector<std::string> texts;
  std::regex text("<T \"([^\"]*)\"");
  for (auto i = std::sregex_iterator(doc.begin(), doc.end(), text); i != std::sregex_iterator(); ++i)
    texts.push_back((*i)[1]);
  return texts;
}

// The non-empty lines of libwpd's text of a document.
std::vector<std::string> wpdTexts(const std::string& doc) {
  std::vector<std::string> lines;
  std::istringstream in(runProgram("/usr/bin/wpd2text", {doc}, "/").out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

size_t countOf(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

using Texts = std::vector<std::string>;

struct Case {
  const char* what;
  std::string stream;
  Texts texts;  // of the document, in order
  size_t rows;
};

std::vector<Case> cases() {
  std::string four = row(cell("A1") + cell("B1") + cell("C1")) +
                     row(cell("Wide", vifByte(STRADCOL, 2)) + cell("") + cell("C2")) +
                     row(cell("A3") + cell("B3") + cell("C3")) + row(cell("A4") + cell("B4") + cell("C4"));
  std::string two = row(cell("A1") + cell("B1")) + row(cell("A2") + cell("B2"));
  return {
      {"rows after a straddled cell", document(table({2000, 1500, 1000}, inGroup(four))),
       {"Before", "A1", "B1", "C1", "Wide", "C2", "A3", "B3", "C3", "A4", "B4", "C4", "After"}, 4},
      {"head without a property group", document(table({2000, 1500}, two)),
       {"Before", "A1", "B1", "A2", "B2", "After"}, 2},
      {"text between the head and the rows", document(table({2000, 1500}, par() + "Caption\r" + two)),
       {"Before", "Caption", "A1", "B1", "A2", "B2", "After"}, 2},
      {"row height before the first row",
       document(table({2000, 1500}, vifRecord(TBLHIGH, std::string("\x2c\x01", 2)) + two)),
       {"Before", "A1", "B1", "A2", "B2", "After"}, 2},
      // A head without column records: the first row gives the columns.
      {"head without columns", document(vifByte(TBLOBJ, 1) + two + vifByte(TBLOBJ, 0)),
       {"Before", "A1", "B1", "A2", "B2", "After"}, 2},
      {"rows in a property group of a head without columns", document(vifByte(TBLOBJ, 1) + inGroup(two) + vifByte(TBLOBJ, 0)),
       {"Before", "A1", "B1", "A2", "B2", "After"}, 2},
  };
}

// Runs the chain fromvif and `writer` on each case; returns the documents.
std::string convert(const KitChain& c, const Case& k, const char* writer, const char* version) {
  writeFile(c.d.file("t.vif"), k.stream);
  std::string out = c.d.file(std::string("t.") + writer);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", writer, "-ov", version, "-o", out, "t.vif"},
                    c.d.path);
  EXPECT_EQ(r.status, 0) << r.err;
  return out;
}

TEST(Tables, EveryRowReachesTheDedirWriterAndReadsBack) {
  KitChain c({"fromvif", "tokv4"});
  std::vector<Case> all = cases();
  // Cells that no row record holds make one row.
  all.push_back({"cells without a row", document(table({2000, 1500}, cell("A1") + cell("B1"))),
                 {"Before", "A1", "B1", "After"}, 1});
  for (const Case& k : all) {
    SCOPED_TRACE(k.what);
    std::string out = convert(c, k, "tokv4", "d420");
    std::string doc = readFile(out);
    EXPECT_EQ(dedirTexts(doc), k.texts);
    EXPECT_EQ(countOf(doc, "<RS "), k.rows);
    KitRun back = runKit("docresave", {out, c.d.file("back.kw")}, c.d.path);
    EXPECT_EQ(back.status, 0) << back.err;
  }
}

TEST(Tables, EveryRowReachesTheWordPerfectWriters) {
  if (!onPath("wpd2text") || !onPath("wpd2html")) GTEST_SKIP() << "libwpd-tools missing: scripts/install-deps";
  KitChain c({"fromvif", "towp5", "towp6"});
  for (auto [writer, version] : {std::pair{"towp6", "70"}, {"towp5", "51"}}) {
    SCOPED_TRACE(writer);
    for (const Case& k : cases()) {
      SCOPED_TRACE(k.what);
      std::string out = convert(c, k, writer, version);
      Texts texts = wpdTexts(out);
      // libwpd runs a paragraph into the first cell after it.
      if (std::string(k.what) == "text between the head and the rows") {
        Texts joined = k.texts;
        joined[1] += joined[2];
        joined.erase(joined.begin() + 2);
        EXPECT_EQ(texts, joined);
      } else {
        EXPECT_EQ(texts, k.texts);
      }
      std::string html = runProgram("/usr/bin/wpd2html", {out}, "/").out;
      EXPECT_EQ(countOf(html, "<tr"), k.rows);
      if (k.rows == 4) {
        EXPECT_EQ(countOf(html, "colspan=\"2\""), 1u);
      }
    }
  }
}

}  // namespace
