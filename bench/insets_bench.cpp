// Embedded objects and links at size: a 10 MB file added as an object and saved
// back, beside cp copying the same file in the same run (target: at most 3 times
// cp); and every link of a document of 200 links to 50 KB Dedir files brought up
// to date, beside the Dedir reader reading those files once (target: at most 2
// times the reader). Prints both times and their ratios.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "besttime.h"
#include "kvlinks.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpcompile.h"
#include "wphost.h"
#include "wpinset.h"
#include "wplink.h"
#include "wpobject.h"
#include "wpread.h"
#include "benchargs.h"

// Builds Dedir documents as text in memory, reads them into document structures and times the
// object and link calls on them. main makes a temporary directory, stores it in gDir and installs
// the path and file-recognition hooks before either measurement starts, because docPath and both
// measurements build their paths from gDir. objects and links each free their own document, and
// main removes the directory last. A failed add, save or read aborts the program, so it never
// counts as a fast run.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kHead = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                          "<style \"Normal\">\n<end_styles>\n<start_flow>\n";
const std::string kTail = "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

std::string gDir;
std::string docPath(WPX*) { return gDir + "/main.dd"; }

// The caller owns the returned document and must hand it to freeDoc.
WPX* readText(const std::string& text) {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, text.c_str()) != 0) std::abort();
  return wp;
}

// The contents are cleaned first, because that step still needs the structure that TaskFree then
// releases.
void freeDoc(WPX* wp) {
  WpCleanDocStruct(wp);
  TaskFree(0, wp);
}

// Returns -1 when the program can't be started, otherwise the raw wait status, where 0 means a
// normal exit with code 0. The argument list must end with a null pointer.
int run(const char* const* argv) {
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void objects() {
  const std::string big = gDir + "/big.bin", back = gDir + "/back.bin", copy = gDir + "/copy.bin";
  {
    // The fixed seed gives the same 10,485,760 bytes on every run of the program.
    std::mt19937 random(7);
    std::string bytes(10u << 20, '\0');
    for (char& c : bytes) c = char(random());
    std::ofstream(big, std::ios::binary) << bytes;
  }
  WPX* wp = readText(kHead + kTail);
  int n = 0;
  const double ours = bestOf(5, [&] {
    // Each run adds under a new name (big0, big1 and so on) to the same document, so no run meets
    // an object of its own name and the document grows with each run.
    const std::string name = "big" + std::to_string(n++);
    if (WpKelAddObject(wp, big.c_str(), name.c_str()) != 0 || WpSaveObject(wp, name.c_str(), back.c_str()) != 0)
      std::abort();
  });
  const char* cp[] = {"cp", big.c_str(), copy.c_str(), nullptr};
  const double peer = bestOf(5, [&] { run(cp); });
  std::printf("10 MB object added and saved: %.4f s\ncp of the file: %.4f s\nratio: %.2f (target 3)\n", ours, peer,
              ours / peer);
  freeDoc(wp);
}

void links() {
  std::string paragraph = "<text \"";
  while (paragraph.size() < 1000) paragraph += "words of a linked document ";
  paragraph += "\">\n<para \"Normal\">\n";
  std::string linked = kHead;
  while (linked.size() < 50000) linked += paragraph;
  linked += kTail;
  std::string flow;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "linked" + std::to_string(i) + ".dd";
    std::ofstream(gDir + "/" + name) << linked;
    // The quotes round the file name are written with a backslash because the link's text itself
    // stands inside a quoted string.
    flow += "<start_field>\n<text \"link \\\"" + name + "\\\" -docType 200 -type WP\">\n<field_value>\n<end_field>\n"
            "<para \"Normal\">\n";
  }
  WPX* wp = readText(kHead + flow + kTail);
  // The fields are compiled once, outside the timing, so the runs below measure the update alone.
  WpCompileAllFields(wp);
  const double ours = bestOf(5, [&] { WpUpdateAllLinks(wp); });
  const double reader = bestOf(5, [&] {
    for (int i = 0; i < 200; ++i) {
      WPX* other = WpAllocGlobalStuct(0, 0);
      EdInitPooledAttrs(other);
      WpReadInfo info;
      if (WpReadDocFile((gDir + "/linked" + std::to_string(i) + ".dd").c_str(), other, &info) != 0) std::abort();
      // The lock is released while the document still exists, since the unlock call takes it and
      // freeDoc destroys it.
      if (info.fileLocked) WpUnlockFile(other, &info);
      freeDoc(other);
    }
  });
  std::printf("200 links to 50 KB files updated: %.4f s\nreader over the 200 files: %.4f s\nratio: %.2f (target 2)\n",
              ours, reader, ours / reader);
  freeDoc(wp);
}

}  // namespace

int main(int argc, char** argv) {
  BenchArguments(argc, argv,
                 "usage: insets_bench\n  a 10 MB object added and saved beside cp of the file, and 200 links to 50 KB "
                 "files updated beside a reader over the files\n",
                 0);
  KvServeHostTempFiles();
  // mkdtemp writes the final name over the six X characters, so this must be a writable array.
  char dir[] = "/tmp/insetbenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  gDir = dir;
  WpDocPathHook = docPath;
  WpLinkHost.recognizeFile = RecognizeFile;
  objects();
  links();
  fs::remove_all(gDir);
  return 0;
}
