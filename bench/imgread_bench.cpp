// The picture readers and the colour reduction timed beside their peers in the
// same run: a 12-megapixel JPEG, PNG and 24-bit BMP through the file readers
// beside ImageMagick's "convert <file> ppm:-", the three reduction methods beside
// "pnmquant 256", and metafiles of 10,000 records beside wmf2svg and emf2svg-conv. Prints the
// best of three runs of each (one of pnmquant) and the ratio (ours / peer).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtpage.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgbmp.h"
#include "imgjpeg.h"
#include "imgpng.h"
#include "imgquant.h"
#include "mfemf.h"
#include "mfwmf.h"

namespace {

// A failing command is reported on stderr and the bench goes on, so its time still reaches the
// table.
void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// A fresh document with its first page around one reader call.
void withDocument(const std::function<void(GE*, CvtState*)>& f) {
  // The document and state live on the stack for one call of f, and the document is freed before
  // the conversion state. Since readNamed runs inside the timed function, this set-up and clean-up
  // count in our times.
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  f(&ge, &st);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
}

// The readers take no path argument: they find it in the state, where fileName points into the
// state's own nameBuf. Callers treat any result but 0 as a failure.
int readNamed(int (*reader)(GE*, CvtState*), const std::string& path) {
  int result = -1;
  withDocument([&](GE* ge, CvtState* st) {
    std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", path.c_str());
    st->fileName = st->nameBuf;
    result = reader(ge, st);
  });
  return result;
}

// Drops bmpRead's third parameter, so that it fits the function pointer readNamed takes.
int readBmp(GE* ge, CvtState* st) { return bmpRead(ge, st, nullptr); }

void report(const char* what, double ours, double peer, const char* peerName) {
  std::printf("%-28s %8.3f s   %-22s %8.3f s   ratio %.2f\n", what, ours, peerName, peer, ours / peer);
  // Flushed so that each finished line shows while the next, perhaps long, run is going on.
  std::fflush(stdout);
}

// Builds the metafile in memory, low byte first. Sizes in this format count 16-bit words, not
// bytes.
std::string wmfOfRecords(int n) {
  std::string s;
  auto le16 = [&](int v) { s.push_back(char(v & 0xFF)), s.push_back(char((v >> 8) & 0xFF)); };
  auto le32 = [&](uint32_t v) { le16(int(v & 0xFFFF)), le16(int(v >> 16)); };
  le32(kMfPlaceableKey);
  for (int v : {0, 0, 0, 10000, 10000, 1440}) le16(v);
  le32(0);
  le16(0);
  // Nine words of header, seven for each record and three for the closing one: 10,000 records give
  // 70,012. The placeable header written before them is not counted.
  const uint32_t words = 9 + uint32_t(n) * 7 + 3;
  for (int v : {1, 9, 0x300}) le16(v);
  le32(words);
  le16(0);
  // The header also states the longest record, which is the seven-word one written in the loop.
  le32(7);
  le16(0);
  for (int i = 0; i < n; i++) {
    le32(7);
    le16(0x041B);
    // Two opposite corners of a 90-unit box on a 100 by 100 grid, the far corner first. Record 205
    // gives 590, 290, 500, 200. With 10,000 records the largest value is 9990, inside the 10,000
    // of the header's bounds.
    for (int v : {(i % 100) * 100 + 90, (i / 100) * 100 + 90, (i % 100) * 100, (i / 100) * 100}) le16(v);
  }
  le32(3);
  le16(0);
  return s;
}

std::string emfOfRecords(int n) {
  std::string s;
  auto le32 = [&](uint32_t v) {
    for (int k = 0; k < 4; k++) s.push_back(char((v >> (8 * k)) & 0xFF));
  };
  // Here sizes are in bytes: 88 of header (22 values of four), 24 for each record and 20 for the
  // closing one, so 10,000 records give 240,108. The header's record count is n + 2 because it
  // includes the header and the closing record.
  const uint32_t size = 88 + uint32_t(n) * 24 + 20;
  for (uint32_t v : {1u, 88u, 0u, 0u, 10000u, 10000u, 0u, 0u, 254000u, 254000u, kEmfSignature, 0x10000u, size,
                     uint32_t(n + 2), 1u, 0u, 0u, 0u, 1024u, 768u, 320u, 240u})
    le32(v);
  for (int i = 0; i < n; i++)
    for (uint32_t v : {43u, 24u, uint32_t((i % 100) * 100), uint32_t((i / 100) * 100), uint32_t((i % 100) * 100 + 90),
                       uint32_t((i / 100) * 100 + 90)})
      le32(v);
  for (uint32_t v : {14u, 20u, 0u, 0u, 20u}) le32(v);
  return s;
}

}  // namespace

const char kUsage[] =
    "usage: imgread_bench\n"
    "  The picture readers and the colour reduction timed beside their peers in the\n"
    "  same run: a 12-megapixel JPEG, PNG and 24-bit BMP through the file readers\n"
    "  beside ImageMagick's \"convert <file> ppm:-\", the three reduction methods beside\n"
    "  \"pnmquant 256\", and metafiles of 10,000 records beside wmf2svg and emf2svg-conv.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char tmpl[] = "/tmp/imgbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string ppm = dir + "/p.ppm";
  // The fixed seed makes the picture repeatable, and the exclamation mark forces exactly 4000 x
  // 3000. The JPEG, PNG and BMP are all made from this one PPM.
  shell("convert -seed 1 -size 400x300 plasma: -resize 4000x3000! -depth 8 " + ppm);
  shell("cjpeg -quality 90 " + ppm + " > " + dir + "/p.jpg");
  shell("pnmtopng " + ppm + " > " + dir + "/p.png 2>/dev/null");
  shell("ppmtobmp -bpp 24 " + ppm + " > " + dir + "/p.bmp 2>/dev/null");
  std::printf("12-megapixel pictures (4000 x 3000)\n");
  struct Reader {
    const char* name;
    int (*read)(GE*, CvtState*);
    const char* ext;
  };
  for (const Reader& r : {Reader{"jpegRead", jpegRead, "jpg"}, Reader{"pngRead", pngRead, "png"},
                          Reader{"bmpRead", readBmp, "bmp"}}) {
    const std::string file = dir + "/p." + r.ext;
    int result = 0;
    const double ours = bestOf(3, [&] { result = readNamed(r.read, file); });
    // The peer's time covers a whole process, with its start-up and the writing of the PPM, while
    // ours is a call within this process.
    const double peer = bestOf(3, [&] { shell("convert " + file + " ppm:- > /dev/null"); });
    if (result) std::printf("%s failed: %d\n", r.name, result);
    report(r.name, ours, peer, "convert ppm:-");
  }

  std::ifstream in(ppm, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // The pixels are the last 36,000,000 bytes (three for each of 12 million pixels), so the PPM's
  // text header is skipped without being parsed.
  const std::vector<uint8_t> px(text.end() - 4000 * 3000 * 3, text.end());
  std::vector<uint8_t> out(4000 * 3000);
  // pnmquant takes most of a minute on this picture: one run.
  const double pnmquant = bestOf(1, [&] { shell("pnmquant 256 " + ppm + " > /dev/null 2>&1"); });
  for (int mode : {0, 1, 2}) {
    uint8_t r[256], g[256], b[256], t[256];
    int count = 0;
    // A new state for each mode, so nothing kept in it passes from one method to the next. The
    // single pnmquant time serves as the peer of all three.
    CvtState st{};
    const double ours = bestOf(3, [&] {
      Conv24to8(nullptr, &st, px.data(), out.data(), 4000, 3000, 256, mode, r, g, b, t, &count, 1, 0);
    });
    const char* names[3] = {"reduction mode 0 (quick)", "reduction mode 1 (box cut)", "reduction mode 2 (best)"};
    report(names[mode], ours, pnmquant, "pnmquant 256");
  }

  const std::string wmf = dir + "/m.wmf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // WMFRead opens it.
  std::ofstream(wmf, std::ios::binary) << wmfOfRecords(10000);
  int result = 0;
  const double ours = bestOf(3, [&] { result = readNamed(WMFRead, wmf); });
  const double peer = bestOf(3, [&] { shell("wmf2svg -o /dev/null " + wmf + " > /dev/null 2>&1"); });
  if (result) std::printf("WMFRead failed: %d\n", result);
  report("WMFRead, 10,000 records", ours, peer, "wmf2svg");
  const std::string emf = dir + "/m.emf";
  std::ofstream(emf, std::ios::binary) << emfOfRecords(10000);
  // Reuses result, which each run overwrites, so the check below sees only the last EMF run and
  // nothing from the WMF ones.
  const double oursEmf = bestOf(3, [&] { result = readNamed(EMFRead, emf); });
  const double peerEmf = bestOf(3, [&] { shell("emf2svg-conv -i " + emf + " -o " + dir + "/m.svg > /dev/null 2>&1"); });
  if (result) std::printf("EMFRead failed: %d\n", result);
  report("EMFRead, 10,000 records", oursEmf, peerEmf, "emf2svg-conv");
  shell("rm -rf " + dir);
  return 0;
}
