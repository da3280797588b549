// Line breaks against a real word processor: the same paragraphs laid into a
// 6.5-inch column here and, as RTF on a letter page with 1-inch margins, by
// LibreOffice (its PDF read back with pdftotext). In Courier every line is the
// same; in Times each paragraph's line count is within one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../../sdk/tests/commandoutput.h"
#include "dsfonts.h"
#include "fmmain.h"
#include "fmpage.h"
#include "wpapp.h"
#include "fmutils.h"
#include "layoutfixture.h"

namespace {

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

std::string joinWords(const std::vector<std::string>& w) {
  std::string s;
  for (const std::string& t : w) s += (s.empty() ? "" : " ") + t;
  return s;
}

// Paragraphs of made-up words of 1 to 11 letters, some capitalised, some with a
// comma or full stop after them. The letters leave out f: the word processor sets
// fi and fl as ligatures, one character wide even in Courier.
std::vector<std::string> paragraphs(unsigned seed, int count, int wordsEach) {
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int p = 0; p < count; ++p) {
    std::string s;
    for (int i = 0; i < wordsEach; ++i) {
      std::string w;
      const int n = 1 + int(rng() % 11);
      static const char letters[] = "abcdeghijklmnopqrstuvwxyz";
      for (int k = 0; k < n; ++k) w += letters[rng() % 25];
      if (rng() % 7 == 0) w[0] = char(w[0] - 'a' + 'A');
      if (rng() % 9 == 0) w += rng() % 2 ? "," : ".";
      s += (s.empty() ? "" : " ") + w;
    }
    out.push_back(s);
  }
  return out;
}

// The lines of each page of LibreOffice's layout of the paragraphs, one page each.
// With flowing set the paragraphs run on from page to page, in exact 12-point
// spacing, with widow control as asked.
std::vector<std::vector<std::string>> peerLines(const std::string& dir, const std::string& font,
                                                const std::vector<std::string>& paras, bool flowing = false,
                                                bool widows = false) {
  std::ofstream rtf(dir + "/doc.rtf");
  rtf << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " << font << ";}}\\paperw12240\\paperh15840"
      << "\\margl1440\\margr1440\\margt1440\\margb1440" << (widows ? "\\widowctrl" : "\\widowctrl0") << "\n";
  for (size_t i = 0; i < paras.size(); ++i)
    rtf << (i && !flowing ? "\\page" : "") << "\\pard\\plain\\f0\\fs24" << (flowing ? "\\sl-240" : "\\sl240\\slmult1")
        << (widows ? "\\widctlpar" : "\\nowidctlpar") << " " << paras[i] << "\\par\n";
  rtf << "}\n";
  rtf.close();
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  CommandOutput("cd '" + dir + "' && soffice " + profile + " --headless --convert-to pdf doc.rtf >/dev/null 2>&1");
  const std::string text = CommandOutput("pdftotext -layout '" + dir + "/doc.pdf' - 2>/dev/null");
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (char c : text) {
    if (c == '\f') {
      pages.emplace_back();
      continue;
    }
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!words(line).empty()) pages.back().push_back(joinWords(words(line)));
    line.clear();
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

class PeerTest : public LayoutTest {
protected:
  std::string dir;
  void SetUp() override {
    LayoutTest::SetUp();
    char t[] = "/tmp/layoutpeerXXXXXX";
    dir = mkdtemp(t);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    LayoutTest::TearDown();
  }
  // Our lines of each paragraph laid out alone into 6500 mils.
  std::vector<std::string> ours(const std::string& paragraph, const std::string& attrs) {
    readFlow(para(paragraph, attrs));
    FmURect* u = layOut(6500);
    std::vector<std::string> lines;
    for (int i = 0; i < u->numLines; ++i) {
      int right = u->x;
      for (int g = 0; g < u->lines[i].numGobs; ++g) {
        const FmGob& gob = u->lines[i].gobs[g];
        if (gob.kind != FM_TEXT) continue;
        // No text reaches past the column, trailing spaces aside.
        std::string t = gob.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) right = gob.x + FmWidthOfString(wp, t.c_str(), int(t.size()), gob.attrDex);
      }
      EXPECT_LE(right, u->x + u->width) << "line " << i;
      const std::string joined = joinWords(words(lineTexts(u)[size_t(i)]));
      if (!joined.empty()) lines.push_back(joined);
    }
    WpCleanDocStruct(wp);
    return lines;
  }
};

}  // namespace

TEST_F(PeerTest, CourierLinesAreTheSameAsTheWordProcessors) {
  const auto paras = paragraphs(7, 3, 140);
  const auto peer = peerLines(dir, "Nimbus Mono PS", paras);
  ASSERT_EQ(peer.size(), paras.size()) << "the word processor's PDF was not read";
  for (size_t p = 0; p < paras.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(ours(paras[p], "face:\"Courier\" size:12 no-hyphenate"), peer[p]);
  }
}

TEST_F(PeerTest, TimesLineCountsAreWithinOne) {
  const auto paras = paragraphs(11, 4, 160);
  const auto peer = peerLines(dir, "Nimbus Roman", paras);
  ASSERT_EQ(peer.size(), paras.size()) << "the word processor's PDF was not read";
  for (size_t p = 0; p < paras.size(); ++p) {
    SCOPED_TRACE(p);
    const auto lines = ours(paras[p], "face:\"Times\" size:12 no-hyphenate");
    EXPECT_NEAR(double(lines.size()), double(peer[p].size()), 1.0);
  }
}

// Whole documents of several pages: the same page count and the same lines on
// each page, with widow and orphan control off and on; the ASCII-layout export has
// the word processor's lines.
TEST_F(PeerTest, CourierPagesAreTheWordProcessorsPages) {
  for (bool widows : {false, true}) {
    SCOPED_TRACE(widows ? "widow control" : "no widow control");
    const auto paras = paragraphs(widows ? 5 : 3, 60, 45);
    const auto peer = peerLines(dir, "Nimbus Mono PS", paras, true, widows);
    ASSERT_GE(peer.size(), 3u) << "the word processor's PDF was not read";
    std::string flow;
    // Exact 12-point spacing: 166 mils, 54 lines in 9 inches as in the word processor.
    for (const std::string& p : paras)
      flow += "<text \"" + p + "\" face:\"Courier\" size:12 no-hyphenate>\n<para \"Normal\" lineSpacingMode2:5 "
              "lineSpacingCountHeight:166>\n";
    readFlow(flow, "",
             "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
             "bottomMargin:1000>\n");
    FmDocStartBead(wp)->allowWidowOrphan = !widows;
    FmInit(wp);
    FmFormatDoc(wp);
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < wp->numPages; ++p) {
      ASSERT_EQ(FmFormatPageRects(wp, &wp->pages[p]), 1);
      pages.emplace_back();
      const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
      for (int u = 0; u < r->numURects; ++u)
        for (const std::string& t : lineTexts(&r->urects[u]))
          if (!words(t).empty()) pages.back().push_back(joinWords(words(t)));
    }
    ASSERT_EQ(pages.size(), peer.size());
    for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p], peer[p]) << "page " << p;
    // The export: the same lines, the pages one after another.
    const std::string out = dir + "/doc.txt";
    WpConversionRequest request{2, out.c_str()};
    ASSERT_EQ(WpProcessConversion(wp, &request), 0);
    std::ifstream in(out);
    std::vector<std::string> exported, all;
    for (std::string line; std::getline(in, line);)
      if (!words(line).empty()) exported.push_back(joinWords(words(line)));
    for (const auto& page : peer) all.insert(all.end(), page.begin(), page.end());
    EXPECT_EQ(exported, all);
    WpCleanDocStruct(wp);
  }
}
