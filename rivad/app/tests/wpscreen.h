// The module's task windows under the real host program on a private X server:
// a task showing a document (ended with the test), its top window, work area and
// pictures of it, and a fixture that starts one server for a suite.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "socktesting.h"
#include "xserver.h"

namespace wpscreen {

inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* f = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  return out;
}

inline std::string q(const std::string& s) { return "'" + s + "'"; }

struct Picture {
  int width = 0, height = 0;
  std::string rgb;
};

struct Dir {
  std::string path;
  Dir() {
    path = ::testing::TempDir() + "wpscreen_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
  }
  ~Dir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }
};

// One task of the module showing its window on the display, ended with the test.
class Task {
 public:
  // extraEnv: further VARIABLE=value words for the program's environment.
  Task(const std::string& display, const std::string& options, const std::string& title,
       const std::string& profile = "", const std::string& extraEnv = "") {
    const std::string env = "DISPLAY=" + display + " KVHOME=" + q(KV_TEXTFONTS_SUITE) +
                            (profile.empty() ? "" : " KV_STANDALONE_PROFILE=" + q(profile)) +
                            (extraEnv.empty() ? "" : " " + extraEnv);
    const std::string cmd = env + " exec " + std::string(KV_BIN_DIR) + "/kvhost run libwords " + options +
                            " >/dev/null 2>&1";
    child_ = Fork([&] { execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr)); });
    display_ = display;
    for (int i = 0; i < 100 && top_.empty(); ++i) {
      std::istringstream ids(x("xdotool search --name " + q("^" + title + "$")));
      ids >> top_;
      if (top_.empty()) usleep(100000);
    }
  }
  bool shown() const { return !top_.empty(); }
  std::string x(const std::string& cmd) const { return run("DISPLAY=" + display_ + " " + cmd); }
  // The work area: the child window of the drawing area's size, width by height.
  std::string workArea(int* width, int* height) const {
    std::istringstream tree(x("xwininfo -id " + top_ + " -tree"));
    std::string best;
    int bestArea = 0;
    for (std::string line; std::getline(tree, line);) {
      size_t id = line.find("0x");
      int w = 0, h = 0, px = 0, py = 0;
      size_t geo = line.rfind(": (");
      if (id == std::string::npos) continue;
      const size_t end = line.find(')', geo == std::string::npos ? 0 : geo);
      const std::string tail = line.substr(end == std::string::npos ? 0 : end + 1);
      if (std::sscanf(tail.c_str(), " %dx%d+%d+%d", &w, &h, &px, &py) != 4) continue;
      // The drawing area is the largest window inside the shell.
      if (w * h > bestArea && line.find(top_) == std::string::npos) {
        bestArea = w * h;
        best = line.substr(id, line.find(' ', id) - id);
        *width = w;
        *height = h;
      }
    }
    return best;
  }
  Picture grab(const std::string& png = "") const {
    int w = 0, h = 0;
    const std::string id = workArea(&w, &h);
    Picture p;
    const std::string ppm = x("xwd -silent -id " + id + " | xwdtopnm");
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3) return p;
    p.rgb = ppm.substr(size_t(used) + 1);
    if (!png.empty()) x("xwd -silent -id " + id + " | xwdtopnm | pnmtopng > " + q(png));
    return p;
  }
  // The picture once two grabs a moment apart agree (the task is idle).
  Picture settled() const {
    Picture last = grab();
    for (int i = 0; i < 30; ++i) {
      usleep(200000);
      Picture now = grab();
      if (now.rgb == last.rgb && !now.rgb.empty()) return now;
      last = now;
    }
    return last;
  }
  const std::string& top() const { return top_; }
  // The program's exit status once it ended within the seconds given, else -1.
  int exitStatus(int seconds) {
    const int status = child_.Wait(seconds);
    return status < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  Child child_;
  std::string display_, top_;
};

inline int differing(const Picture& a, const Picture& b) {
  if (a.rgb.size() != b.rgb.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) n += a.rgb.compare(i, 3, b.rgb, i, 3) != 0;
  return n;
}

class WindowTest : public ::testing::Test {
 protected:
  static kvtesting::PrivateXServer* server;
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    server = new kvtesting::PrivateXServer({"-screen", "0", "1280x1024x24"});
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server || server->display().empty()) GTEST_SKIP() << "no X server";
  }
};
inline kvtesting::PrivateXServer* WindowTest::server = nullptr;

}  // namespace wpscreen
