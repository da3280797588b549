// Reading the graphics text document that kgwrite_bench writes (100,000 objects and
// a 4 MB image, here with its mask) with grRead, beside writing it with grWrite, in the same run; the
// read document is written again and must give the same bytes. Prints both times
// and the ratio; the target is at most 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "benchargs.h"
#include "kgbenchdoc.h"
#include "kgwrite.h"
#include "mlread.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The document in memory; the time it took in *time (the best so far).
std::string write(GE* ge, CvtState* st, double* time) {
  mlCleanupCvt(ge, st);
  mlInit(ge, st);
  st->fileName = nullptr;
  uint8_t* out = nullptr;
  int length = 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (grWrite(ge, st, &out, &length) != 0) return std::string();
  *time = std::min(*time, seconds(t0));
  std::string text(reinterpret_cast<const char*>(out), size_t(length));
  gfree(ge, out);
  st->outStart = st->outPos = st->outEnd = nullptr;
  return text;
}

}  // namespace

const char kUsage[] =
    "usage: kgread_bench\n"
    "  Reading the graphics text document that kgwrite_bench writes (100,000 objects\n"
    "  and a 4 MB image, here with its mask) with grRead, beside writing it with\n"
    "  grWrite, in the same run; the read document is written again and must give the\n"
    "  same bytes.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GE ge{};
  CvtState st;
  buildBenchDocument(&ge, &st, nullptr, true);
  double writer = 1e9, reader = 1e9;
  const std::string text = write(&ge, &st, &writer);
  mlFreeDocument(&ge);
  bool same = true;
  for (int round = 0; round < 3; round++) {
    ge = GE{};
    mlCleanupCvt(&ge, &st);
    mlInit(&ge, &st);
    st.fileName = nullptr;
    st.inSize = int(text.size());
    const auto t0 = std::chrono::steady_clock::now();
    if (grRead(&ge, &st, text.c_str(), 0) != 0) {
      std::fprintf(stderr, "grRead failed\n");
      return 1;
    }
    reader = std::min(reader, seconds(t0));
    same = same && write(&ge, &st, &writer) == text;
    mlFreeDocument(&ge);
  }
  mlCleanupCvt(&ge, &st);
  std::printf("grRead: %zu bytes in %.3f s; grWrite of the same document: %.3f s; ratio %.2f (target at most 3); "
              "written again %s\n",
              text.size(), reader, writer, reader / writer, same ? "byte for byte" : "DIFFERENTLY");
  return same ? 0 : 1;
}
