// What the tests of the built-ins share: a scratch folder per test, a document made
// from a licence text, an argument file and a run of kvhost call, the word
// processor's task on a document with a probe in its idle moment, and one built-in
// run through the frame with its error caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../display/tests/screendisplay.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvsched.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "wpbltn.h"
#include "wpcall.h"
#include "wpexports.h"
#include "wplink.h"
#include "wpmain.h"
#include "wptestrun.h"

namespace wpcalltest {

const std::string kBin = KV_BIN_DIR;

struct Dir {
  std::string path;
  Dir() {
    path = ::testing::TempDir() + "wpcall_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0755);
  }
  ~Dir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }
};

inline std::string gpl(const Dir& d) {
  const std::string doc = d.file("gpl.kw");
  EXPECT_EQ(sh(kBin + "/plaindoc /usr/share/common-licenses/GPL-3 " + q(doc) + " -p").status, 0);
  return doc;
}

// An argument file of kvhost call.
inline void argFile(const std::string& path, KelData args) {
  char* bytes;
  int length;
  KelWriteDataToBuf(args, &bytes, &length);
  std::ofstream(path, std::ios::binary) << std::string(bytes, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(args);
}

inline Ran call(const std::string& doc, const std::string& calls, const std::string& prefix = "") {
  return sh(prefix + "env KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost call -m libwords -v " + q(doc) +
            " " + calls);
}

inline std::function<void(WPX*)> gProbe;
inline int gTaskPid = -1;

// The word processor's task on the document; the probe runs in its idle moment.
inline int runWp(const std::string& doc, std::function<void(WPX*)> probe) {
  // Reading the document connects the toolkit to the display, for the clipboard: the
  // one the screen tests of this program draw on.
  UseScreenTestDisplay();
  KvTask host;
  host.name = "host";
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KvTask t;
  t.appKind = KV_APP_WP;
  t.name = "WPthimble";
  gTaskPid = KvTaskStart(t, 0);
  gProbe = std::move(probe);
  KvTaskIdleHook old = KvSetTaskIdleHook([](int p) {
    if (gProbe) gProbe(static_cast<WPX*>(KvGetTaskWPXData(p)));
  });
  std::vector<std::string> args{"WPthimble", "-B", "-v", doc};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int status = KvRunTaskMain(gTaskPid, WPthimble, int(argv.size() - 1), argv.data());
  KvSetTaskIdleHook(old);
  KvTaskEnd(gTaskPid);
  gProbe = nullptr;
  return status;
}

// The task's status on the document, and that the probe ran in it (once).
inline int probed(const std::string& doc, std::function<void(WPX*)> probe) {
  bool ran = false;
  const int status = runWp(doc, [&](WPX* wp) {
    if (ran) return;
    ran = true;
    probe(wp);
  });
  EXPECT_TRUE(ran) << "the task never reached its idle moment";
  return status;
}

inline std::string writeDocText(const Dir& d, const char* text) {
  const std::string path = d.file("doc.kw");
  std::ofstream(path) << text;
  return path;
}

// The document as it would be saved, to tell whether anything changed: the update
// stamp, which each save sets to its own second, is left out.
inline std::string saved(WPX* wp) {
  const std::string path = ::testing::TempDir() + "wpcall_snap_" + std::to_string(getpid()) + ".kw";
  EXPECT_EQ(WpWriteDocToPath(wp, path.c_str()), 0);
  std::string s = slurp(path);
  std::filesystem::remove(path);
  const size_t stamp = s.find("<variable \"UpdateDate$\"");
  if (stamp != std::string::npos) s.erase(stamp, s.find('\n', stamp) - stamp);
  return s;
}

// The built-in's error, or code 0 when it returned.
struct Outcome {
  int code = 0;
  std::string text, detail;
  KelData result = KV_NULL;
};
// A call's error caught as the macro would see it.
template <class F>
Outcome caught(F&& call) {
  Outcome o;
  try {
    KvErrorCatcher catcher;
    o.result = call();
  } catch (const KelMacroError& e) {
    o.code = e.code;
    o.text = e.text;
    o.detail = e.path;
  } catch (const KvException& e) {
    o.code = e.code;
    o.text = e.message;
  }
  WPrethrowKelError = 0;
  return o;
}
inline Outcome doIt(WPX* wp, int code, std::vector<KelData> args = {}) {
  args.resize(5, KV_NULL);
  return caught([&] { return WpKelDoIt(wp, code, args[0], args[1], args[2], args[3], args[4]); });
}

// A built-in called with arguments and the error it should answer (0 for none).
struct CallCase {
  int code;
  std::vector<KelData> args;
  int error;
  std::string text, detail;
};

inline KelData str(const char* s) { return KvMakeStrData(-1, s); }
inline KelData ints(std::initializer_list<int> v) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int x : v) a = KvAddIntToArray(a, i++, x);
  return a;
}

}  // namespace wpcalltest
