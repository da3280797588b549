// Speed of the presentation filter on numbered against bulleted paragraphs: decks
// LibreOffice writes from flat presentations of 100 slides, each holding one text
// box of 50, 200 and 800 paragraphs numbered "1." on (then the same bulleted). A
// number is a run of the text of its own, so a text's time is to grow with its
// runs no faster than a bulleted one's does with its paragraphs.
// Prints the best of three wall times of the filter (kvhost filter) for each deck
// and each kind, and the ratio numbered / bulleted.
//
//   pptnumbers_bench [slides] [work directory]
// (default 100 slides; a work directory named here is kept, and the decks in it
// are made again only when missing.) The filter lays its texts out with the
// display in DISPLAY.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "flatdeck.h"
#include "processtime.h"

namespace fs = std::filesystem;

namespace {

void writeDeck(const fs::path& file, int slides, int paragraphs, bool numbered) {
  std::ofstream f(file);
  f << kFlatDeckStart
    << "<text:list-style style:name=\"L1\">"
    << (numbered ? "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\" style:num-suffix=\".\"/>"
                 : "<text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"&#x2022;\"/>")
    << "</text:list-style></office:automatic-styles><office:master-styles><style:master-page "
       "style:name=\"Default\" style:page-layout-name=\"PM1\"/></office:master-styles><office:body>"
       "<office:presentation>";
  for (int i = 1; i <= slides; ++i) {
    f << "<draw:page draw:name=\"s" << i << "\" draw:master-page-name=\"Default\">"
      << "<draw:frame svg:x=\"0.5in\" svg:y=\"0.5in\" svg:width=\"9in\" svg:height=\"6.5in\"><draw:text-box>"
         "<text:list text:style-name=\"L1\">";
    for (int p = 1; p <= paragraphs; ++p)
      f << "<text:list-item><text:p>Paragraph " << p << " of slide " << i << "</text:p></text:list-item>";
    f << "</text:list></draw:text-box></draw:frame></draw:page>";
  }
  f << "</office:presentation></office:body></office:document>\n";
}

}  // namespace

int main(int argc, char** argv) {
  static const char kUsage[] =
      "usage: pptnumbers_bench [slides] [work directory]\n"
      "  times the PowerPoint filter on decks of numbered and of bulleted paragraphs\n";
  const std::vector<std::string> args = BenchArguments(argc, argv, kUsage, 2);
  const int slides = args.size() > 0 ? std::atoi(args[0].c_str()) : 100;
  // The texts are laid out only with the suite's font metrics (and a display).
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 0);
  const bool keep = args.size() > 1;
  const fs::path dir =
      keep ? fs::path(args[1]) : fs::temp_directory_path() / ("pptnumbers" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  const std::string bin = KV_BIN_DIR, lib = KVPPT_LIBRARY;
  std::printf("slides %d\n  paragraphs  numbered   bulleted   ratio\n", slides);
  for (int paragraphs : {50, 200, 800}) {
    double seconds[2] = {};
    for (int numbered = 1; numbered >= 0; --numbered) {
      const std::string name = (numbered ? "numbered" : "bulleted") + std::to_string(paragraphs);
      const fs::path ppt = dir / (name + ".ppt");
      if (!fs::exists(ppt)) {
        writeDeck(dir / (name + ".fodp"), slides, paragraphs, numbered);
        RunSeconds({"soffice", profile, "--headless", "--convert-to", "ppt", "--outdir", dir.string(),
                    (dir / (name + ".fodp")).string()},
                   true);
      }
      seconds[numbered] =
          Best({bin + "/kvhost", "filter", "-nostatus", lib, ppt.string(), (dir / (name + ".kg")).string()}, true);
    }
    std::printf("  %10d %8.3f s %8.3f s %7.2f\n", paragraphs, seconds[1], seconds[0], seconds[1] / seconds[0]);
    std::fflush(stdout);
  }
  if (!keep) fs::remove_all(dir);
  return 0;
}
