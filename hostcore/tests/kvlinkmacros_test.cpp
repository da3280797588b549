// The host's fetch of a URL into a file: the fetched bytes replace the file as every
// output does, so a file with other links keeps them and a file the fetch fails for
// stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kvlinkmacros.h"
#include "kvvalue.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FetchUrl, TheFetchedFileReplacesTheTargetAsEveryOutputDoes) {
  const fs::path dir = fs::temp_directory_path() / ("kvfetch-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "served") << "the served bytes\n";
  std::ofstream(dir / "target") << "old\n";
  fs::create_hard_link(dir / "target", dir / "twin");
  KelData args = KvAddStrToArray(KvMakeArray(0), 0, ("file://" + (dir / "served").string()).c_str());
  args = KvAddStrToArray(args, 1, (dir / "target").c_str());
  KvFreeData(KvWwwFetchUrl(args));
  KvFreeData(args);
  // Written in place: the second link holds the new bytes too.
  EXPECT_EQ(Slurp(dir / "target"), "the served bytes\n");
  EXPECT_EQ(Slurp(dir / "twin"), "the served bytes\n");
  struct stat st {};
  ASSERT_EQ(stat((dir / "target").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  fs::remove_all(dir);
}

}  // namespace
