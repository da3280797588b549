// Speed of docrevup: a generated revision-2.1 archive of about 10 MB (template
// styles, regions with rulers, paragraphs of texts with attributes, page breaks)
// converted by docrevup, beside docresave re-saving the document docrevup wrote,
// in the same run. Prints both times and their ratio; exits 1 when docrevup takes
// more than twice docresave's time.
//   docrevup_bench [bin directory]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "processtime.h"

namespace {

// One line of the archive's table of contents: the byte count of the body, its name and a zero,
// right-aligned in columns of 8, 50 and 10. Only the size of bytes is used, so the caller appends
// the body itself.
std::string member(const std::string& name, const std::string& bytes) {
  char line[128];
  std::snprintf(line, sizeof line, "%8zu %50s %10d\n", bytes.size(), name.c_str(), 0);
  return line;
}

// Builds the whole archive in memory. The argument bounds the page content alone, so the result is
// somewhat larger.
std::string archive(size_t bytes) {
  std::string templates =
      "H1 SB1 TW8500 TH11000 LA1 PF\"\" ZM0\nH2 IL128 IW128 JU0 AB1\nAT FO1 SZ4 CO1\n"
      "RU AB1 MR0,65535 TB4369,\"a\",8738,\"b\" TP0,0,1,1\n";
  // Styles 1 to 20, the same numbers the content loop picks with n % 20 + 1, so each region and
  // paragraph names a style defined here.
  for (int t = 1; t <= 20; t++)
    templates += "RS NM" + std::to_string(t) + " MV1 TN\"Style " + std::to_string(t) + "\"\nWP NM" +
                 std::to_string(t) + " RN" + std::to_string(t) + "\nAL LI0,0 BR0,\"\",65535,\"\"\nCO RN1 JU" +
                 std::to_string(t % 4) + "\nAT BL" + std::to_string(t % 2) + "\nEF RN1\nTX\nRE\n";
  std::string content = "H1 TW8500 TH11000 TF0\nH2\n";
  const std::string words = "The quick brown fox jumps over the lazy dog, again and again ";
  // The size is tested only between regions, so the last one is finished and the content
  // overshoots by less than one region.
  for (int n = 0; content.size() < bytes; n++) {
    int t = n % 20 + 1;
    content += "RS NM" + std::to_string(t) + "\n";
    // Every fiftieth region carries a ruler whose left value varies: n = 50 gives 50 % 7 = 1,
    // hence 1000, and n = 100 gives 2000.
    if (n % 50 == 0) content += "RU MR" + std::to_string(n % 7 * 1000) + ",50000 CC1\n";
    for (int p = 0; p < 8; p++) {
      content += "WP NM" + std::to_string(t) + " RN" + std::to_string(t) + " IL" + std::to_string(128 + p * 16) +
                 "\nCO RN1\nEF RN1\nTX" + words + std::to_string(n) + "\n";
      // The doubled backslash puts a backslash and a t into the archive, not a tab character.
      content += "T8" + std::string("776f726473") + "\nAT IT1 SZ" + std::to_string(p % 10 + 1) + " CO" +
                 std::to_string(p % 16) + "\nTX" + words.substr(0, 30) + "\\tafter a tab\n";
    }
    content += "RE\n";
    if (n % 100 == 99) content += "PG TY4\n";
  }
  std::string mm = " Last saved by:\nH0 RV130\n" + templates + "SE\nNM RN1\nSE\n" + content + "SE\nSE\n";
  std::string pfa = "printFormatRev 1\npageType 2\nlMargin 500\nrMargin 500\ntMargin 1000\nbMargin 1000\n";
  std::string a = "22787917558746413706 1000    6 12345678901234567890    3 00000000000000000000\n";
  // The bodies follow in the order of their table lines, and each must be the very bytes that were
  // counted: changing one means changing it in both places.
  a += member("doc.info", "SETUP_LANDSCAPE:0\n") + member("1.pfa", pfa) + member("1.mm", mm);
  return a + "SETUP_LANDSCAPE:0\n" + pfa + mm;
}

}  // namespace

const char kUsage[] =
    "usage: docrevup_bench [bin directory]\n"
    "  Speed of docrevup: a generated revision-2.1 archive of about 10 MB (template\n"
    "  styles, regions with rulers, paragraphs of texts with attributes, page breaks)\n"
    "  converted by docrevup, beside docresave re-saving the document docrevup wrote,\n"
    "  in the same run.\n";

int main(int argc, char** argv) {
  const std::vector<std::string> args = BenchArguments(argc, argv, kUsage, 1);
  std::string bin = std::filesystem::absolute(args.empty() ? KV_BIN_DIR : args[0]).string();
  std::string dir = "/tmp/kvdocrevup-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  // The three files form a chain: docrevup turns in into out, and docresave reads out to write
  // again.
  std::string in = dir + "/in.mash", out = dir + "/out.kw", again = dir + "/again.kw";
  {
    // The inner block closes the stream, so the archive is fully written before docrevup opens it.
    std::ofstream f(in, std::ios::binary);
    f << archive(10'000'000);
  }
  // The suite's font metrics are not part of the timing: without them the program
  // says so once and converts alike.
  Timing ours = run({bin + "/docrevup", in, out}, "");
  Timing peer = run({bin + "/docresave", out, again}, "");
  double mb = double(std::filesystem::file_size(in)) / 1e6;
  std::printf("archive %.1f MB, document %.1f MB\n", mb, double(std::filesystem::file_size(out)) / 1e6);
  std::printf("docrevup  %.3f s (status %d, peak %ld kB)\n", ours.seconds, ours.status, ours.peakKb);
  std::printf("docresave %.3f s (status %d, peak %ld kB)\n", peer.seconds, peer.status, peer.peakKb);
  std::printf("docrevup / docresave = %.2f (at most 2)\n", ours.seconds / peer.seconds);
  // Setting the variable to anything, even nothing, keeps the files for a look.
  if (!std::getenv("KV_BENCH_KEEP")) std::filesystem::remove_all(dir);
  // A nonzero status fails the bench whatever the times. With docresave at 1.5 s, docrevup passes
  // at 3.0 s and fails at 3.1 s.
  return ours.status == 0 && peer.status == 0 && ours.seconds <= 2 * peer.seconds ? 0 : 1;
}
