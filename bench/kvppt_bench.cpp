// Speed of the presentation filter on a deck LibreOffice writes from a flat
// presentation of many slides (title, three bullets on two levels, notes, a
// rectangle, an ellipse and a PNG picture, the same on every slide): the
// filter run as the host runs it (kvhost filter) beside soffice converting the
// same deck to its own format, and beside catppt reading its text, in one run.
// Prints the best of three wall times of each and the ratios; the filter is to be
// at least 3 times as fast as soffice.
//
//   kvppt_bench [slides] [work directory]
// (default 300 slides; a work directory named here is kept.)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "flatdeck.h"
#include "processtime.h"

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: kvppt_bench [slides] [work directory]\n"
    "  Speed of the presentation filter on a deck LibreOffice writes from a flat\n"
    "  presentation of many slides (title, three bullets on two levels, notes, a\n"
    "  rectangle, an ellipse and a PNG picture, the same on every slide): the filter\n"
    "  run as the host runs it (kvhost filter) beside soffice converting the same deck\n"
    "  to its own format, and beside catppt reading its text, in one run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int slides = argc > 1 ? std::atoi(argv[1]) : 300;
  const bool keep = argc > 2;
  const fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("pptbench" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The slides' picture, inline in the flat file.
  const std::string png = (dir / "picture.png").string(), b64 = (dir / "picture.b64").string();
  if (std::system(("ppmmake red 40 30 | pnmtopng > " + png + " 2>/dev/null && base64 -w0 " + png + " > " + b64).c_str()) != 0) {
    std::fprintf(stderr, "kvppt_bench: ppmmake, pnmtopng and base64 make the picture\n");
    return 2;
  }
  std::string picture;
  {
    std::ifstream in(b64);
    std::getline(in, picture);
  }
  {
    std::ofstream f(dir / "deck.fodp");
    f << kFlatDeckStart
      << "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
         "style:page-layout-name=\"PM1\"/></office:master-styles><office:body><office:presentation>";
    for (int i = 1; i <= slides; ++i) {
      f << "<draw:page draw:name=\"s" << i << "\" draw:master-page-name=\"Default\">"
        << "<draw:frame presentation:class=\"title\" svg:x=\"0.5in\" svg:y=\"0.3in\" svg:width=\"9in\" "
           "svg:height=\"1.2in\"><draw:text-box><text:p>Slide number "
        << i << "</text:p></draw:text-box></draw:frame>"
        << "<draw:frame presentation:class=\"outline\" svg:x=\"0.5in\" svg:y=\"1.8in\" svg:width=\"9in\" "
           "svg:height=\"5in\"><draw:text-box><text:list><text:list-item><text:p>First point of slide "
        << i << "</text:p><text:list><text:list-item><text:p>A detail under it</text:p></text:list-item>"
        << "</text:list></text:list-item><text:list-item><text:p>Second point</text:p></text:list-item>"
        << "</text:list></draw:text-box></draw:frame>"
        << "<draw:rect svg:x=\"6in\" svg:y=\"5in\" svg:width=\"1.5in\" svg:height=\"1in\"/>"
        << "<draw:ellipse svg:x=\"8in\" svg:y=\"5in\" svg:width=\"1in\" svg:height=\"1in\"/>"
        << "<draw:frame svg:x=\"6in\" svg:y=\"6.2in\" svg:width=\"1in\" svg:height=\"0.75in\"><draw:image>"
           "<office:binary-data>"
        << picture << "</office:binary-data></draw:image></draw:frame>"
        << "<presentation:notes><draw:frame "
           "presentation:class=\"notes\" svg:x=\"1in\" svg:y=\"5in\" svg:width=\"6in\" svg:height=\"4in\">"
           "<draw:text-box><text:p>Speaker notes for slide "
        << i << "</text:p></draw:text-box></draw:frame></presentation:notes></draw:page>";
    }
    f << "</office:presentation></office:body></office:document>\n";
  }
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  RunSeconds({"soffice", profile, "--headless", "--convert-to", "ppt", "--outdir", dir.string(),
              (dir / "deck.fodp").string()},
             true);
  const std::string ppt = (dir / "deck.ppt").string();
  const std::string bin = KV_BIN_DIR, lib = KVPPT_LIBRARY;
  const double filter = Best({bin + "/kvhost", "filter", "-nostatus", lib, ppt, (dir / "deck.kg").string()}, true);
  const double peer = Best({"soffice", profile, "--headless", "--convert-to", "odp", "--outdir",
                            (dir / "odp").string(), ppt},
                           true);
  const double catppt = Best({"catppt", ppt}, true);
  std::printf("slides %d  deck %ju bytes  graphics document %ju bytes\n", slides, uintmax_t(fs::file_size(ppt)),
              uintmax_t(fs::file_size(dir / "deck.kg")));
  std::printf("  kvhost filter libkvppt  %.3f s\n  soffice to odp          %.3f s\n  catppt                  %.3f s\n",
              filter, peer, catppt);
  std::printf("  ratio (soffice / filter) %.1f\n  ratio (filter / catppt)  %.1f\n", peer / filter, filter / catppt);
  if (!keep) fs::remove_all(dir);
  return peer / filter >= 3 ? 0 : 1;
}
