// LZW image compression of a 64 MB bitmap (netpbm's camouflage pattern) with the
// codec of graphics documents, beside the compress program on the same bytes in
// the same run: compressing (ours to BIT6 text in memory, compress -c to a file)
// and decompressing (ours from that text, compress -dc). Prints each time and the
// ratio ours / compress; the target is at most 1.5 each way.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "benchargs.h"
#include "cvtlzw.h"
#include "gedoc.h"
#include "processtime.h"

namespace {

// Uses the steady clock, so a change of the system time during a run can't distort the figure.
double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

const char kUsage[] =
    "usage: cvtlzw_bench\n"
    "  LZW image compression of a 64 MB bitmap (netpbm's camouflage pattern) with the\n"
    "  codec of graphics documents, beside the compress program on the same bytes in\n"
    "  the same run: compressing (ours to BIT6 text in memory, compress -c to a file)\n"
    "  and decompressing (ours from that text, compress -dc).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  // The process id keeps runs going on at the same time out of each other's folder.
  const std::string dir = "/tmp/cvtlzw_bench." + std::to_string(getpid());
  const std::string image = dir + "/image.ppm", packed = dir + "/image.ppm.Z";
  if (std::system(("mkdir -p " + dir + " && ppmpat -camo 4096 5461 > " + image).c_str()) != 0) {
    std::fprintf(stderr, "ppmpat failed\n");
    return 1;
  }
  std::ifstream in(image, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int rowBytes = 4096;
  // The file, header included, is treated as raw rows of 4096 bytes. The pixels take 4096 * 5461 *
  // 3 = 67,104,768 bytes, or 16,383 rows; the header's few bytes push the same number off the end
  // as a partial row, which the division drops.
  const int rows = int(bytes.size() / rowBytes);
  const size_t n = size_t(rows) * rowBytes;

  GE ge{};
  double oursPack = 1e9, oursUnpack = 1e9;
  size_t textSize = 0;
  for (int round = 0; round < 3; round++) {
    CvtState st;
    mlInit(&ge, &st);
    cvtInitOutputStream(&ge, &st, 1);
    auto t0 = std::chrono::steady_clock::now();
    ReadWriteLZW(&ge, &st, 0, rows, rowBytes, bytes.data(), CvtTextCodec{.encode = mailOutBit6}, 0);
    oursPack = std::min(oursPack, seconds(t0));
    textSize = size_t(st.outPos - st.outStart);

    // Allocated before the clock restarts, so filling it with zeros isn't part of the
    // decompression time.
    std::vector<uint8_t> back(n);
    CvtState rd;
    mlInit(&ge, &rd);
    rd.fileName = nullptr;
    // The reader works directly on the writer's buffer, without a copy, so st.outStart has to stay
    // allocated until the decompression and the comparison are over.
    rd.inStart = rd.inPos = st.outStart;
    rd.inSize = int(textSize);
    rd.getcFn = bgetc;
    t0 = std::chrono::steady_clock::now();
    const int r = ReadWriteLZW(&ge, &rd, 0, rows, rowBytes, back.data(), CvtTextCodec{.decode = mailInBit6}, 1);
    oursUnpack = std::min(oursUnpack, seconds(t0));
    // The comparison covers the n bytes of back, leaving out the partial row at the end of bytes.
    // A mismatch ends the program before any time is printed.
    if (r != 0 || !std::equal(back.begin(), back.end(), bytes.begin())) {
      std::fprintf(stderr, "round trip failed\n");
      return 1;
    }
    gfree(&ge, st.outStart);
    mlCleanupCvt(&ge, &st);
    mlCleanupCvt(&ge, &rd);
  }
  {
    // The image is rewritten with just the n bytes our codec was given, so both sides compress the
    // same input. The inner block closes the stream, and so flushes it, before compress opens the
    // file.
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(n));
  }
  // Has to run before the decompression below, which reads the packed file made here.
  const Timing pack = bestRuns({"compress", "-c", image}, "", packed.c_str(), 3, "");
  if (pack.status != 0) {
    std::fprintf(stderr, "compress -c failed (status %d)\n", pack.status);
    return 1;
  }
  const double peerPack = pack.seconds;
  const double peerUnpack = Best({"compress", "-dc", packed});
  // The folder goes only after both compress runs, which still need the image and the packed file.
  std::system(("rm -rf " + dir).c_str());

  std::printf("bitmap %zu bytes, our text %zu bytes\n", n, textSize);
  // A ratio below 1 means our codec was faster; 0.9 s against 0.6 s would be 1.50, just on target.
  std::printf("compress:   ours %.3f s, compress -c  %.3f s, ratio %.2f\n", oursPack, peerPack, oursPack / peerPack);
  std::printf("decompress: ours %.3f s, compress -dc %.3f s, ratio %.2f\n", oursUnpack, peerUnpack,
              oursUnpack / peerUnpack);
  return 0;
}
