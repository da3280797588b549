// Temporary names from templates in a directory made for the test: the process
// number and letters, counting past names that exist, and the refusals.
#include "amktemp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class AmktempTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/amktempXXXXXX";
    dir_ = mkdtemp(tmpl);
    char pid[8];
    std::snprintf(pid, sizeof pid, "%05ld", long(getpid() & 0x7fff));
    pid_ = pid;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, pid_;
};

TEST_F(AmktempTest, EightPlacesGetTheProcessNumberAndLetters) {
  std::string first = dir_ + "/x%%%%%%%%.kg";
  ASSERT_NE(Amktemp(first.data()), nullptr);
  EXPECT_EQ(errno, 0);
  const std::string head = dir_ + "/x" + pid_ + "aa";
  ASSERT_EQ(first.substr(0, head.size()), head) << first;
  EXPECT_EQ(first.substr(head.size() + 1), ".kg");
  const char letter = first[head.size()];
  EXPECT_GE(letter, 'a');
  EXPECT_LE(letter, 'z');
  // The next call takes the next letter of the counter.
  std::string second = dir_ + "/x%%%%%%%%.kg";
  ASSERT_NE(Amktemp(second.data()), nullptr);
  EXPECT_EQ(second[head.size()], letter == 'z' ? 'a' : letter + 1);
}

TEST_F(AmktempTest, ExistingNamesAreCountedPastWithCarry) {
  // With three places the run holds only digits; the count treats them as "a".
  std::string made = dir_ + "/p%%%";
  ASSERT_NE(Amktemp(made.data()), nullptr);
  EXPECT_EQ(made, dir_ + "/p" + pid_.substr(0, 3));
  std::ofstream(made).close();
  std::string next = dir_ + "/p%%%";
  ASSERT_NE(Amktemp(next.data()), nullptr);
  EXPECT_EQ(next, dir_ + "/p" + pid_.substr(0, 2) + "b");
  // A "z" in the last place carries into the one before it.
  for (char c = 'b'; c <= 'z'; ++c) std::ofstream(dir_ + "/p" + pid_.substr(0, 2) + c).close();
  std::string carried = dir_ + "/p%%%";
  ASSERT_NE(Amktemp(carried.data()), nullptr);
  EXPECT_EQ(carried, dir_ + "/p" + pid_.substr(0, 1) + "ba");
}

TEST_F(AmktempTest, RefusesWhatCannotBeNamed) {
  std::string noRun = dir_ + "/plain";
  EXPECT_EQ(Amktemp(noRun.data()), nullptr);
  std::string tooLong(1026, 'a');
  tooLong.back() = '%';
  EXPECT_EQ(Amktemp(tooLong.data()), nullptr);
  // One place: the digit, then "b" to "z"; when all are taken the run is refilled.
  std::string one = dir_ + "/q%";
  ASSERT_NE(Amktemp(one.data()), nullptr);
  std::ofstream(one).close();
  for (char c = 'b'; c <= 'z'; ++c) std::ofstream(dir_ + "/q" + c).close();
  std::string full = dir_ + "/q%";
  EXPECT_EQ(Amktemp(full.data()), nullptr);
  EXPECT_EQ(full, dir_ + "/q%");
  // A path through a plain file is not a missing file.
  std::string blocked = "/etc/passwd/%%%%%%";
  EXPECT_EQ(Amktemp(blocked.data()), nullptr);
}

}  // namespace
