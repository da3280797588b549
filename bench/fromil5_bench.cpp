// Speed of fromil5 on a large generated Interleaf 8.0 document and of fromil on
// its twin in the syntax of version 7.0, each beside cat of the same file in the
// same run: whole processes, the best of three wall times, the ratios to cat (the
// aim is at most 20) and the peak resident memory. Each page of the documents
// holds components of several classes with font changes, special characters and
// tabs, a table and a diagram frame.
//
//   fromil5_bench [MB] [program directory]   (default 50 MB, the build's bin/)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "benchargs.h"
#include "processtime.h"

namespace {

// The older twin has no end of the declarations and draws in graphics version 6.
void generate(const std::string& path, size_t bytes, bool older) {
  std::string doc =
      std::string(older ? "<!OPS, Version = 7.0>\n\n" : "<!OPS, Version = 8.0>\n\n") +
      "<!Fonts, F0 = Times 10, F3 = Helvetica 12 Bold, F5 = Courier 10, F7 = Symbols 10>\n\n"
      "<!Page, Height = 11 Inches, Width = 8.5 Inches, Left Margin = 1 Inches, Right Margin = 1 Inches>\n\n"
      "<!Class, \"head\", Font = F3, Top Margin = 0.2 inches, Alignment = Center>\n"
      "<!Class, \"body\", Left Tab = 0/0.5*8 inches, Right Tab = 6 inches, Line Spacing = 1.2 lines>\n"
      "<!Class, \"list\", Left Margin = 0.5 inches, First Indent = -0.25 inches>\n" +
      std::string(older ? "\n" : "<!End Declarations>\n\n");
  static const char* const kWords[] = {"the", "conversion", "of", "documents", "between", "formats", "keeps",
                                       "text", "fonts", "and", "paragraphs", "whole,", "with", "tabs", "1999"};
  constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  doc.reserve(bytes + 4096);
  for (long page = 0; doc.size() < bytes; ++page) {
    doc += "<\"head\">Section " + std::to_string(page) + "\n\n";
    for (int p = 0; p < 12; ++p) {
      doc += p % 4 == 3 ? "<\"list\">" : "<\"body\">";
      int words = 30 + int(next() % 60);
      for (int w = 0; w < words; ++w) {
        unsigned r = next() % 100;
        if (r < 3) doc += "<F5@U>";
        if (r == 5) doc += "<#e9>";
        if (r == 6) doc += "\t";
        if (r == 7) doc += "<Tab.>";
        doc += kWords[next() % kWordCount];
        if (r < 3) doc += "<F0>";
        doc += w % 12 == 11 ? "\n" : " ";
      }
      doc += "\n\n";
    }
    doc += "<Table, Columns = 3>\n";
    for (int row = 0; row < 4; ++row) {
      doc += "<Row>\n";
      for (int c = 0; c < 3; ++c) doc += "<Cell>r" + std::to_string(row) + "c" + std::to_string(c) + "\n";
    }
    doc += "<End Table>\n\n";
    doc += "<Frame, Name = \"fig\", Placement = At Anchor, Width = 3 inches, Height = 2 inches,\n";
    doc += older ? "\tDiagram = V6,\n(g9,1,0\n (p8,1,0,7,0,1,(g9,1,0 (v6,1,0,0.2,0.2,2.8,0.2,7,0,1,1)\n"
                   " (v6,2,0,0.2,0.2,0.2,1.8,7,0,1,1)))\n (t14,3,0,1,1,0,0,0,0,0,,Caption text))>\n\n"
                 : "\tDiagram = V11,\n(g9,1,0\n (p8,1,0,0,7,0,1,(g9,1,0 (v7,1,0,0,0.2,0.2,2.8,0.2,7,0,1,1)\n"
                   " (v7,2,0,0,0.2,0.2,0.2,1.8,7,0,1,1)))\n (t14,3,0,0,1,1,0,0,0,0,0,,Caption text))>\n\n";
  }
  std::ofstream(path, std::ios::binary) << doc;
}

void line(const char* name, const Timing& t, double mb) {
  std::printf("  %-9s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, t.seconds, mb / t.seconds, t.peakKb / 1024.0,
              t.status ? "  (failed)" : "");
}

}  // namespace

const char kUsage[] =
    "usage: fromil5_bench [MB] [program directory]\n"
    "  Speed of fromil5 on a large generated Interleaf 8.0 document and of fromil on\n"
    "  its twin in the syntax of version 7.0, each beside cat of the same file in the\n"
    "  same run: whole processes, the best of three wall times, the ratios to cat (the\n"
    "  aim is at most 20) and the peak resident memory.\n";

int main(int argc, char** argv) {
  const auto [given, bin] = BenchCountArguments(argc, argv, kUsage, 50, KV_BIN_DIR);
  size_t mb = size_t(given);
  char tmpl[] = "/tmp/fromil5benchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  int status = 0;
  for (bool older : {false, true}) {
    const char* reader = older ? "fromil" : "fromil5";
    generate(dir + "/in.doc", mb * 1000000, older);
    double size = double(std::filesystem::file_size(dir + "/in.doc")) / 1e6;
    std::printf("Interleaf %s document: %.1f MB\n", older ? "7.0" : "8.0", size);
    Timing cat = run({"/bin/cat", "in.doc"}, dir, "/dev/null", kCatRuns);
    Timing ours = runWriting({bin + "/" + reader, "in.doc", "out.vif", "0"}, dir, "out.vif");
    line("cat", cat, size);
    line(reader, ours, size);
    std::printf("  ratio %s / cat: %.1f\n", reader, ours.seconds / cat.seconds);
    status |= ours.status;
  }
  std::filesystem::remove_all(dir);
  return status;
}
