// The host's main entry and the module call form it hands to the entry the program
// installs: without one the form is refused with the usage, with one the words
// after "call" go to it and its status is the run's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvhostmain.h"

namespace {

std::vector<std::string> gSeen;

int recordCall(int argc, char** argv) {
  gSeen.assign(argv, argv + argc);
  return 7;
}

int runMain(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return kvmain(int(words.size()), argv.data());
}

TEST(HostMain, TheModuleCallFormGoesToTheInstalledEntry) {
  KvSetModuleCallMain(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runMain({"kvhost", "call", "-m", "libsheet.so", "SSGetCell"}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage"), std::string::npos);

  KvSetModuleCallMain(recordCall);
  EXPECT_EQ(runMain({"kvhost", "call", "-m", "libsheet.so", "SSGetCell"}), 7);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"-m", "libsheet.so", "SSGetCell"}));
  KvSetModuleCallMain(nullptr);
}

}  // namespace
