// Speed of the Word filter: a 100-page Word 97 document made with soffice from a
// generated text document (paragraphs of words, tabs, Latin-1 letters, line and
// page breaks), converted by kvhost filter with libkvmsw into a Dedir document,
// beside soffice converting the same file to ODF, in the same run. Prints both
// times and their ratio; exits 1 when the filter is not at least 3 times faster.
//   kvmsw_bench [bin directory] [libkvmsw.so]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "processtime.h"

namespace {

// About 100 pages of text (soffice lays out 101): 45 lines a page, some 7 words a line.
constexpr int kParagraphs = 1020;
std::string document() {
  std::string body;
  const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog", "while",
                         "seven", "wizards", "box", "and", "jolly", "quartz", "judges", "vex", "caf\xc3\xa9",
                         "na\xc3\xafve"};
  for (int p = 0; p < kParagraphs; ++p) {
    body += p % 40 == 39 ? "<text:p text:style-name=\"B\">" : "<text:p>";
    for (int w = 0; w < 36; ++w) {
      body += words[(p * 7 + w * 3) % 20];
      body += w == 5 ? "<text:tab/>" : w == 20 ? "<text:line-break/>" : " ";
    }
    body += "end.</text:p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
         "<office:automatic-styles><style:style style:name=\"B\" style:family=\"paragraph\">"
         "<style:paragraph-properties fo:break-before=\"page\"/></style:style></office:automatic-styles>\n"
         "<office:body><office:text>\n" +
         body + "</office:text></office:body></office:document>\n";
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string bin = fs::absolute(argc > 1 ? argv[1] : KV_BIN_DIR).string();
  const std::string lib = argc > 2 ? argv[2] : KV_KVMSW_LIBRARY;
  const std::string dir = "/tmp/kvmsw-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  std::ofstream(dir + "/long.fodt") << document();
  Timing made = runOnce({"soffice", "--headless", profile, "--convert-to", "doc", "--outdir", dir, dir + "/long.fodt"},
                        "", "/dev/null", true);
  if (made.status != 0 || !fs::exists(dir + "/long.doc")) {
    std::fprintf(stderr, "soffice could not make the Word document\n");
    return 1;
  }
  const std::string doc = dir + "/long.doc";
  Timing ours = run({bin + "/kvhost", "filter", "-nostatus", lib, doc, dir + "/long.kw"}, "");
  Timing peer = run({"soffice", "--headless", profile, "--convert-to", "odt", "--outdir", dir + "/odt", doc}, "");
  std::printf("Word 97 document %.1f kB (%d paragraphs), Dedir document %.1f kB\n", double(fs::file_size(doc)) / 1e3,
              kParagraphs, double(fs::file_size(dir + "/long.kw")) / 1e3);
  std::printf("kvhost filter libkvmsw  %.3f s (status %d, peak %ld kB)\n", ours.seconds, ours.status, ours.peakKb);
  std::printf("soffice --convert-to odt %.3f s (status %d, peak %ld kB)\n", peer.seconds, peer.status, peer.peakKb);
  std::printf("soffice / kvhost filter = %.1f (at least 3)\n", peer.seconds / ours.seconds);
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(dir);
  return ours.status == 0 && peer.status == 0 && peer.seconds >= 3 * ours.seconds ? 0 : 1;
}
