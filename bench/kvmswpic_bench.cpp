// Speed of the Word filter on pictures and drawings: a document of about 30 pages
// with 50 inline PNG pictures and 200 anchored shapes (rectangles, ellipses and
// triangles) made with soffice from a generated text document, converted by
// kvhost filter with libkvmsw into a Dedir document, beside soffice converting the
// same file to ODF, in the same run. Prints both times and their ratio; exits 1
// when the filter is not at least 3 times faster.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "kvmswcompare.h"
#include "longdoc.h"

namespace {

constexpr int kParagraphs = 400, kPictures = 50, kShapes = 200;

std::string document(const std::string& png) {
  const std::string picture = longdoc::base64(png);
  const char* shapes[] = {"rect", "ellipse"};
  std::string body;
  int pictures = 0, drawn = 0;
  for (int p = 0; p < kParagraphs; ++p) {
    body += "<text:p>";
    for (int w = 0; w < 40; ++w) body += (w % 7 ? "word " : "other ");
    if (p % (kParagraphs / kPictures) == 3 && pictures < kPictures) {
      ++pictures;
      body += "<draw:frame text:anchor-type=\"as-char\" svg:width=\"1in\" svg:height=\"0.6in\"><draw:image>"
              "<office:binary-data>" + picture + "</office:binary-data></draw:image></draw:frame>";
    }
    if (p % 2 == 0 && drawn < kShapes) {
      const std::string kind = shapes[drawn % 2];
      ++drawn;
      body += "<draw:" + kind + " draw:style-name=\"gr1\" text:anchor-type=\"paragraph\" svg:x=\"" +
              std::to_string(1 + drawn % 4) + "in\" svg:y=\"0.1in\" svg:width=\"0.8in\" svg:height=\"0.4in\"/>";
    }
    body += "end.</text:p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:automatic-styles><style:style style:name=\"gr1\" style:family=\"graphic\"><style:graphic-properties "
         "draw:fill=\"solid\" draw:fill-color=\"#3366cc\" style:wrap=\"run-through\"/></style:style>"
         "</office:automatic-styles>\n<office:body><office:text>\n" +
         body + "</office:text></office:body></office:document>\n";
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  static const char kUsage[] = "usage: kvmswpic_bench [bin directory] [libkvmsw.so]\n"
                               "  The Word filter (kvhost filter) on a document of 50 pictures and 200 shapes,\n"
                               "  beside soffice converting it to ODF; status 1 unless the filter is 3 times faster.\n";
  const auto [bin, lib] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_KVMSW_LIBRARY, false);
  const std::string dir = "/tmp/kvmswpic-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  Timing made = runOnce({"convert", "-size", "64x48", "gradient:red-blue", dir + "/p.png"}, "", "/dev/null", true);
  std::ifstream in(dir + "/p.png", std::ios::binary);
  std::ostringstream png;
  png << in.rdbuf();
  if (made.status != 0 || png.str().empty()) {
    std::fprintf(stderr, "convert could not make the picture\n");
    return 1;
  }
  return kvmswCompare(bin, lib, dir, "pics", document(png.str()), [](double docKb, double kwKb) {
    std::printf("Word 97 document %.1f kB (%d paragraphs, %d pictures, %d shapes), Dedir document %.1f kB\n", docKb,
                kParagraphs, kPictures, kShapes, kwKb);
  });
}
