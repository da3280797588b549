// Speed of the two filters on drawings, pictures and charts: a workbook of 50
// charts, 200 shapes and 20 pictures, and a 100-slide presentation with a
// picture, a rectangle and an ellipse on every slide, both written by LibreOffice
// from flat files made here. Each is converted by the filter as the host runs it
// (kvhost filter) beside its peer on the same file in the same run: ssconvert
// f.xls f.gnumeric for the workbook, soffice --convert-to odp for the
// presentation. Prints the best of three wall times and the ratios; the workbook
// is to take no longer than ssconvert (ratio at most 1.0) and the presentation to
// be at least 3 times as fast as soffice.
//
//   offdraw_bench [work directory]   (a work directory named here is kept)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace fs = std::filesystem;

namespace {

// Builds two flat OpenDocument files around one generated picture, has soffice turn them into xls
// and ppt, then times a filter and its peer on each result. main runs everything in order: the
// picture's base64 text goes into both writers, the writers' files into soffice, and soffice's
// output into the timed runs. All files pass through one work directory, which also holds the
// soffice profile shared by the conversions and the timed soffice runs. The exit status tells
// whether both speed targets were met, so a script can act on it.
const char* kNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" office:version=\"1.2\" ";

// The caller supplies position and size as ready-made svg attributes in at, which go straight into
// the frame's tag. The image bytes are embedded as base64, so the flat file needs no picture file
// beside it.
std::string picture(const std::string& at, const std::string& b64) {
  return "<draw:frame " + at + "><draw:image><office:binary-data>" + b64 + "</office:binary-data></draw:image></draw:frame>";
}

// Writes one sheet whose shapes come first and whose cells follow; the charts refer to those cells
// by address, A1 to C4.
void writeWorkbook(const fs::path& file, const std::string& b64) {
  std::ofstream f(file);
  // kNamespaces ends in a space, so the mimetype attribute can follow it directly.
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document " << kNamespaces
    << "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
       "<table:table table:name=\"Sheet1\"><table:shapes>";
  // Each thing a cell block of its own, left to right, row by row.
  int n = 0;
  // Returns the position and size attributes for the next thing and advances n, which charts,
  // shapes and pictures share, so call it exactly once per thing. Steps of 1.1 by 0.9 inches leave
  // a gap around the largest thing, 1 by 0.8. The call that finds n at 57 gets column 7, row 5: x
  // 11.7in, y 4.5in.
  auto place = [&n](const char* w, const char* h) {
    const int column = n % 10, row = n / 10;
    ++n;
    return "svg:x=\"" + std::to_string(4 + column * 1.1) + "in\" svg:y=\"" + std::to_string(row * 0.9) +
           "in\" svg:width=\"" + w + "\" svg:height=\"" + h + "\"";
  };
  for (int i = 0; i < 50; ++i)
    f << "<draw:frame " << place("1in", "0.8in")
      << "><draw:object><office:document office:mimetype=\"application/vnd.oasis.opendocument.chart\" "
         "office:version=\"1.2\"><office:body><office:chart><chart:chart svg:width=\"1in\" svg:height=\"0.8in\" "
         "chart:class=\"chart:bar\"><chart:plot-area table:cell-range-address=\"Sheet1.A1:Sheet1.C4\" "
         "chart:data-source-has-labels=\"both\"><chart:axis chart:dimension=\"x\" chart:name=\"primary-x\">"
         "<chart:categories table:cell-range-address=\"Sheet1.A2:Sheet1.A4\"/></chart:axis>"
         "<chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"/>"
         "<chart:series chart:values-cell-range-address=\"Sheet1.B2:Sheet1.B4\" chart:label-cell-address=\"Sheet1.B1\"/>"
         "<chart:series chart:values-cell-range-address=\"Sheet1.C2:Sheet1.C4\" chart:label-cell-address=\"Sheet1.C1\"/>"
         "</chart:plot-area></chart:chart></office:chart></office:body></office:document></draw:object></draw:frame>";
  // Even i gives a rectangle and odd i an ellipse, so 100 of each.
  for (int i = 0; i < 200; ++i) f << (i % 2 ? "<draw:ellipse " : "<draw:rect ") << place("0.8in", "0.5in") << "/>";
  for (int i = 0; i < 20; ++i) f << picture(place("0.8in", "0.6in"), b64);
  // The header row leaves A1 empty and puts the series names in B1 and C1, where the charts' label
  // addresses point.
  f << "</table:shapes><table:table-column table:number-columns-repeated=\"3\"/>"
       "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>North</text:p>"
       "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>South</text:p></table:table-cell>"
       "</table:table-row>";
  // Rows 2 to 4 hold the category in A and the values in B and C: r = 2 gives Q2, 20 and 5. A
  // change in the number of rows needs the charts' ranges changed too.
  for (int r = 1; r <= 3; ++r)
    f << "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Q" << r
      << "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"" << 10 * r
      << "\"/><table:table-cell office:value-type=\"float\" office:value=\"" << r + 3 << "\"/></table:table-row>";
  f << "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// Every slide carries its own copy of the base64 text, so the flat file grows with slides times
// the picture's size. The three things lie apart from each other and inside the 10 by 7.5 inch
// page.
void writeDeck(const fs::path& file, const std::string& b64, int slides) {
  std::ofstream f(file);
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document " << kNamespaces
    << "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:styles/>"
       "<office:automatic-styles><style:page-layout style:name=\"PM1\"><style:page-layout-properties "
       "fo:page-width=\"10in\" fo:page-height=\"7.5in\"/></style:page-layout></office:automatic-styles>"
       "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\"/>"
       "</office:master-styles><office:body><office:presentation>";
  for (int i = 1; i <= slides; ++i)
    f << "<draw:page draw:name=\"s" << i << "\" draw:master-page-name=\"Default\">"
      << "<draw:rect svg:x=\"1in\" svg:y=\"1in\" svg:width=\"2in\" svg:height=\"1in\"/>"
      << "<draw:ellipse svg:x=\"4in\" svg:y=\"1in\" svg:width=\"2in\" svg:height=\"1.5in\"/>"
      << picture("svg:x=\"1in\" svg:y=\"4in\" svg:width=\"2in\" svg:height=\"1.5in\"", b64) << "</draw:page>";
  f << "</office:presentation></office:body></office:document>\n";
}

}  // namespace

const char kUsage[] =
    "usage: offdraw_bench [work directory]\n"
    "  Speed of the two filters on drawings, pictures and charts: a workbook of 50\n"
    "  charts, 200 shapes and 20 pictures, and a 100-slide presentation with a picture,\n"
    "  a rectangle and an ellipse on every slide, both written by LibreOffice from flat\n"
    "  files made here.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const bool keep = argc > 1;
  // The process id in the name keeps runs going on at the same time out of each other's
  // directories.
  const fs::path dir = keep ? fs::path(argv[1]) : fs::temp_directory_path() / ("offdrawbench" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "picture.png").string(), b64 = (dir / "picture.b64").string();
  // The && makes the status nonzero when either pnmtopng or base64 fails. The option -w0 writes
  // the text without line breaks, which the single getline below relies on.
  if (std::system(("ppmmake rgb:20/80/c0 160 120 | pnmtopng > " + png + " 2>/dev/null && base64 -w0 " + png + " > " +
                   b64).c_str()) != 0) {
    std::fprintf(stderr, "offdraw_bench: ppmmake, pnmtopng and base64 make the picture\n");
    return 2;
  }
  std::string encoded;
  {
    std::ifstream in(b64);
    std::getline(in, encoded);
  }
  writeWorkbook(dir / "book.fods", encoded);
  writeDeck(dir / "deck.fodp", encoded, 100);
  // A profile of its own keeps these runs apart from the user's settings and from a soffice
  // already open on the usual profile.
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  // The input filter is named outright, and the output takes the input's stem, hence book.xls
  // below.
  RunSeconds({"soffice", profile, "--headless", "--infilter=OpenDocument Spreadsheet Flat XML", "--convert-to",
              "xls:MS Excel 97", "--outdir", dir.string(), (dir / "book.fods").string()},
             true);
  RunSeconds({"soffice", profile, "--headless", "--convert-to", "ppt", "--outdir", dir.string(),
              (dir / "deck.fodp").string()},
             true);
  const std::string xls = (dir / "book.xls").string(), ppt = (dir / "deck.ppt").string();
  // The results of the two conversions are not looked at above; the presence of both files decides
  // whether there is anything to time.
  if (!fs::exists(xls) || !fs::exists(ppt)) {
    std::fprintf(stderr, "offdraw_bench: soffice made no workbook or deck\n");
    return 2;
  }
  const std::string host = std::string(KV_BIN_DIR) + "/kvhost";
  const double book = Best({host, "filter", "-nostatus", KVXLS_LIBRARY, xls, (dir / "book.ks").string()}, true);
  const double ssconvert = Best({"ssconvert", xls, (dir / "book.gnumeric").string()}, true);
  const double deck = Best({host, "filter", "-nostatus", KVPPT_LIBRARY, ppt, (dir / "deck.kg").string()}, true);
  // The peer reads the same ppt as the filter, and its odp goes to a subdirectory.
  const double soffice =
      Best({"soffice", profile, "--headless", "--convert-to", "odp", "--outdir", (dir / "odp").string(), ppt}, true);
  std::printf("workbook: 50 charts, 200 shapes, 20 pictures, %ju bytes\n", uintmax_t(fs::file_size(xls)));
  // The two ratios run in opposite directions: here the filter's time is on top and lower is
  // better, while for the presentation it is underneath and higher is better.
  std::printf("  kvhost filter libkvxls  %.3f s\n  ssconvert to gnumeric   %.3f s\n  ratio (filter / ssconvert) %.2f\n",
              book, ssconvert, book / ssconvert);
  std::printf("presentation: 100 slides with a picture and two shapes each, %ju bytes\n", uintmax_t(fs::file_size(ppt)));
  std::printf("  kvhost filter libkvppt  %.3f s\n  soffice to odp          %.3f s\n  ratio (soffice / filter) %.1f\n",
              deck, soffice, soffice / deck);
  // Removal waits until here because the lines above still read the file sizes.
  if (!keep) fs::remove_all(dir);
  // Status 0 means both targets met, 1 a target missed, and 2 above a failed set-up. The test uses
  // unrounded ratios, so a workbook ratio of 1.004 prints as 1.00 and still gives 1.
  return book / ssconvert <= 1.0 && soffice / deck >= 3 ? 0 : 1;
}
