// Replace all through the built-in against sed on the same text, in the same run: a
// generated document of about 100 pages has every "document" replaced by "paper"
// (2472 through WpKelDoIt, one undo step), beside sed doing the same to the
// document's plain text. Best of three each, a fresh document for every run; ratio =
// built-in / sed (target at most 20).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "kvhostsvc.h"
#include "layoutbench.h"
#include "wpapp.h"
#include "wpcall.h"
#include "wphost.h"
#include "wpread.h"
#include "wpcopy.h"

namespace {

// About ten generated paragraphs fill a letter-size page in Courier 12.
constexpr int kParasPerPage = 10;

WPX* readDoc(const std::string& text) {
  double ignored = 1e30;
  WPX* wp = BenchReadTimed("wpreplace_bench", text, &ignored);
  if (!wp) std::exit(1);
  wp->undoRecording = true;
  return wp;
}

std::string tempFile(const std::string& text) {
  char name[] = "/tmp/wpreplace-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::exit(1);
  close(fd);
  std::ofstream(name) << text;
  return name;
}

int occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++n;
  return n;
}

}  // namespace

const char kUsage[] =
    "usage: wpreplace_bench\n"
    "  Replace all through the built-in against sed on the same text, in the same run:\n"
    "  a generated document of about 100 pages has every \"document\" replaced by \"paper\"\n"
    "  (2472 through WpKelDoIt, one undo step), beside sed doing the same to the\n"
    "  document's plain text.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  KvServeHostTempFiles();
  const std::string doc = BenchDocument(BenchParagraphs(100 * kParasPerPage));
  WPX* probe = readDoc(doc);
  const std::string plain = wpGetRawText(probe, probe->beads, probe->flowStart + 1, probe->flowEnd - 1);
  WpFreeGlobalStruct(probe);
  const int words = occurrences(plain, "document");
  const std::string file = tempFile(plain);

  KelData pattern = KvMakeStrData(-1, "document");
  KelData options = KvMakeIntData(1);
  KelData with = KvAddIntToArray(KvAddStrToArray(KvMakeArray(0), 0, "paper"), 1, 0);
  double replace = 1e30;
  int left = -1;
  for (int run = 0; run < 3; ++run) {
    WPX* wp = readDoc(doc);
    const auto t0 = std::chrono::steady_clock::now();
    KvFreeData(WpKelDoIt(wp, 2472, pattern, options, KV_NULL, KV_NULL, with));
    replace = std::min(replace, BenchSeconds(t0));
    left = occurrences(wpGetRawText(wp, wp->beads, wp->flowStart + 1, wp->flowEnd - 1), "document");
    WpFreeGlobalStruct(wp);
  }
  if (left != 0) std::printf("wpreplace_bench: %d occurrences were left\n", left);
  const std::string command = "sed 's/document/paper/g' " + file + " > /dev/null";
  const double sed = bestOf(3, [&] {
    if (std::system(command.c_str()) != 0) std::exit(1);
  });
  std::printf("replace all of %d words in 100 pages %.4f s, sed %.4f s: ratio %.2f (target at most 20)\n", words,
              replace, sed, replace / sed);
  KvFreeData(pattern);
  KvFreeData(options);
  KvFreeData(with);
  std::remove(file.c_str());
  return 0;
}
