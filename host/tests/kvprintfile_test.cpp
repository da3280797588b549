// File > Print of each editor, run as a user runs it (kvhost run on a document, on a
// private X server, the menu reached through XTEST), when the print file cannot be
// written whole: a limit on the size of the files the task writes stands for a full
// disk. The print service writes every editor's PostScript, so the failure is told
// and an older print beside the document is left as it was, or none is left at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commandoutput.h"
#include "hostfiles.h"
#include "xclose.h"
#include "xserver.h"

namespace fs = std::filesystem;

namespace {

// One small document of each editor: its module, the word that opens a file, the
// file's name and its text.
struct Editor {
  const char* module;
  const char* open;
  const char* name;
  const char* text;
};
const Editor kEditors[] = {
    {"libwords", "-v", "d.kw",
     "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
     "<style \"Normal\" face:\"Times\" size:12 >\n<end_styles>\n<start_flow>\n<text \"Hello\">\n"
     "<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n"},
    {"libsheet", "-f", "d.ks", nullptr},  // a new sheet, saved by nobody
    {"libgraphics", "-v", "d.kg",
     "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\n.RECT AT (1000,1000)\n"
     " PNTS (0,0)(300,0)(300,200)(0,200)(0,0)\nEND PICTURE\n\n*END GRAPHICS\n"},
};

// Fewer bytes than any editor's PostScript (its prolog alone is longer), more than
// the small recorded drawing stream the print is made from.
constexpr rlim_t kFileLimit = 500;

const char kOlderPrint[] = "%!PS-Adobe-3.0\n% an older, complete print\nshowpage\n";

class PrintFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (CommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
    static kvtesting::PrivateXServer server({"-screen", "0", "1024x768x24"});
    display = server.display();
    ASSERT_FALSE(display.empty());
    char tmpl[] = "/tmp/kvprintXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // The editor on its document, each file it writes held to the limit.
  pid_t start(const Editor& e, const fs::path& doc) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
      setenv("HOME", dir.c_str(), 1);
      setenv("TMPDIR", dir.c_str(), 1);
      if (chdir(dir.c_str()) != 0) _exit(126);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{kFileLimit, kFileLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      const std::string host = std::string(KV_BIN_DIR) + "/kvhost";
      const std::string module = std::string(KV_LIB_DIR) + "/" + e.module + ".so";
      execl(host.c_str(), host.c_str(), "run", module.c_str(), e.open, doc.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  std::string windowOf(pid_t pid) {
    for (int i = 0; i < 200; i++) {
      std::istringstream ids(CommandOutput("DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                                           std::to_string(pid) + " 2>/dev/null"));
      std::string id;
      ids >> id;
      if (!id.empty()) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  std::string display;
  fs::path dir;
};

TEST_F(PrintFile, AFailedPrintIsToldAndLeavesTheOlderPrintWholeOrNone) {
  for (const Editor& e : kEditors)
    for (const bool older : {true, false}) {
      SCOPED_TRACE(std::string(e.module) + (older ? ", an older print beside it" : ", no print before"));
      const fs::path doc = dir / e.name, ps = dir / (std::string(e.name) + ".ps");
      fs::remove(ps);
      if (e.text) std::ofstream(doc) << e.text;
      if (older) std::ofstream(ps) << kOlderPrint;
      const pid_t pid = start(e, doc);
      const std::string w = windowOf(pid);
      ASSERT_FALSE(w.empty()) << "no window";
      CommandOutput("DISPLAY=" + display + " xdotool windowfocus --sync " + w + " key --window " + w +
                    " alt+f 2>/dev/null");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      CommandOutput("DISPLAY=" + display + " xdotool key p 2>/dev/null");
      const bool told = kvtesting::AnswerDialog(display, "Message", {"key Return"}, ::testing::TempDir() + e.module +
                                                (older ? "_older" : "_none") + "_print_alert.png");
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      EXPECT_TRUE(told) << "the failed print is told in an alert";
      if (older)
        EXPECT_EQ(ReadAll(ps), kOlderPrint) << "the older print is kept whole";
      else
        EXPECT_FALSE(fs::exists(ps)) << "no cut print is left: " << fs::file_size(ps) << " bytes";
      // Nor any temporary file beside it.
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.rfind("tm", 0) == 0) << name;
      }
    }
}

}  // namespace
