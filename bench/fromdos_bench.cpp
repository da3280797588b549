// Speed of fromws, fromxy and fromdca on large generated WordStar, XyWrite and
// DCA documents, beside cat reading the same files in the same run (aim: each
// at most 20 times cat), and fromxy beside libwps's wps2text on the XyWrite
// file when it reads it.
//
//   fromdos_bench [MB] [program directory]   (default 50 MB, the build's bin/)
#include <cstdlib>
#include <fstream>

#include "benchargs.h"
#include "oldreaderbench.h"

namespace {

// WordStar: lines of words ending with soft returns (8D 0A) and paragraphs with
// hard ones; bold and underline toggles, soft spaces and a dot command now and
// then.
void generateWs(const std::string& path, size_t bytes) {
  std::string body;
  body.reserve(bytes + 4096);
  Words w;
  for (long n = 0; body.size() < bytes; ++n) {
    if (n % 40 == 0) body += ".LM 5\r\n";
    int lines = 1 + int(w.next() % 6);
    for (int l = 0; l < lines; l++) {
      for (int k = 0; k < 10; ++k) {
        unsigned r = w.next() % 100;
        int on = r < 4 ? 0x02 : r < 6 ? 0x13 : 0;
        if (on) body += char(on);
        body += w.word();
        if (on) body += char(on);
        body += r < 10 ? '\xA0' : ' ';
      }
      body += l + 1 < lines ? "\x8D\n" : "\r\n";
    }
  }
  body += '\x1A';
  std::ofstream(path, std::ios::binary) << body;
}

// XyWrite: paragraphs of words with bold and underline modes, a spacing command
// and a hexadecimal character now and then, and the end-of-file mark (wps2text
// takes a document as XyWrite only with it).
void generateXy(const std::string& path, size_t bytes) {
  std::string body;
  body.reserve(bytes + 4096);
  Words w;
  for (long n = 0; body.size() < bytes; ++n) {
    if (n % 30 == 0) body += "\xAELS 1\xAF";
    int words = 20 + int(w.next() % 60);
    for (int k = 0; k < words; ++k) {
      unsigned r = w.next() % 100;
      const char* mode = r < 4 ? "\xAEMDBO\xAF" : r < 6 ? "\xAEMDUL\xAF" : nullptr;
      if (mode) body += mode;
      body += w.word();
      if (mode) body += "\xAEMDNM\xAF";
      body += r == 7 ? "\xFF" "82 " : " ";
    }
    body += "\r\n";
  }
  body += '\x1A';
  std::ofstream(path, std::ios::binary) << body;
}

// DCA: the master format, the body's start, then text fields of EBCDIC words
// with soft (15) and hard (06) line ends and bold controls now and then.
void generateDca(const std::string& path, size_t bytes) {
  auto field = [](std::string& out, int cls, int type, const std::string& params) {
    size_t n = 5 + params.size();
    out += char(n >> 8);
    out += char(n & 0xFF);
    out += char(cls);
    out += char(type);
    out += '\0';
    out += params;
  };
  auto ebcdic = [](const std::string& word) {
    std::string e;
    for (char c : word) e += char(c >= 'a' && c <= 'i' ? 0x81 + (c - 'a') : c >= 'j' && c <= 'r' ? 0x91 + (c - 'j')
                                  : c >= 's' && c <= 'z' ? 0xA2 + (c - 's') : 0x40);
    return e;
  };
  std::string master, body;
  field(master, 0xE5, 0x07, std::string("\0\0\0\0\x2F\xD0\x3D\xE0\x06\x90\0\0\x38\x40", 14));
  std::string line(25, '\0');
  line[2] = 0x00, line[3] = 0x1A, line[4] = 0x00, line[5] = char(0x90);
  line[11] = 0x05, line[12] = char(0xA0), line[13] = 0x2A, line[14] = 0x30, line[15] = 0x00, line[16] = char(0xF0);
  line[17] = 2, line[23] = 1;
  field(master, 0xE6, 0x01, line);
  field(master, 0xE6, 0x02, std::string("\0\0\0\0\x0A\x03\0\x1E", 8));
  std::string doc;
  doc += char((master.size() + 5) >> 8);
  doc += char((master.size() + 5) & 0xFF);
  doc += "\xE2\x01";
  doc += '\0';
  doc += master;
  field(doc, 0xE1, 0x04, "\xF0\xF0\xF0\xF1\xF0\xF0");
  Words w;
  std::string text;
  while (doc.size() < bytes) {
    int lines = 1 + int(w.next() % 6);
    for (int l = 0; l < lines; l++) {
      for (int k = 0; k < 10; ++k) {
        bool bold = w.next() % 100 < 4;
        if (bold) text += "\x2B\xD1\x02\x8A";
        text += ebcdic(w.word());
        if (bold) text += "\x2B\xD1\x02\x8E";
        text += '\x40';
      }
      text += l + 1 < lines ? '\x15' : '\x06';
    }
    if (text.size() > 30000) {
      field(doc, 0xE8, 0x07, text);
      text.clear();
    }
  }
  if (!text.empty()) field(doc, 0xE8, 0x07, text);
  field(doc, 0xE1, 0x06, "");
  std::ofstream(path, std::ios::binary) << doc;
}

}  // namespace

const char kUsage[] =
    "usage: fromdos_bench [MB] [program directory]\n"
    "  Speed of fromws, fromxy and fromdca on large generated WordStar, XyWrite and DCA\n"
    "  documents, beside cat reading the same files in the same run (aim: each at most\n"
    "  20 times cat), and fromxy beside libwps's wps2text on the XyWrite file when it\n"
    "  reads it.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 50, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/fromdosbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  generateWs(dir + "/in.ws", mb * 1000000);
  measure("WordStar", "fromws", bin, dir, "in.ws");
  generateXy(dir + "/in.xy", mb * 1000000);
  // wps2text reads a DOS document only when told its code page.
  measure("XyWrite", "fromxy", bin, dir, "in.xy", "wps2text", 1.0, {"-e", "CP437"});
  std::filesystem::remove(dir + "/in.xy");
  generateDca(dir + "/in.rft", mb * 1000000);
  measure("DCA", "fromdca", bin, dir, "in.rft");
  std::filesystem::remove_all(dir);
  return 0;
}
