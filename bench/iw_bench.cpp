// Speed of the PageScript programs, each beside its limit or its peer in the
// same run: fromiw on a generated PageScript document beside cat of it; toiw on
// a generated stream beside cat of the document it writes; toiff on 200 Sun
// rasters of 1024 x 1024 (8 bits with a colour map) beside rasttopnm | pnmtotiff
// on the same rasters. Whole processes, the best of three wall times.
//
//   iw_bench [MB] [program directory]   (default 50 MB, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace {

// Appends the high byte first whatever the machine's byte order: 800 (0x320) becomes 00 00 03 20.
void put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

// A record is a zero byte, the code, a one-byte length and the argument, so an argument may have
// at most 255 bytes. Code 0x10 with the single byte 02 gives 00 10 01 02.
std::string rec(int code, const std::string& arg) { return std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
// The value goes in low byte first, unlike put32: 1100 (0x44C) is stored as 4C 04.
std::string rec16(int code, int v) { return rec(code, std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}); }

// A stream of paragraphs with font, size and attribute changes, tabs, named
// characters and formats.
void generateStream(const std::string& path, size_t bytes) {
  // The length is given because the text starts with a zero byte; taken as a plain C string it
  // would be empty.
  std::string s("\0\xF0\x01\x05", 4);
  s += rec(0x00, "\x07") + rec(0x01, "\x04");
  s += rec(0xE0, "\x01Body") + rec16(0x12, 1100) + rec(0xE0, std::string(1, '\0'));
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "1999"};
  unsigned seed = 12345;
  // A small generator with a fixed seed, so the same size always gives the same file. Unsigned
  // overflow wraps by definition, and the result lies between 0 and 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // The size is tested only between paragraphs, so the file ends with a whole one and may run past
  // the requested size.
  while (s.size() < bytes) {
    s += rec(0xE1, "Body") + rec(0xD6, std::string(1, '\0'));
    int words = 40 + int(next() % 60);
    for (int w = 0; w < words; ++w) {
      // One draw decides what surrounds the word: 0 to 2 puts an attribute record on both sides, 4
      // changes the size from 1100 to 1400 and back, and 5 and 6 insert a single record before it.
      // Other values leave the word plain.
      unsigned r = next() % 100;
      if (r < 3) s += rec(0x10, "\x02");
      if (r == 4) s += rec16(0x12, 1400);
      if (r == 5) s += rec(0xD1, "bullet");
      if (r == 6) s += rec16(0x70, 2160);
      s += kWords[next() % 15];
      if (r < 3) s += rec(0x10, std::string(1, '\0'));
      if (r == 4) s += rec16(0x12, 1100);
      s += ' ';
    }
    s += '\r';
  }
  std::ofstream(path, std::ios::binary) << s;
}

// A PageScript document: resources, then one text stream of paragraphs with
// resource calls, stream commands and symbols.
void generateDocument(const std::string& path, size_t bytes) {
  std::string d =
      "14 pgscriptver\n"
      "0 DefLeftIndent 0 DefRightIndent 0 DefFirstIndent 1 0 TAB_LEFT 720 DefTab LEFT DefJustifyFlags\n"
      "12 DefLeadValue ABSOLUTE DefLeadMode (*default) DefParaResource\n"
      "(timesroman) DefTypeFace MEDIUM DefTypeAttr 10 DefPointSize (@default) DefTypeResource\n"
      "CENTER DefJustifyFlags (*head) DefParaResource\n"
      "(helvetica) DefTypeFace BOLD DefTypeAttr 14 DefPointSize (@head) DefTypeResource\n"
      "ResDefEnd (post) DefDevice 15840 DefPageHeight 12240 DefPageWidth document\n"
      "2 asciitextstream\n<*default><@default>";
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "1999"};
  unsigned seed = 4321;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // The spare 4,096 bytes hold the longest possible last paragraph and the ending, so the string
  // is not reallocated while it grows.
  d.reserve(bytes + 4096);
  for (long p = 0; d.size() < bytes; ++p) {
    // Paragraphs 0, 10, 20 and so on get a heading before them, after which the default resources
    // are called again so that the body text does not keep the heading's.
    if (p % 10 == 0) d += "<*head><@head>Section " + std::to_string(p) + "\n\n<*default><@default>";
    int words = 40 + int(next() % 60);
    for (int w = 0; w < words; ++w) {
      unsigned r = next() % 100;
      if (r < 3) d += "<bold cfa>";
      if (r == 5) d += "<bullet>";
      if (r == 6) d += "<tab>";
      if (r == 7) d += "<12 cs>";
      d += kWords[next() % 15];
      // The closing command tests the same draw as the opening one, so the two stay paired round
      // the word.
      if (r < 3) d += "<FAMATTR type_rev>";
      if (r == 7) d += "<SIZE type_rev>";
      // A single newline follows every tenth word; the empty line written after the loop separates
      // the paragraphs.
      d += w % 10 == 9 ? "\n" : " ";
    }
    d += "\n\n";
  }
  d += "<textstream_end>\npgscriptdone\n";
  std::ofstream(path, std::ios::binary) << d;
}

// Writes count rasters with identical contents and one stream that names them all. The side should
// be even, because Sun raster rows are padded to 16 bits and the size written here allows for no
// padding.
void generateRasters(const std::string& dir, int count, int side) {
  std::string head;
  // Eight 32-bit words make a 32-byte header; with the 768 bytes of colour map the pixels start at
  // byte 800.
  put32(head, 0x59A66A95), put32(head, uint32_t(side)), put32(head, uint32_t(side)), put32(head, 8);
  put32(head, uint32_t(side * side)), put32(head, 1), put32(head, 1), put32(head, 768);
  // The map holds all reds, then all greens, then all blues, each running from 0 to 255, so pixel
  // value v shows as the grey (v, v, v).
  for (int i = 0; i < 768; ++i) head += char(i & 0xFF);
  std::string rows(size_t(side) * size_t(side), '\0');
  // With a side of 1024, row 0 starts 0, 7, 14 and row 1 starts 1, 8, 15, so neighbouring pixels
  // differ and each row is shifted by one.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = char((i * 7 + i / size_t(side)) & 0xFF);
  std::string stream("\0\xF0\x01\x05", 4);
  for (int n = 0; n < count; ++n) {
    char name[32];
    snprintf(name, sizeof name, "r%03d.ras", n);
    std::ofstream(dir + "/" + name, std::ios::binary) << head << rows;
    // The records hold bare file names, which is why toiff is later run inside the same directory.
    stream += rec(0x5E, "\x02") + rec(0x5F, name);
  }
  std::ofstream(dir + "/rasters.vif", std::ios::binary) << stream;
}

// The rate is based on the size the caller passes, so rates of two programs compare directly only
// when both were given the same size.
void line(const char* name, const Timing& t, double mb) {
  std::printf("  %-22s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, t.seconds, mb / t.seconds, t.peakKb / 1024.0,
              t.status ? "  (failed)" : "");
}

}  // namespace

const char kUsage[] =
    "usage: iw_bench [MB] [program directory]\n"
    "  Speed of the PageScript programs, each beside its limit or its peer in the same\n"
    "  run: fromiw on a generated PageScript document beside cat of it; toiw on a\n"
    "  generated stream beside cat of the document it writes; toiff on 200 Sun rasters\n"
    "  of 1024 x 1024 (8 bits with a colour map) beside rasttopnm | pnmtotiff on the\n"
    "  same rasters.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 50, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/iwbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  int status = 0;

  generateDocument(dir + "/in.iw", mb * 1000000);
  // The size is read from the file, since the generator may overshoot the request.
  double size = double(std::filesystem::file_size(dir + "/in.iw")) / 1e6;
  std::printf("PageScript document: %.1f MB\n", size);
  Timing cat = run({"/bin/cat", "in.iw"}, dir);
  Timing ours = runWriting({bin + "/fromiw", "in.iw", "out.vif", "0"}, dir, "out.vif");
  line("cat", cat, size);
  line("fromiw", ours, size);
  std::printf("  ratio fromiw / cat: %.1f (aim: at most 20)\n", ours.seconds / cat.seconds);
  status |= ours.status;

  generateStream(dir + "/in.vif", mb * 1000000);
  size = double(std::filesystem::file_size(dir + "/in.vif")) / 1e6;
  // toiw has to run before its cat here, because cat reads the document that toiw writes.
  Timing writer = runWriting({bin + "/toiw", "in.vif", "out.iw", "0"}, dir, "out.iw");
  double outSize = double(std::filesystem::file_size(dir + "/out.iw")) / 1e6;
  std::printf("Stream: %.1f MB, PageScript written: %.1f MB\n", size, outSize);
  cat = run({"/bin/cat", "out.iw"}, dir);
  line("cat of the document", cat, outSize);
  // toiw's rate counts the stream it reads and cat's the document written, so the ratio below is
  // taken from the seconds and not from the rates.
  line("toiw", writer, size);
  std::printf("  ratio toiw / cat: %.1f (aim: at most 20)\n", writer.seconds / cat.seconds);
  status |= writer.status;
  // The large text files go before the rasters are made, which keeps the peak use of the temporary
  // directory down.
  std::filesystem::remove(dir + "/in.iw"), std::filesystem::remove(dir + "/out.vif");
  std::filesystem::remove(dir + "/in.vif"), std::filesystem::remove(dir + "/out.iw");

  generateRasters(dir, 200, 1024);
  // Each raster is 1,048,576 pixels plus 800 bytes of header and map, so 200 of them come to about
  // 209.9 MB.
  double rasters = 200 * (1024.0 * 1024 + 800) / 1e6;
  std::printf("200 rasters of 1024 x 1024, 8 bits: %.1f MB\n", rasters);
  Timing extract = run({bin + "/toiff", "rasters.vif", "pics.x", "0"}, dir);
  // The shell starts two programs for each raster, while toiff handles all of them in one process.
  // The pattern r*.ras does not pick up rasters.vif.
  Timing peer = run({"/bin/sh", "-c", "for f in r*.ras; do rasttopnm $f 2>/dev/null | pnmtotiff > $f.tif 2>/dev/null; done"},
                    dir);
  extract.status = extract.status == 24 ? 0 : extract.status;  // 24: its report of the files written
  line("toiff", extract, rasters);
  line("rasttopnm | pnmtotiff", peer, rasters);
  std::printf("  ratio toiff / netpbm: %.2f (aim: at most 1)\n", extract.seconds / peer.seconds);
  std::filesystem::remove_all(dir);
  return status;
}
