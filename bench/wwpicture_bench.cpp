// Speed of fromww6's picture reader beside cat in the same run: a Word 6
// document of 500 pictures, most of them metafiles of 2,000 drawing records
// (pens, polygons, rectangles, ellipses, lines), some 1024 x 1024 bitmaps (every
// 25th an 8-bit RLE8 bitmap picture, every 125th from the 13th a 24-bit bitmap
// file: the document stays below the 32 MB its 16-bit page numbers reach),
// converted into the stream and the side files that keep the metafiles
// and the rasters; cat copies the document and those side files. Whole
// processes, the best of three wall times; the ratio fromww6 / cat (the aim is
// at most 20).
//
//   wwpicture_bench [pictures] [program directory]   (default 500, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchargs.h"
#include "processtime.h"
#include "wwbuild.h"
#include "wwcompound.h"

namespace {

void rec(wwb::Bytes& m, int func, std::initializer_list<int> params) {
  wwb::add32(m, uint32_t(3 + params.size()));
  wwb::add16(m, uint32_t(func));
  for (int p : params) wwb::add16(m, uint32_t(p & 0xFFFF));
}

// A PIC record of mapping mode 8 and a metafile of about 2,000 records.
wwb::Bytes picture(unsigned seed) {
  wwb::Bytes r;
  rec(r, 0x020B, {0, 0});
  rec(r, 0x020C, {1000, 2000});
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int((seed >> 16) % 1000); };
  for (int k = 0; k < 400; k++) {
    rec(r, 0x02FA, {0, next() % 5, 0, next(), next()});
    rec(r, 0x012D, {0});
    switch (k % 4) {
      case 0: rec(r, 0x0324, {4, next(), next(), next(), next(), next(), next(), next(), next()}); break;
      case 1: rec(r, 0x041B, {next(), next(), next(), next()}); break;
      case 2: rec(r, 0x0418, {next(), next(), next(), next()}); break;
      default: rec(r, 0x0214, {next(), next()}); break;
    }
    rec(r, 0x01F0, {0});
    rec(r, 0x0213, {next(), next()});
  }
  rec(r, 0, {});
  wwb::Bytes m;
  for (uint32_t v : {1u, 9u, 0x300u}) wwb::add16(m, v);
  wwb::add32(m, uint32_t((18 + r.size()) / 2));
  wwb::add16(m, 1);
  wwb::add32(m, 12);
  wwb::add16(m, 0);
  m += r;
  wwb::Bytes p;
  wwb::add32(p, uint32_t(58 + m.size()));
  for (uint32_t v : {58u, 8u, 2880u, 1440u, 0u}) wwb::add16(p, v);
  p += wwb::Bytes(14, '\0');
  for (uint32_t v : {2880u, 1440u, 1000u, 1000u}) wwb::add16(p, v);
  p += wwb::Bytes(58 - p.size(), '\0');
  return p + m;
}

// A PIC of mapping mode mm (a bitmap picture's BITMAP in place of the
// metafile rectangle) and its data.
wwb::Bytes picOf(const wwb::Bytes& data, int mm, int w, int h) {
  wwb::Bytes p;
  wwb::add32(p, uint32_t(58 + data.size()));
  for (uint32_t v : {58u, uint32_t(mm), 1440u, 1440u, 0u}) wwb::add16(p, v);
  for (uint32_t v : {0u, uint32_t(w), uint32_t(h), uint32_t(w)}) wwb::add16(p, v);
  p += wwb::Bytes("\x01\x08\0\0\0\0", 6);
  for (uint32_t v : {1440u, 1440u, 1000u, 1000u}) wwb::add16(p, v);
  p += wwb::Bytes(58 - p.size(), '\0');
  return p + data;
}

wwb::Bytes infoHeader(int w, int h, int bits, int compression, size_t pixels, int colours) {
  wwb::Bytes b;
  for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) wwb::add32(b, v);
  wwb::add16(b, 1);
  wwb::add16(b, uint32_t(bits));
  for (uint32_t v : {uint32_t(compression), uint32_t(pixels), 0u, 0u, uint32_t(colours), 0u}) wwb::add32(b, v);
  for (int k = 0; k < colours; k++) b += char(k), b += char(255 - k), b += char(k / 2), b += '\0';
  return b;
}

// A 1024 x 1024 8-bit bitmap picture coded RLE8: runs of a colour a line.
wwb::Bytes rle8Picture(unsigned seed) {
  wwb::Bytes px;
  for (int y = 0; y < 1024; y++) {
    for (int k = 0; k < 4; k++) px += char(255), px += char((seed + unsigned(y) + unsigned(k)) & 0xFF);
    px += char(4), px += char(seed & 0xFF), px += '\0', px += '\0';
  }
  px += '\0', px += '\1';
  return picOf(infoHeader(1024, 1024, 8, 1, px.size(), 256) + px, 99, 1024, 1024);
}

// A 1024 x 1024 24-bit bitmap file after the PIC.
wwb::Bytes rgbPicture(unsigned seed) {
  wwb::Bytes px(size_t(1024) * 1024 * 3, '\0');
  for (size_t k = 0; k < px.size(); k++) px[k] = char((k * 7 + seed) & 0xFF);
  wwb::Bytes info = infoHeader(1024, 1024, 24, 0, px.size(), 0);
  wwb::Bytes f = "BM";
  wwb::add32(f, uint32_t(14 + info.size() + px.size()));
  wwb::add32(f, 0);
  wwb::add32(f, uint32_t(14 + info.size()));
  return picOf(f + info + px, 8, 1024, 1024);
}

}  // namespace

const char kUsage[] =
    "usage: wwpicture_bench [pictures] [program directory]\n"
    "  Speed of fromww6's picture reader beside cat in the same run: a Word 6 document\n"
    "  of 500 pictures, most of them metafiles of 2,000 drawing records (pens,\n"
    "  polygons, rectangles, ellipses, lines), some 1024 x 1024 bitmaps (every 25th an\n"
    "  8-bit RLE8 bitmap picture, every 125th from the 13th a 24-bit bitmap file: the\n"
    "  document stays below the 32 MB its 16-bit page numbers reach), converted into\n"
    "  the stream and the side files that keep the metafiles and the rasters; cat\n"
    "  copies the document and those side files.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 500, KV_BIN_DIR);
  int count = int(given);
  char tmpl[] = "/tmp/wwpicbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  wwb::Doc d;
  for (int k = 0; k < count; k++) {
    d.para();
    d.text("Picture " + std::to_string(k) + " ");
    d.picture(k % 25 == 0 ? rle8Picture(unsigned(k)) : k % 125 == 12 ? rgbPicture(unsigned(k)) : picture(unsigned(k + 1)));
    d.end();
  }
  if (!wwb::WriteCompound(dir + "/in.doc", d.build())) return 1;
  double size = double(std::filesystem::file_size(dir + "/in.doc")) / 1e6;
  std::printf("Word 6 document: %d pictures, %.1f MB\n", count, size);
  auto clearSideFiles = [&] {
    for (int k = 1; k <= count; k++) std::filesystem::remove(dir + "/vdimage." + std::to_string(k));
  };
  BestOfRuns runs;
  for (int i = 0; i < 3; i++) {
    clearSideFiles();
    runs.add(runOnce({bin + "/fromww6", "in.doc", "out.vif", "0"}, dir, "/dev/null", false));
  }
  Timing ours = runs.result();
  // Every picture leaves one side file.
  std::vector<std::string> cat = {"/bin/cat", "in.doc"};
  for (int k = 1; k <= count; k++) cat.push_back("vdimage." + std::to_string(k));
  for (size_t k = 2; k < cat.size(); k++)
    if (!std::filesystem::exists(dir + "/" + cat[k])) {
      std::printf("  fromww6 left no %s\n", cat[k].c_str());
      ours.status = 1;
      break;
    }
  Timing copy = run(cat, dir, (dir + "/copy").c_str());
  std::printf("  cat       %8.3f s\n  fromww6   %8.3f s %8.1f MB peak%s\n", copy.seconds, ours.seconds,
              ours.peakKb / 1024.0, ours.status ? "  (failed)" : "");
  std::printf("  ratio fromww6 / cat: %.1f\n", ours.seconds / copy.seconds);
  std::filesystem::remove_all(dir);
  return ours.status || copy.status;
}
