// What the tests of the conversion programs share: a fresh directory for each test,
// a program run through the shell with its standard error kept, files written and
// read whole, and the sample document of a known owner.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What runs a program as a user whom a file of mode 000 keeps out: the superuser
// reads any file, so it runs as nobody, and the directory is opened for that user.
inline std::string AsOtherUser(const std::string& dir) {
  if (geteuid() != 0) return "";
  chmod(dir.c_str(), 0777);
  return "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
}

class ProgramTest : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    char t[] = "/tmp/docprogXXXXXX";
    dir = mkdtemp(t);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The exit status of the command, its standard error in *err.
  int run(const std::string& cmd, std::string* err = nullptr) {
    std::string e = dir + "/stderr";
    int raw = std::system((cmd + " 2>" + e).c_str());
    if (err) *err = Slurp(e);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // docsample's document, owned by Ada Lovelace through the programs' profile.
  std::string sample() {
    std::string profile = write("profile", "docsampleOwner: Ada Lovelace\n"), out = dir + "/sample.kw";
    EXPECT_EQ(run("KV_STANDALONE_PROFILE=" + profile + " " + KV_BIN_DIR + "/docsample " + out), 0);
    return out;
  }
};
