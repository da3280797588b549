// Copy, paste, search and spelling on generated documents, each beside its peer
// or limit in the same run: a copy of about 100 pages pasted into another
// document beside reading those pages (target: at most 2 times), a search of
// about 500 pages for an absent word beside grep -c on their plain text (at most
// 50 times), and spelling the whole text of about 100 pages beside hunspell -l
// on it (at most 3 times). Prints the times and the ratios.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "edspell.h"
#include "layoutbench.h"
#include "wpapp.h"
#include "wpcopy.h"
#include "wphost.h"
#include "wpmatch.h"
#include "wppaste.h"
#include "wpread.h"
#include "wpundo.h"

namespace {

// About ten generated paragraphs fill a letter-size page in Courier 12.
constexpr int kParasPerPage = 10;

WPX* readDoc(const std::string& text) {
  double ignored = 1e30;
  WPX* wp = BenchReadTimed("clipsearch_bench", text, &ignored);
  if (!wp) std::exit(1);
  return wp;
}

std::string plainText(WPX* wp) { return wpGetRawText(wp, wp->beads, wp->flowStart + 1, wp->flowEnd - 1); }

std::string tempFile(const std::string& text) {
  char name[] = "/tmp/clipsearch-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::exit(1);
  close(fd);
  std::ofstream(name) << text;
  return name;
}

double commandTime(const std::string& command) {
  return bestOf(3, [&] {
    if (std::system(command.c_str()) < 0) std::exit(1);
  });
}

}  // namespace

const char kUsage[] =
    "usage: clipsearch_bench\n"
    "  Copy, paste, search and spelling on generated documents, each beside its peer or\n"
    "  limit in the same run: a copy of about 100 pages pasted into another document\n"
    "  beside reading those pages (target: at most 2 times), a search of about 500\n"
    "  pages for an absent word beside grep -c on their plain text (at most 50 times),\n"
    "  and spelling the whole text of about 100 pages beside hunspell -l on it (at most\n"
    "  3 times).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  KvServeHostTempFiles();
  const std::string hundred = BenchDocument(BenchParagraphs(100 * kParasPerPage));
  const std::string fiveHundred = BenchDocument(BenchParagraphs(500 * kParasPerPage));
  const std::string empty = BenchDocument(BenchParagraphs(1));

  // Copy and paste of the whole of 100 pages, beside reading them.
  double read = 1e30;
  for (int k = 0; k < 3; ++k) WpFreeGlobalStruct(BenchReadTimed("clipsearch_bench", hundred, &read));
  WPX* source = readDoc(hundred);
  source->selStart = {source->flowStart + 1, 0};
  source->selEnd = {source->flowEnd - 1, 0};
  double copyPaste = 1e30, copyOnly = 1e30;
  for (int k = 0; k < 3; ++k) {
    WPX* target = readDoc(empty);
    target->selStart = target->selEnd = {target->flowStart + 1, 0};
    const auto t0 = std::chrono::steady_clock::now();
    WpDoCopy(source, 1);
    copyOnly = std::min(copyOnly, BenchSeconds(t0));
    WpDoPaste(target, source->clipBeads, source->numClipBeads);
    copyPaste = std::min(copyPaste, BenchSeconds(t0));
    WpUndoClear(target);
    WpFreeGlobalStruct(target);
  }
  std::printf("copy and paste of 100 pages %.4f s (the copy %.4f s), reading them %.4f s: ratio %.2f (target at most 2)\n",
              copyPaste, copyOnly, read, copyPaste / read);

  // Spelling the whole text beside hunspell -l.
  const std::string hundredText = tempFile(plainText(source));
  const double spell = bestOf(3, [&] {
    int errors = 0;
    WpLoc next{};
    SpCheckRange(source, {{source->flowStart + 1, 0}, {source->flowEnd - 1, 0}}, nullptr, 1, 0, &errors, &next);
    if (errors) std::printf("clipsearch_bench: a misspelling in the generated text\n");
  });
  const double hunspell = commandTime("hunspell -l -d en_US " + hundredText + " > /dev/null");
  std::printf("spelling 100 pages %.4f s, hunspell -l %.4f s: ratio %.2f (target at most 3)\n", spell, hunspell,
              spell / hunspell);
  WpUndoClear(source);
  WpFreeGlobalStruct(source);

  // A search of 500 pages for an absent word beside grep -c.
  WPX* big = readDoc(fiveHundred);
  const std::string bigText = tempFile(plainText(big));
  const double search = bestOf(3, [&] {
    big->selStart = big->selEnd = {big->flowStart + 1, 0};
    if (EdTextSearch(big, "absentword", false, true, nullptr, nullptr, false))
      std::printf("clipsearch_bench: found the absent word\n");
  });
  const double grep = commandTime("grep -c absentword " + bigText + " > /dev/null");
  std::printf("search of 500 pages %.4f s, grep -c %.4f s: ratio %.2f (target at most 50)\n", search, grep,
              search / grep);
  WpFreeGlobalStruct(big);
  std::remove(hundredText.c_str());
  std::remove(bigText.c_str());
  return 0;
}
