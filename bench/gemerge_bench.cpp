// Merging a page of 10,000 things (100 colours, 20 fonts, 10 fills) into a document,
// beside copying the same things with tCopy alone; and opening a 10,000-thing
// document with GEOpenDoc beside reading the same file's text with grRead.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "gefills.h"
#include "gemerge.h"
#include "geopen.h"
#include "geshell.h"
#include "kgwrite.h"
#include "mlread.h"
#include "benchargs.h"

namespace {

// Times merging and opening a document, each against a simpler operation on the same content. One
// source document serves both halves: it is merged into a new target and its things are copied
// into another, then it is written as text to a temporary file that GEOpenDoc and grRead each
// load. Each figure is the best of three rounds, and each round makes its documents anew, so
// nothing merged or read earlier adds to the work.
constexpr int kThings = 10000;

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

GE* fresh(int id) {
  GE* ge = grMainInit(0, 0, id);
  reInitGe(ge);
  return ge;
}

GE* sourceDocument() {
  GE* ge = fresh(1);
  int colours[100], fonts[20];
  for (int i = 0; i < 100; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "Bench %d", i);
    colours[i] = loadCmapEntry(ge, &ge->cmaps[0], name, 0, uint32_t(0x10000 + i * 77), i, 0, 0, 0);
  }
  for (int i = 0; i < 20; i++) fonts[i] = GetFontIndex(ge, ("Face " + std::to_string(i)).c_str());
  std::vector<uint8_t> bytes(16, 0x5A);
  std::vector<uint8_t*> rows(8);
  // Each row is 2 of the 16 bytes, so row 3 starts at byte 6; the pointers hold only while bytes
  // is not resized.
  for (int r = 0; r < 8; r++) rows[size_t(r)] = &bytes[size_t(r) * 2];
  for (int i = 0; i < 10; i++) {
    const std::string name = "Fill " + std::to_string(i);
    GeNamedFill f{const_cast<char*>(name.c_str()), 8, 8, 0, rows.data(), 0, 0};
    appendFillCopy(ge, &f, nullptr, false);
  }
  CvtState st;
  mlInit(ge, &st);
  for (int i = 0; i < kThings; i++) {
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    CvtRect(ge, &st, x, y, x + 300, y + 200);
    ThingAttr& a = st.curPart->attr;
    // The attributes set here depend only on i % 100, since 20 and 10 divide 100, which gives 100
    // combinations used by 100 things each. Thing 1 takes line colour 1, fill colour 7 and font 1
    // of the arrays.
    taSet(a, TA_LINE_FG, colours[i % 100]);
    taSet(a, TA_FILL_FG, colours[(i * 7) % 100]);
    taSet(a, TA_FONT, fonts[i % 20]);
    taSet(a, TA_FILL_TYPE, 1);
    taSet(a, TA_FILL_PAT, i % 10);
  }
  mlCleanupCvt(ge, &st);
  return ge;
}

std::string writeText(GE* ge) {
  CvtState st;
  mlInit(ge, &st);
  uint8_t* out = nullptr;
  int n = 0;
  grWrite(ge, &st, &out, &n);
  std::string text(reinterpret_cast<const char*>(out), size_t(n));
  gfree(ge, out);
  // The buffer has just been freed, so the state's output pointers are cleared before mlCleanupCvt
  // can see them.
  st.outStart = st.outPos = st.outEnd = nullptr;
  mlCleanupCvt(ge, &st);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  BenchArguments(argc, argv, "usage: gemerge_bench\nMerges and opens 10,000-thing graphics documents and prints the ratios.\n",
                 0);
  GE* source = sourceDocument();
  double merge = 1e9, copy = 1e9, open = 1e9, read = 1e9;
  for (int round = 0; round < 3; round++) {
    GE* target = fresh(2);
    auto t0 = std::chrono::steady_clock::now();
    mergeGE(target, source, 0, 0, 0, 1, 1);
    merge = std::min(merge, since(t0));
    grFreeGraphic(target);

    target = fresh(3);
    GroupData* g = geMembers(source->paintList);
    std::vector<thing*> copies(size_t(g->count));
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < g->count; i++) copies[size_t(i)] = tCopy(target, g->members[i], 1, 0, 0, 0);
    copy = std::min(copy, since(t0));
    // The copies were never put in the target's paint list, so they are disposed of one by one,
    // outside the timed part.
    for (thing* c : copies) disposeThing(target, c, 1);
    grFreeGraphic(target);
  }

  char path[] = "/tmp/gemerge_bench.XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  const std::string text = writeText(source);
  // The unnamed stream closes at the end of this statement, so the text has left its buffer before
  // the first open.
  std::ofstream(path, std::ios::binary) << text;
  for (int round = 0; round < 3; round++) {
    GE* ge = grMainInit(0, 0, 4);
    ge->fileRec.path = static_cast<char*>(gloc(ge, sizeof path));
    std::copy(path, path + sizeof path, ge->fileRec.path);
    auto t0 = std::chrono::steady_clock::now();
    const int result = GEOpenDoc(ge, &ge->fileRec, 0);
    open = std::min(open, since(t0));
    grFreeGraphic(ge);
    if (result) {
      std::fprintf(stderr, "GEOpenDoc failed: %d\n", result);
      return 1;
    }
    GE* plain = grMainInit(0, 0, 5);
    // The clock starts before the file is read, so this figure covers reading, parsing and the
    // state's set-up and clean-up.
    t0 = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string body = whole.str();
    CvtState st;
    mlInit(plain, &st);
    st.fileName = nullptr;
    st.inSize = int(body.size());
    grRead(plain, &st, body.c_str(), 0);
    mlCleanupCvt(plain, &st);
    read = std::min(read, since(t0));
    grFreeGraphic(plain);
  }
  unlink(path);
  grFreeGraphic(source);
  std::printf("mergeGE of %d things: %.4f s; tCopy of the same: %.4f s; ratio %.2f (target at most 3)\n", kThings,
              merge, copy, merge / copy);
  std::printf("GEOpenDoc of %zu bytes: %.4f s; grRead of the same file: %.4f s; ratio %.2f (target at most 1.2)\n",
              text.size(), open, read, open / read);
  return 0;
}
