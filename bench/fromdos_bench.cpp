// Speed of fromws and fromxy on large generated WordStar and XyWrite documents,
// beside cat reading the same files in the same run (aim: each at most 20 times
// cat), and fromxy beside libwps's wps2text on the XyWrite file when it reads it.
//
//   fromdos_bench [MB] [program directory]   (default 50 MB, the build's bin/)
#include <cstdlib>
#include <fstream>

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
// and a hexadecimal character now and then.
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
  std::ofstream(path, std::ios::binary) << body;
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 50;
  std::string bin = std::filesystem::absolute(argc > 2 ? argv[2] : KV_BIN_DIR).string();
  char tmpl[] = "/tmp/fromdosbenchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  generateWs(dir + "/in.ws", mb * 1000000);
  measure("WordStar", "fromws", bin, dir, "in.ws");
  generateXy(dir + "/in.xy", mb * 1000000);
  measure("XyWrite", "fromxy", bin, dir, "in.xy", "wps2text", 1.0);
  std::filesystem::remove_all(dir);
  return 0;
}
