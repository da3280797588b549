// Processor time and peak memory of the three Office filters (kvhost filter with
// libkvxls, libkvmsw, libkvppt) and of sheetimp -x, each beside a peer run on the
// same file in the same run: xls2csv (the processor-time target: at most 1x) for
// workbooks that ssconvert makes of 120,000 and 240,000 generated cells (values, a
// formula every tenth cell) and for a workbook soffice makes of 130,000 cells with
// 26,000 formulas (sums, arithmetic, IF with text results, date + 30) and 6,500
// dates; antiword (at most 1x) for Word documents soffice makes of 20,000 and
// 40,000 paragraphs and of a report of headings, tables, pictures and footnotes at
// two sizes; catppt for presentations soffice makes of 200 and 400 slides. Prints each program's best processor time of three runs and peak
// memory, the processor-time ratios, and peak memory over the document's size at
// both sizes (the target: at most 3, and about the same at both sizes). Each
// program's peak on an empty file is printed beside it: what a program takes
// before it reads a byte (for kvhost, the toolkit libraries the host links and the
// filter loaded) is no part of what the document costs, so the growth over that
// start is given over the document's size as well.
//
//   officepeers_bench [work directory [workbooks|documents|reports|presentations]]
//   (a directory named here is kept; a part named runs alone)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "benchargs.h"
#include "benchcsv.h"
#include "processtime.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KV_BIN_DIR;

// The best processor time of three runs and the largest peak; a failing run ends
// the bench.
Timing measured(const std::vector<std::string>& argv) {
  Timing best;
  for (int i = 0; i < 3; ++i) {
    const Timing t = runOnce(argv, "", "/dev/null", true);
    if (t.status != 0) {
      std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), t.status);
      std::exit(1);
    }
    best.cpuSeconds = std::min(best.cpuSeconds, t.cpuSeconds);
    best.peakKb = std::max(best.peakKb, t.peakKb);
  }
  return best;
}

std::vector<std::string> filter(const char* library, const fs::path& in, const fs::path& out) {
  return {kBin + "/kvhost", "filter", "-nostatus", library, in.string(), out.string()};
}

// The peak of a program given an empty file in place of the document (it may
// refuse the file: only its memory is wanted).
long startKb(std::vector<std::string> argv, const fs::path& doc) {
  const fs::path empty = doc.parent_path() / ("empty" + doc.extension().string());
  std::ofstream{empty};
  for (auto& a : argv)
    if (a == doc.string()) a = empty.string();
  long peak = 0;
  for (int i = 0; i < 3; ++i) peak = std::max(peak, runOnce(argv, "", "/dev/null", true).peakKb);
  fs::remove(empty);
  return peak;
}

void line(const char* name, const Timing& t, long startPeakKb, uintmax_t bytes) {
  std::printf("  %-22s %7.3f s cpu %8.1f MB peak  %5.2f x the document;  %5.1f MB at start, growth %5.2f x\n",
              name, t.cpuSeconds, t.peakKb / 1024.0, t.peakKb * 1024.0 / double(bytes), startPeakKb / 1024.0,
              double(std::max(0L, t.peakKb - startPeakKb)) * 1024.0 / double(bytes));
}

// A program measured on a document, with its start beside it.
void measuredLine(const char* name, const std::vector<std::string>& argv, const fs::path& doc, Timing* t = nullptr) {
  const Timing run = measured(argv);
  line(name, run, startKb(argv, doc), fs::file_size(doc));
  if (t) *t = run;
}

// soffice's conversion of a flat document into the format named, in dir.
fs::path office(const fs::path& flat, const char* format, const fs::path& dir) {
  RunSeconds({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless", "--convert-to",
              format, "--outdir", dir.string(), flat.string()},
             true);
  return dir / (flat.stem().string() + "." + (std::string(format).substr(0, std::string(format).find(':'))));
}

// A filter and its peer on one document: their times, peaks and peaks over its size.
void beside(const fs::path& doc, const std::string& what, const char* library, const char* name, const fs::path& out,
            const char* peerProgram) {
  std::printf(" %s, %ju bytes:\n", what.c_str(), fs::file_size(doc));
  measuredLine(("kvhost filter " + std::string(name)).c_str(), filter(library, doc, out), doc);
  measuredLine(peerProgram, {peerProgram, doc.string()}, doc);
}

// The flat spreadsheet of a workbook as users keep them: per row a date (every
// other row) or a number, texts and numbers, a sum or a product, and an IF with a
// text result or a date 30 days on. The formulas carry their values.
void richWorkbook(const fs::path& fods, int rows) {
  std::ofstream out(fods);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
         "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.3\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:automatic-styles>"
         "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
         "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
         "</number:date-style><style:style style:name=\"D\" style:family=\"table-cell\" "
         "style:data-style-name=\"N1\"/></office:automatic-styles><office:body><office:spreadsheet>"
         "<table:table table:name=\"Orders\">\n";
  const char* items[] = {"pens", "paper", "ink", "folders", "staples", "tape", "labels"};
  auto text = [&out](const std::string& t) {
    out << "<table:table-cell office:value-type=\"string\"><text:p>" << t << "</text:p></table:table-cell>";
  };
  auto number = [&out](double v, const char* formula = nullptr) {
    out << "<table:table-cell";
    if (formula) out << " table:formula=\"of:=" << formula << "\"";
    out << " office:value-type=\"float\" office:value=\"" << v << "\"><text:p>" << v << "</text:p></table:table-cell>";
  };
  auto date = [&out](int serial, const char* formula = nullptr) {
    // Days since 30 December 1899, as the civil date.
    int z = serial - 25569 + 719468;  // to days since 1 March 0000
    const int era = z / 146097, doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
    out << "<table:table-cell table:style-name=\"D\"";
    if (formula) out << " table:formula=\"of:=" << formula << "\"";
    out << " office:value-type=\"date\" office:date-value=\"" << iso << "\"><text:p>" << iso
        << "</text:p></table:table-cell>";
  };
  for (int r = 1; r <= rows; ++r) {
    const std::string R = std::to_string(r);
    const bool dated = r % 2 == 1;
    const int serial = 45000 + r % 900;
    const double c = r % 97 + 0.5, d = r % 13 + 1, e = (r * 7) % 31;
    out << "<table:table-row>";
    if (dated) date(serial);
    else number(r);
    text(items[r % 7]);
    number(c);
    number(d);
    number(e);
    text("order " + R);
    number(r % 5);
    if (r % 2) number(c + d + e, ("SUM([.C" + R + ":.E" + R + "])").c_str());
    else number(c * d - e, ("[.C" + R + "]*[.D" + R + "]-[.E" + R + "]").c_str());
    if (dated) date(serial + 30, ("[.A" + R + "]+30").c_str());
    else {
      out << "<table:table-cell table:formula=\"of:=IF([.C" << R << "]&gt;[.E" << R
          << "];&quot;more&quot;;&quot;less&quot;)\" office:value-type=\"string\" office:string-value=\""
          << (c > e ? "more" : "less") << "\"><text:p>" << (c > e ? "more" : "less") << "</text:p></table:table-cell>";
    }
    text("note " + std::to_string(r % 11));
    out << "</table:table-row>\n";
  }
  out << "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// A workbook's filter, sheetimp -x and xls2csv, with the ratios.
void workbookBeside(const fs::path& dir, const fs::path& xls, const std::string& what) {
  std::printf(" %s, %ju bytes:\n", what.c_str(), fs::file_size(xls));
  Timing ours, imp, peer;
  measuredLine("kvhost filter libkvxls", filter(KVXLS_LIBRARY, xls, dir / "book.ks"), xls, &ours);
  measuredLine("sheetimp -x",
               {kBin + "/sheetimp", "-z", "-X" + kBin + "/sheets.strfl", "-a", (dir / "imp.ks").string(), "-x",
                xls.string()},
               xls, &imp);
  measuredLine("xls2csv", {"xls2csv", xls.string()}, xls, &peer);
  std::printf("  processor time / xls2csv's: filter %.2f, sheetimp -x %.2f (at most 1)\n",
              ours.cpuSeconds / peer.cpuSeconds, imp.cpuSeconds / peer.cpuSeconds);
}

void workbooks(const fs::path& dir) {
  std::printf("Excel workbooks (ssconvert, BIFF8):\n");
  for (const int rows : {12000, 24000}) {
    const fs::path csv = dir / ("book" + std::to_string(rows) + ".csv"), xls = csv.string() + ".xls";
    WriteBenchCsv(csv.string(), rows);
    RunSeconds({"ssconvert", "-T", "Gnumeric_Excel:excel_biff8", csv.string(), xls.string()}, true);
    workbookBeside(dir, xls, std::to_string(rows * 10) + " cells");
  }
  std::printf("Excel workbook of formulas and dates (soffice):\n");
  const fs::path fods = dir / "orders.fods";
  richWorkbook(fods, 13000);
  workbookBeside(dir, office(fods, "xls", dir), "130,000 cells, 26,000 formulas, 6,500 dates");
}

void documents(const fs::path& dir) {
  std::printf("Word documents (soffice):\n");
  const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog", "while", "seven",
                         "wizards", "box", "and", "jolly", "quartz", "judges", "vex"};
  for (const int paragraphs : {20000, 40000}) {
    const fs::path flat = dir / ("doc" + std::to_string(paragraphs) + ".fodt");
    {
      std::ofstream out(flat);
      out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
             "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>";
      for (int p = 0; p < paragraphs; ++p) {
        out << "<text:p>" << p;
        for (int i = 0; i < 40; ++i) out << ' ' << words[(p + i) % 18];
        out << "</text:p>";
      }
      out << "</office:text></office:body></office:document>\n";
    }
    beside(office(flat, "doc", dir), std::to_string(paragraphs) + " paragraphs", KVMSW_LIBRARY, "libkvmsw",
           dir / "doc.kw", "antiword");
  }
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= uint8_t(bytes[i + 2]);
    out += digits[n >> 18];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A PNG of a shaded, grainy picture (netpbm's pnmtopng), different for every seed.
std::string picture(const fs::path& dir, int seed) {
  const fs::path ppm = dir / "picture.ppm", png = dir / "picture.png";
  {
    std::ofstream out(ppm, std::ios::binary);
    const int w = 180, h = 120;
    out << "P6\n" << w << ' ' << h << "\n255\n";
    uint32_t grain = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        grain = grain * 1103515245u + 12345u;
        const int g = int(grain >> 27);
        out << char((x + seed * 17 + g) & 255) << char((y * 2 + g) & 255) << char(((x + y) / 2 + seed * 5) & 255);
      }
  }
  runOnce({"pnmtopng", ppm.string()}, "", png.c_str(), true);
  std::ifstream in(png, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The flat text of a report of units: a heading, eight paragraphs of a hundred
// words, a table of four rows of five cells, a footnote in three units of seven
// and, with pictures, a picture in three of ten. Returns the pictures and the notes.
std::pair<int, int> richReport(const fs::path& fodt, int units, const fs::path& dir, bool withPictures) {
  static const char* const words[] = {"survey", "site", "counted", "meadow", "river", "north", "south", "plants",
                                      "birds", "season", "report", "team", "weather", "early", "late", "water",
                                      "field", "trees", "species", "recorded", "between", "during", "most", "few"};
  std::ofstream out(fodt);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:automatic-styles>"
         "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
         "</style:style></office:automatic-styles><office:body><office:text>\n";
  int note = 0, pictures = 0;
  for (int u = 0; u < units; ++u) {
    if (u % 6 == 0) out << "<text:h text:outline-level=\"1\">Part " << u / 6 + 1 << "</text:h>\n";
    out << "<text:h text:outline-level=\"2\">Section " << u + 1 << " of the survey</text:h>\n";
    for (int p = 0; p < 8; ++p) {
      out << "<text:p>";
      for (int i = 0; i < 100; ++i) {
        const char* w = words[(u * 31 + p * 7 + i) % 24];
        if (i == 10) out << "<text:span text:style-name=\"B\">" << w << "</text:span> ";
        else out << w << (i == 99 ? "." : " ");
      }
      if (p == 2 && u % 7 % 2 == 0 && u % 7 < 6 && ++note)
        out << "<text:note text:id=\"n" << note << "\" text:note-class=\"footnote\"><text:note-citation>" << note
            << "</text:note-citation><text:note-body><text:p>Counted by two people at site " << u + 1
            << " in the early season.</text:p></text:note-body></text:note>";
      out << "</text:p>\n";
    }
    out << "<table:table table:name=\"T" << u << "\"><table:table-column table:number-columns-repeated=\"5\"/>";
    for (int r = 0; r < 4; ++r) {
      out << "<table:table-row>";
      for (int c = 0; c < 5; ++c)
        out << "<table:table-cell><text:p>" << (r == 0 ? words[(c + u) % 24] : std::to_string(u * 20 + r * 5 + c))
            << "</text:p></table:table-cell>";
      out << "</table:table-row>";
    }
    out << "</table:table>\n";
    if (withPictures && u % 10 % 3 == 0 && u % 10 < 9 && ++pictures)
      out << "<text:p>The site map: <draw:frame draw:name=\"map" << u
          << "\" text:anchor-type=\"as-char\" svg:width=\"2.4in\" svg:height=\"1.6in\"><draw:image><office:binary-data>"
          << base64(picture(dir, u)) << "</office:binary-data></draw:image></draw:frame></text:p>\n";
  }
  out << "</office:text></office:body></office:document>\n";
  return {pictures, note};
}

// antiword marks a picture where the filter converts it: the same report without
// its pictures gives the pictures' conversion apart, and the ratio of the rest.
void reports(const fs::path& dir) {
  std::printf("Word reports of headings, tables, pictures and footnotes (soffice):\n");
  for (const int units : {174, 522}) {
    Timing ours[2], peer[2];
    for (const bool withPictures : {true, false}) {
      const fs::path flat = dir / ("report" + std::to_string(units) + (withPictures ? "" : "-text") + ".fodt");
      const auto [pictures, notes] = richReport(flat, units, dir, withPictures);
      const fs::path doc = office(flat, "doc", dir);
      std::printf(" %d tables, %d pictures, %d notes, %ju bytes:\n", units, pictures, notes, fs::file_size(doc));
      measuredLine("kvhost filter libkvmsw", filter(KVMSW_LIBRARY, doc, dir / "report.kw"), doc, &ours[withPictures]);
      measuredLine("antiword", {"antiword", doc.string()}, doc, &peer[withPictures]);
      std::printf(withPictures ? "  processor time / antiword's: filter %.2f, the pictures' conversion included\n"
                               : "  processor time / antiword's: filter %.2f (at most 1)\n",
                  ours[withPictures].cpuSeconds / peer[withPictures].cpuSeconds);
    }
    std::printf("  the pictures' conversion %.3f s; the rest / antiword's: %.2f (at most 1)\n",
                ours[1].cpuSeconds - ours[0].cpuSeconds, ours[0].cpuSeconds / peer[1].cpuSeconds);
  }
}

void presentations(const fs::path& dir) {
  std::printf("PowerPoint presentations (soffice):\n");
  for (const int slides : {200, 400}) {
    const fs::path flat = dir / ("deck" + std::to_string(slides) + ".fodp");
    {
      std::ofstream out(flat);
      out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
             "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
             "<office:presentation>";
      for (int s = 0; s < slides; ++s) {
        out << "<draw:page draw:name=\"p" << s << "\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
               "svg:height=\"12cm\"><draw:text-box>";
        for (int p = 0; p < 8; ++p)
          out << "<text:p>Slide " << s << " line " << p << " with a few words of text on it</text:p>";
        out << "</draw:text-box></draw:frame></draw:page>";
      }
      out << "</office:presentation></office:body></office:document>\n";
    }
    beside(office(flat, "ppt", dir), std::to_string(slides) + " slides", KVPPT_LIBRARY, "libkvppt", dir / "deck.kg",
           "catppt");
  }
}

}  // namespace

const char kUsage[] =
    "usage: officepeers_bench [work directory [workbooks|documents|reports|presentations]]\n"
    "  Processor time and peak memory of the three Office filters (kvhost filter with\n"
    "  libkvxls, libkvmsw, libkvppt) and of sheetimp -x, each beside a peer run on the\n"
    "  same file in the same run: xls2csv (the processor-time target: at most 1x) for\n"
    "  workbooks that ssconvert makes of 120,000 and 240,000 generated cells (values, a\n"
    "  formula every tenth cell) and for a workbook soffice makes of 130,000 cells with\n"
    "  26,000 formulas (sums, arithmetic, IF with text results, date + 30) and 6,500\n"
    "  dates; antiword (at most 1x) for Word documents soffice makes of 20,000 and\n"
    "  40,000 paragraphs and of a report of headings, tables, pictures and footnotes at\n"
    "  two sizes; catppt for presentations soffice makes of 200 and 400 slides.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const bool keep = argc > 1;
  const fs::path dir = keep ? fs::path(argv[1]) : fs::temp_directory_path() / ("officepeers" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string only = argc > 2 ? argv[2] : "";
  if (only.empty() || only == "workbooks") workbooks(dir);
  if (only.empty() || only == "documents") documents(dir);
  if (only.empty() || only == "reports") reports(dir);
  if (only.empty() || only == "presentations") presentations(dir);
  if (!keep) fs::remove_all(dir);
  return 0;
}
