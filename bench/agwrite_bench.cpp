// The revision-3.11 and 4.00 writers beside the current-form writer (grWrite) on one
// document of 10,000 objects, each into memory, and beside cat of the bytes each
// wrote. Prints the times and the ratios (targets: each old form within 1.5 times
// the current writer and within 5 times cat).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "benchargs.h"
#include "agwrite.h"
#include "besttime.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

void build(GE* ge, CvtState* st, int objects) {
  ResetGEstate(ge);
  cvtAppendPage(ge, st, &ge->defAttr);
  for (int i = 0; i < objects; i++) {
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    switch (i % 5) {
      case 0: CvtRect(ge, st, x, y, x + 300, y + 200); break;
      case 1: CvtLine(ge, st, x, y, x + 500, y + 40); break;
      case 2: {
        const Point pts[6] = {{x, y}, {x + 50, y + 90}, {x + 120, y + 10}, {x + 200, y + 150}, {x + 260, y}, {x, y}};
        CvtPoly(ge, st, pts, 6);
        break;
      }
      case 3: CvtEllipse(ge, st, {x + 100, y + 100}, 200, 120, 0, 3600); break;
      default: {
        thing* box = CvtPrim(ge, st, TEXTBOX, 1);
        CvtAddText(ge, st, box, "Times", 12, i & 1, 0, 11, "hello world");
        box->extent = {ge->pageOriginX + x, ge->pageOriginY + y, ge->pageOriginX + x, ge->pageOriginY + y};
      }
    }
    st->curPart->attr.w[TA_FILL_FG] = i % 7;
  }
}

// Seconds of the fastest of nine writes by one writer into memory, from a fresh
// state each time; the bytes of the last in *text.
template <typename Write>
double timeWriter(GE* ge, Write write, std::string* text) {
  return bestOf(9, [&] {
    CvtState st;
    mlInit(ge, &st);
    st.fileName = nullptr;
    uint8_t* out = nullptr;
    int length = 0;
    if (write(&st, &out, &length) != 0) {
      std::fprintf(stderr, "writing failed\n");
      std::exit(1);
    }
    text->assign(reinterpret_cast<char*>(out), size_t(length));
    gfree(ge, out);
    mlCleanupCvt(ge, &st);
  });
}

double timeCat(const std::string& bytes) {
  char path[] = "/tmp/agwrite_benchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::exit(1);
  close(fd);
  const std::string command = std::string("cat ") + path + " > /dev/null";
  const double t = bestOf(9, [&] {
    if (std::system(command.c_str()) != 0) std::exit(1);
  });
  unlink(path);
  return t;
}

}  // namespace

const char kUsage[] =
    "usage: agwrite_bench\n"
    "  The revision-3.11 and 4.00 writers beside the current-form writer (grWrite) on\n"
    "  one document of 10,000 objects, each into memory, and beside cat of the bytes\n"
    "  each wrote.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  build(&ge, &st, 10000);
  std::string current, v311, v400;
  const double tCurrent = timeWriter(&ge, [&](CvtState* s, uint8_t** o, int* n) { return grWrite(&ge, s, o, n); }, &current);
  const double t311 = timeWriter(
      &ge, [&](CvtState* s, uint8_t** o, int* n) { return ag31Write(&ge, s, ge.paintList, o, n); }, &v311);
  const double t400 = timeWriter(&ge, [&](CvtState* s, uint8_t** o, int* n) { return ag400Write(&ge, s, o, n); }, &v400);
  const double cat311 = timeCat(v311), cat400 = timeCat(v400);
  std::printf("10000 objects: current %.2f ms (%zu bytes), 3.11 %.2f ms (%zu bytes), 4.00 %.2f ms (%zu bytes)\n",
              tCurrent * 1e3, current.size(), t311 * 1e3, v311.size(), t400 * 1e3, v400.size());
  std::printf("3.11 / current %.2f (target 1.5), 4.00 / current %.2f (target 1.5)\n", t311 / tCurrent, t400 / tCurrent);
  std::printf("3.11 / cat %.2f (cat %.2f ms), 4.00 / cat %.2f (cat %.2f ms) (target 5)\n", t311 / cat311, cat311 * 1e3,
              t400 / cat400, cat400 * 1e3);
  mlCleanupCvt(&ge, &st);
  mlFreeDocument(&ge);
}
