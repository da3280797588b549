// Copying a 10,000-thing selection to the clipboard's transfer file and pasting it
// back into a second document, beside writing the same document with grWrite and
// reading it with grRead in memory, in the same run; prints the ratio.
#include <cstdio>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "gecodec.h"
#include "gedoc.h"
#include "gemarks.h"
#include "geshell.h"
#include "gexfer.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

// Builds one document of marked rectangles and times two round trips of it: out to the transfer
// file and pasted back, and encoded to a string and read again. Every run creates and frees its
// own target document, so that cost is in both times.
constexpr int kThings = 10000;
// Passed to both xferOut and ge_name, so the name read back and removed is that of the file the
// copy wrote.
constexpr intptr_t kAtom = 1;

// Lays 400-unit squares on a 500-unit grid, 100 to a row: thing 250 starts at (25000, 1000). Each
// is marked as it is added, making the whole document the selection. The caller frees the result
// with grFreeGraphic.
GE* document() {
  GE* ge = grMainInit(0, 0, 0);
  initGE(ge, 1);
  for (int i = 0; i < kThings; i++) {
    thing* t = makeThing(ge, RECTANGLE, &ge->defAttr);
    auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
    const int x = (i % 100) * 500, y = (i / 100) * 500;
    const Point p[5] = {{x, y}, {x + 400, y}, {x + 400, y + 400}, {x, y + 400}, {x, y}};
    for (int k = 0; k < 5; k++) pts[k] = p[k];
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {5, 0, pts, nullptr};
    t->npaths = 1;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 1);
    markPart(ge, t, 1, 0);
  }
  // Run after the loop, so that the list's extents take in all the things.
  calcExtents(ge, ge->paintList);
  return ge;
}

}  // namespace

const char kUsage[] =
    "usage: gexfer_bench\n"
    "  Copying a 10,000-thing selection to the clipboard's transfer file and pasting it\n"
    "  back into a second document, beside writing the same document with grWrite and\n"
    "  reading it with grRead in memory, in the same run; prints the ratio.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GE* ge = document();
  double transfer = bestOf(7, [&] {
    // A failed copy is reported but does not stop the run, so the printed times then mean little.
    if (!xferOut(ge, kAtom)) std::fprintf(stderr, "transfer failed\n");
    char name[1024];
    KvFileObj stored;
    FSReadFileIntoFileObj(ge_name(name, sizeof name, kAtom), &stored);
    GE* target = grMainInit(0, 0, 0);
    initGE(target, 1);
    nativePaste(target, stored.data, 0);
    grFreeGraphic(target);
  });
  double codec = bestOf(7, [&] {
    std::string bytes;
    GeFileRec rec{};
    GCthimble(ge, &rec, 1, 0, 0);
    // Copied by length before the buffer is freed; the string must then outlive grRead, which gets
    // a pointer into it.
    bytes.assign(rec.text, size_t(rec.textLen));
    gfree(ge, rec.text);
    GE* target = grMainInit(0, 0, 0);
    CvtState st;
    mlInit(target, &st);
    st.fileName = nullptr;
    st.inSize = int(bytes.size());
    grRead(target, &st, bytes.c_str(), 0);
    mlCleanupCvt(target, &st);
    grFreeGraphic(target);
  });
  char name[1024];
  std::remove(ge_name(name, sizeof name, kAtom));
  std::printf("copy and paste of %d things: %.3f s; grWrite + grRead: %.3f s; ratio %.2f\n", kThings, transfer, codec,
              transfer / codec);
  grFreeGraphic(ge);
  return 0;
}
