// The reader's test instance.
#include "readfixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwrite.h"

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

void ReadTest::SetUp() { wp = WpAllocGlobalStuct(0, 0); }

void ReadTest::TearDown() {
  WpFreeGlobalStruct(wp);
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

int ReadTest::readText(const std::string& text) {
  info.hostFlags = 0;
  return WpReadDocBuffer(wp, &info, text.c_str());
}

int ReadTest::readPath(const std::string& path) { return WpReadDocFile(path.c_str(), wp, &info); }

std::string ReadTest::write() {
  std::string out;
  EXPECT_EQ(WpWriteDocToBuffer(wp, &info.file, &out, false), 0);
  return out;
}

std::string ReadTest::classes(int first, int last) const {
  std::string s;
  for (int i = first; i <= last && i < wp->numBeads; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(wp->beads[i] ? wp->beads[i]->beadClass : 0);
  }
  return s;
}

const char* ReadTest::textAt(int i) const { return EdBeadText(static_cast<const EdTextBead*>(wp->beads[i])); }

std::string ReadTest::scratch() {
  if (dir_.empty()) {
    char t[] = "/tmp/wpreadXXXXXX";
    dir_ = mkdtemp(t);
  }
  return dir_;
}
