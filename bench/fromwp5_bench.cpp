// Speed of fromwp5 and fromwp on large generated WordPerfect 5.1 and 4.2
// documents, beside libwpd's wpd2text and cat reading the same files in the
// same run: whole processes, the best of three wall times, and the ratios
// reader / wpd2text (at most 0.5 is the aim) and reader / cat (at most 20).
//
//   fromwp5_bench [MB] [program directory]   (default 20 MB, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "oldreaderbench.h"

namespace {

std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(long v) { return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF)); }

std::string var(int code, int sub, const std::string& data) {
  int n = int(data.size()) + 4;
  return std::string{char(code), char(sub)} + le16(n) + data + le16(n) + char(sub) + char(code);
}

// A WordPerfect 5.1 document: a font table of three fonts and their name pool,
// then paragraphs of words with bold, italic and underline runs, font changes
// and tabs, and a table of 4 x 3 cells every 60 paragraphs.
void generate51(const std::string& path, size_t bytes) {
  const char* fonts[3] = {"Times New Roman", "Helvetica Bold", "Courier"};
  std::string pool, table;
  for (int i = 0; i < 3; i++) {
    std::string r(86, '\0');
    r.replace(18, 2, le16(int(pool.size())));
    r.replace(21, 2, le16(0x100 + i));
    r.replace(47, 2, le16(600));
    table += r;
    pool += std::string(fonts[i]) + '\0';
  }
  long dataAt = 16 + 30;
  std::string index = "\xFB\xFF" + le16(3) + le16(30) + le32(0) + le16(15) + le32(long(table.size())) +
                      le32(dataAt) + le16(7) + le32(long(pool.size())) + le32(dataAt + long(table.size()));
  std::string body;
  body.reserve(bytes + 4096);
  Words w;
  for (long n = 0; body.size() < bytes; ++n) {
    if (n % 5 == 0) {
      std::string fc(31, '\0');
      fc.replace(1, 2, le16(600));
      fc.replace(3, 2, le16(100));
      fc[25] = char(n / 5 % 3);
      fc.replace(26, 2, le16(0x100 + int(n / 5 % 3)));
      body += var(0xD1, 0x01, fc);
    }
    if (n % 60 == 59) {
      // A table: its definition, then rows of cells with their text.
      // Offsets below count from the subcode: the data begins at offset 3.
      std::string def(120, '\0');
      def.replace(5 - 3, 2, le16(3));
      def.replace(7 + 5 * 3 + 21 + 1 - 3, 2, le16(3));
      for (int c = 0; c < 3; c++) def.replace(7 + 5 * 3 + 21 + 1 + 22 - 3 + 2 * c, 2, le16(2400));
      body += var(0xD2, 0x0B, def);
      for (int r = 0; r < 4; r++) {
        body += var(0xDC, 0x01, std::string(8, '\0'));
        for (int c = 0; c < 3; c++) {
          std::string cell(12, '\0');
          cell[1] = char(c);
          cell[2] = 1;
          cell[3] = 1;
          body += var(0xDC, 0x00, cell) + "r" + std::to_string(r) + "c" + std::to_string(c);
        }
      }
      body += var(0xDC, 0x02, std::string(8, '\0'));
    }
    int words = 20 + int(w.next() % 60);
    for (int k = 0; k < words; ++k) {
      unsigned r = w.next() % 100;
      int attr = r < 4 ? 12 : r < 6 ? 8 : r < 7 ? 14 : -1;
      if (attr >= 0) body += std::string{char(0xC3), char(attr), char(0xC3)};
      if (r == 8) body += std::string{char(0xC1), 0, 0, 0, 0} + le16(1800) + std::string{20, 0, char(0xC1)};
      body += w.word();
      if (attr >= 0) body += std::string{char(0xC4), char(attr), char(0xC4)};
      body += ' ';
    }
    body += '\n';
  }
  long docPtr = dataAt + long(table.size() + pool.size());
  std::string head = "\xFFWPC" + le32(docPtr) + std::string{1, 10, 0, 1} + le16(0) + le16(0);
  std::ofstream(path, std::ios::binary) << head << index << table << pool << body;
}

// A WordPerfect 4.2 document: paragraphs with bold, italic and underline codes,
// tabs and a pitch change now and then.
void generate42(const std::string& path, size_t bytes) {
  std::string body;
  body.reserve(bytes + 4096);
  Words w;
  for (long n = 0; body.size() < bytes; ++n) {
    if (n % 9 == 0) body += std::string{char(0xCB), 0, 0, char(10 + n % 3 * 2), 1, char(0xCB)};
    int words = 20 + int(w.next() % 60);
    for (int k = 0; k < words; ++k) {
      unsigned r = w.next() % 100;
      int on = r < 4 ? 0x9D : r < 6 ? 0xB2 : r < 7 ? 0x94 : 0;
      if (on) body += char(on);
      if (r == 8) body += '\t';
      body += w.word();
      if (on) body += char(on == 0x9D ? 0x9C : on == 0xB2 ? 0xB3 : 0x95);
      body += ' ';
    }
    body += '\n';
  }
  std::ofstream(path, std::ios::binary) << body;
}

}  // namespace

const char kUsage[] =
    "usage: fromwp5_bench [MB] [program directory]\n"
    "  Speed of fromwp5 and fromwp on large generated WordPerfect 5.1 and 4.2\n"
    "  documents, beside libwpd's wpd2text and cat reading the same files in the same\n"
    "  run: whole processes, the best of three wall times, and the ratios reader /\n"
    "  wpd2text (at most 0.5 is the aim) and reader / cat (at most 20).\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 20, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/fromwp5benchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  generate51(dir + "/in.wp5", mb * 1000000);
  measure("WordPerfect 5.1", "fromwp5", bin, dir, "in.wp5", "wpd2text", 0.5);
  generate42(dir + "/in.wp", mb * 1000000);
  measure("WordPerfect 4.2", "fromwp", bin, dir, "in.wp", "wpd2text", 0.5);
  std::filesystem::remove_all(dir);
  return 0;
}
