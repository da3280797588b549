// Word documents through the Word filter and the batch print, the pages read back
// by ghostscript: what LibreOffice prints of the same file is on our pages too.
#include <gtest/gtest.h>

#include "wptestrun.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kWordData = KV_CORPUS "/../../filters/word/tests/data/";

struct Work {
  std::string path;
  Work() {
    path = ::testing::TempDir() + "wordpage_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
  }
  ~Work() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }

  // The fixture through the Word filter; the Dedir document's path.
  std::string filtered(const std::string& doc) const {
    std::filesystem::copy_file(kWordData + doc, file(doc), std::filesystem::copy_options::overwrite_existing);
    const std::string kw = file(doc + ".kw");
    const Ran r = sh("cd " + q(path) + " && env -u DISPLAY " + kBin + "/kvhost filter libkvmsw.so " + q(doc) + " " + q(kw));
    EXPECT_EQ(r.status, 0) << r.out;
    return kw;
  }

  Ran words(const std::string& options) const {
    return sh("env -u DISPLAY TMPDIR=" + q(path) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin +
              "/kvhost run libwords -B -v " + options);
  }

  // The batch print of the document, each page as the text ghostscript reads on it.
  std::vector<std::string> pages(const std::string& kw) const {
    const std::string ps = kw + ".ps", out = kw + "-page%d.txt";
    const auto page = [&](int p) { return kw + "-page" + std::to_string(p) + ".txt"; };
    const Ran r = words(q(kw) + " -P -file " + q(ps));
    EXPECT_EQ(r.status, 0) << r.out;
    for (int p = 1; std::filesystem::exists(page(p)); ++p) std::filesystem::remove(page(p));
    EXPECT_EQ(sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + q(out) + " " + q(ps)).status, 0);
    std::vector<std::string> got;
    for (int p = 1; std::filesystem::exists(page(p)); ++p) got.push_back(slurp(page(p)));
    return got;
  }

  // The text layout (-A) of the document.
  std::string layout(const std::string& kw) const {
    const Ran r = words(q(kw) + " -A " + q(kw + ".txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    return slurp(kw + ".txt");
  }
};

// How often each of the words "<prefix>0000" ... is in text, in order of the words
// (the text layout writes a note's mark before its first word).
std::vector<int> wordCounts(const std::string& text, const std::string& prefix, int count) {
  std::vector<int> seen(size_t(count), 0);
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    const size_t at = w.find(prefix);
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(w[at + prefix.size()]))) continue;
    const int n = std::atoi(w.c_str() + at + prefix.size());
    if (n >= 0 && n < count) ++seen[size_t(n)];
  }
  return seen;
}

std::string joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& p : pages) all += p;
  return all;
}

// A footnote of 1,500 words whose reference stands in the document's last lines
// goes on over as many pages as it needs (LibreOffice prints three), every word
// once, in print and in the text layout; also when no body text follows the
// reference's paragraph.
TEST(WordPage, ALongFootnoteAfterTheLastBodyTextGoesOnToItsEnd) {
  Work w;
  const std::string kw = w.filtered("shortnote-1500.doc");
  std::string text = slurp(kw);
  const size_t last = text.find("<text \"Last body line.\">\n");
  ASSERT_NE(last, std::string::npos);
  text.erase(last, std::string("<text \"Last body line.\">\n").size());
  const std::string bare = w.file("bare.kw");
  std::ofstream(bare) << text;
  const std::vector<int> once(1500, 1);
  for (const std::string& doc : {kw, bare}) {
    const std::vector<std::string> pages = w.pages(doc);
    EXPECT_EQ(pages.size(), 3u) << doc;
    EXPECT_EQ(wordCounts(joined(pages), "nt", 1500), once) << doc;
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find("nt1499"), std::string::npos) << pages.back();
    EXPECT_EQ(wordCounts(w.layout(doc), "nt", 1500), once) << doc;
  }
}

// Text in a text box and in the text boxes of shapes prints whole: the frame grows
// to its lines where they are taller than the height Word stored.
TEST(WordPage, TextBoxesAndShapesPrintAllTheirText) {
  Work w;
  const std::string printed = joined(w.pages(w.filtered("w04_shapes.doc")));
  for (const char* text : {"Text box first paragraph kestrel.", "Text box second paragraph osprey.", "heron",
                           "Ellipse text egret", "After shapes text ends albatross."})
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
}

}  // namespace
