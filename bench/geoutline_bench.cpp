// Speed of the outline view: a presentation of 100 slides, each a title and three
// list paragraphs, built as the outline view (segments, the outline text laid out,
// the markers made and placed), beside the same outline text laid out by the text
// engine alone, in the same run, in turns. Prints the best of nine of each and the ratio
// (target: at most 2).
//
//   geoutline_bench [slides]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geoutline.h"
#include "geshell.h"
#include "gepage.h"
#include "getemplate.h"
#include "grmacro.h"
#include "kvtext.h"

const char kUsage[] =
    "usage: geoutline_bench [slides]\n"
    "  Speed of the outline view: a presentation of 100 slides, each a title and three\n"
    "  list paragraphs, built as the outline view (segments, the outline text laid out,\n"
    "  the markers made and placed), beside the same outline text laid out by the text\n"
    "  engine alone, in the same run, in turns.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int slides = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  if (!startTestFontLayer()) return 1;
  GE* ge = grMainInit(82, 0, 1);
  initGE(ge, 1);
  ge->docKind = 2;
  ge->presView = 1;
  grCreateTemplate(ge);
  if (!ge->tmpl) return 1;
  ge->zoomX = ge->zoomY = 500;
  const int32_t window[4] = {0, 0, 16000, 12000};
  std::copy(window, window + 4, ge->winRect);
  char name[] = "/tmp/geoutline_benchXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 1;
  std::string text;
  for (int i = 0; i < slides; i++)
    text += "Slide number " + std::to_string(i + 1) + "\n\tThe first point of the slide\n\t\tA deeper point below it\n" +
            "\tThe last point, long enough to need more than one line of the outline's width\n";
  if (write(fd, text.data(), text.size()) != ssize_t(text.size())) return 1;
  close(fd);
  if (FILE* f = std::fopen(name, "r")) {
    grReadOutlineText(ge, f);
    std::fclose(f);
  }
  unlink(name);
  ge->presView = 5;
  grUpdatePagelist(ge);
  if (!ge->tmpl->outlineText) return 1;
  // The two are timed in turns, so that a busy machine slows both alike.
  double view = 1e30, engine = 1e30;
  for (int round = 0; round < 9; round++) {
    view = std::min(view, bestOf(1, [&] { grUpdatePagelist(ge); }));
    engine = std::min(engine, bestOf(1, [&] {
      Kvtext k{};
      tInitTextEdit(ge, ge->tmpl->outlineText, &k, 1, 0);
      if (char* err = constructForPrint(&k)) freeErrString(err);
      dkvtext(&k);
    }));
  }
  std::printf("outline view of %d slides (%d segments, %d characters): %.2f ms\n", ge->pageCount,
              ge->tmpl->segmentCount, ge->tmpl->segments[ge->tmpl->segmentCount - 1].end, view * 1e3);
  std::printf("the same text laid out by the text engine alone: %.2f ms\n", engine * 1e3);
  std::printf("ratio %.2f (target at most 2)\n", view / engine);
  grFreeGraphic(ge);
  return 0;
}
