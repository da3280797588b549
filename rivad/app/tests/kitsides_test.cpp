// tokv4's documents of a header or footer of one side alone, printed by the batch
// print and read back page by page by ghostscript: each stands on its side's
// pages and on no other.
#include <gtest/gtest.h>

#include "wptestrun.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kBin = KV_BIN_DIR;

std::string record(int code, int value) { return std::string(1, '\0') + char(code) + '\1' + char(value); }

// A stream of three pages with a header or footer of each kind given.
std::string stream(const std::vector<std::pair<int, std::string>>& hofs) {
  std::string s = std::string("\0\xF0\x01\x16", 4) + "Start\r";
  for (const auto& [kind, text] : hofs) s += record(0xA0, kind) + record(0xA1, kind) + text + "\r" + record(0xA1, 0);
  return s + "Page one body\r" + record(0xD5, 0) + "Page two body\r" + record(0xD5, 0) + "Page three body\r";
}

TEST(KitSides, AHeaderOrFooterOfOneSideStandsOnThatSidesPagesAlone) {
  struct Row {
    int header, footer;  // the stream's kinds: 5 and 6 odd pages', 3 and 4 even pages'
  };
  for (const Row& row : {Row{5, 4}, Row{3, 6}}) {
    SCOPED_TRACE("header " + std::to_string(row.header) + " footer " + std::to_string(row.footer));
    const std::string dir = ::testing::TempDir() + "kitsides_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/in.vif", std::ios::binary) << stream({{row.header, "Header words"}, {row.footer, "Footer words"}});
    Ran r = sh("cd " + q(dir) + " && " + kBin + "/tokv4 in.vif out.kw");
    ASSERT_EQ(r.status, 0) << r.out;
    r = sh("env -u DISPLAY TMPDIR=" + q(dir) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin +
           "/kvhost run libwords -B -v " + q(dir + "/out.kw") + " -P -file " + q(dir + "/out.ps"));
    ASSERT_EQ(r.status, 0) << r.out;
    r = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + q(dir + "/page%d.txt") + " " +
           q(dir + "/out.ps"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (int page = 1; page <= 3; ++page) {
      const std::string text = slurp(dir + "/page" + std::to_string(page) + ".txt");
      const bool odd = page % 2 == 1;
      EXPECT_EQ(text.find("Header words") != std::string::npos, odd == (row.header == 5)) << page << "\n" << text;
      EXPECT_EQ(text.find("Footer words") != std::string::npos, odd == (row.footer == 6)) << page << "\n" << text;
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
