// Processor time and peak memory of the three Office filters (kvhost filter with
// libkvxls, libkvmsw, libkvppt) and of sheetimp -x, each beside a peer run on the
// same file in the same run: xls2csv (the processor-time target: at most 1x) for
// workbooks that ssconvert makes of 120,000 and 240,000 generated cells (values, a
// formula every tenth cell), antiword for Word documents soffice makes of 20,000
// and 40,000 paragraphs, catppt for presentations soffice makes of 200 and 400
// slides. Prints each program's best processor time of three runs and peak
// memory, the processor-time ratios, and peak memory over the document's size at
// both sizes (the target: at most 3, and about the same at both sizes). Each
// program's peak on an empty file is printed beside it: what a program takes
// before it reads a byte (for kvhost, the toolkit libraries the host links and the
// filter loaded) is no part of what the document costs, so the growth over that
// start is given over the document's size as well.
//
//   officepeers_bench [work directory]   (a directory named here is kept)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

void workbooks(const fs::path& dir) {
  std::printf("Excel workbooks (ssconvert, BIFF8):\n");
  for (const int rows : {12000, 24000}) {
    const fs::path csv = dir / ("book" + std::to_string(rows) + ".csv"), xls = csv.string() + ".xls";
    WriteBenchCsv(csv.string(), rows);
    RunSeconds({"ssconvert", "-T", "Gnumeric_Excel:excel_biff8", csv.string(), xls.string()}, true);
    std::printf(" %d cells, %ju bytes:\n", rows * 10, fs::file_size(xls));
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

int main(int argc, char** argv) {
  const bool keep = argc > 1;
  const fs::path dir = keep ? fs::path(argv[1]) : fs::temp_directory_path() / ("officepeers" + std::to_string(getpid()));
  fs::create_directories(dir);
  workbooks(dir);
  documents(dir);
  presentations(dir);
  if (!keep) fs::remove_all(dir);
  return 0;
}
