// Reading a generated Dedir document of 100,000 paragraphs: from memory inside this
// process (the reader's throughput and the resident memory it takes), and as a
// whole program, docresave reading the saved document from a file and writing it
// again, timed side by side with cat copying the same file in the same run;
// plaindoc importing up to 50 MB of plain text, beside cat of the same text; docxml
// writing a 10 MB document as XML and xmldoc reading that XML back, each beside
// xmllint checking the XML.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ofruntime.h"
#include "processtime.h"
#include "wpapp.h"
#include "wpread.h"

namespace {

std::string generated(int paragraphs) {
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n<style \"Body\" parent \"Normal\" "
                  "leftIndent:360 >\n<end_styles>\n<start_flow>\n";
  for (int i = 0; i < paragraphs; ++i) {
    s += "<text \"Paragraph " + std::to_string(i) + " of the generated document, with a few words of text.\">\n";
    if (i % 3 == 0) s += "<text \"Bold words\" bold size:14 >\n";
    s += i % 2 ? "<para \"Body\">\n" : "<para \"Normal\" justifyFull >\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:500 rightMargin:500 topMargin:750 bottomMargin:750 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

void ReadGeneratedDocument(benchmark::State& state) {
  static const std::string text = generated(100000);
  long before = 0;
  for (auto _ : state) {
    WPX* wp = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    int status = WpReadDocBuffer(wp, &info, text.c_str());
    if (status) state.SkipWithError(info.errorText.c_str());
    benchmark::DoNotOptimize(wp->numBeads);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    before = usage.ru_maxrss;
    WpCleanDocStruct(wp);
    TaskFree(0, wp);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["documentMB"] = double(text.size()) / 1e6;
  state.counters["peakRssMB"] = double(before) / 1024.0;
}
BENCHMARK(ReadGeneratedDocument)->Unit(benchmark::kMillisecond);

// A document as the writer saves it, with the attribute variety of real text: runs
// of emphasis, colours, faces and sizes, paragraph formats, and long runs that the
// writer folds onto continued lines.
std::string richDocument(int paragraphs) {
  static const char* const words[] = {"The quick brown fox jumps over the lazy dog", "Lorem ipsum dolor sit amet",
                                      "a \"quoted\" word and a back\\slash", "\xe9t\xe9 \xe0 la plage"};
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 >\n<style \"Body\" parent \"Normal\" "
                  "leftIndent:360 >\n<style \"Heading\" parent \"Normal\" bold size:16 nextStyle \"Body\" >\n"
                  "<end_styles>\n<start_flow>\n";
  auto escaped = [](const char* t) {
    std::string out;
    for (; *t; ++t) {
      if (*t == '"' || *t == '\\') out += '\\';
      out += *t;
    }
    return out;
  };
  for (int i = 0; i < paragraphs; ++i) {
    s += "<text \"Paragraph " + std::to_string(i) + ": " + escaped(words[i % 4]) + ", and some more words. \">\n";
    switch (i % 4) {
      case 0: s += "<text \"emphasis\" italic color:\"Red\" >\n"; break;
      case 1: s += "<text \"code\" face:\"Courier\" size:10 >\n"; break;
      case 2: s += "<text \"" + std::string(90, 'x') + "\" bold underline >\n"; break;
      default: break;
    }
    if (i % 10 == 0) s += "<para \"Heading\">\n";
    else if (i % 2) s += "<para \"Body\" firstIndent:-360 postParaSpacing:120 >\n";
    else s += "<para \"Normal\" justifyFull leftIndent:720 rightIndent:360 >\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:500 rightMargin:500 topMargin:750 bottomMargin:750 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

struct Run {
  double seconds;
  double peakMB;
  int status;
};

// Runs a program to its end, standard output into a file; wall time and peak memory.
Run runProgram(const std::vector<std::string>& args, const std::string& out) {
  Timing t = runOnce(args, "", out.c_str(), false);
  return {t.seconds, double(t.peakKb) / 1024.0, t.status};
}

// Runs the program on the input and cat of the same input in turn, every iteration;
// the ratio is the program's time over cat's, pair by pair. The counters name the
// input's size and the program's speed.
void againstPeer(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& peer,
                 const std::string& in, const std::string& dir, const char* inputName, const char* speedName,
                 const char* ratioName) {
  const double size = double(std::filesystem::file_size(in));
  std::vector<double> cat, program, ratio;
  double peak = 0;
  for (auto _ : state) {
    Run c = runProgram(peer, dir + "/peer.out");
    Run r = runProgram(args, "/dev/null");
    if (c.status || r.status) state.SkipWithError("the peer or the program failed");
    cat.push_back(c.seconds);
    program.push_back(r.seconds);
    ratio.push_back(r.seconds / c.seconds);
    peak = std::max(peak, r.peakMB);
    state.SetIterationTime(r.seconds);
  }
  // Medians: one run slowed by the rest of the machine moves none of them.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters[inputName] = size / 1e6;
  state.counters[ratioName == std::string("x_cat") ? "cat_MBps" : "peer_MBps"] = size / 1e6 / median(cat);
  state.counters[speedName] = size / 1e6 / median(program);
  state.counters[ratioName] = median(ratio);
  state.counters["peakRssMB"] = peak;
}

void againstCat(benchmark::State& state, const std::vector<std::string>& args, const std::string& in,
                const std::string& dir, const char* inputName, const char* speedName) {
  againstPeer(state, args, {"/bin/cat", in}, in, dir, inputName, speedName, "x_cat");
}

std::string benchDir(const char* name) {
  std::string dir = std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// docresave reading the saved document and writing it again, whole process.
void ResaveAgainstCat(benchmark::State& state) {
  const std::string dir = benchDir("wpread_bench");
  std::string docresave = std::string(KV_BIN_DIR) + "/docresave";
  std::string source = dir + "/generated.kw", in = dir + "/in.kw", out = dir + "/out.kw";
  std::ofstream(source, std::ios::binary) << richDocument(100000);
  // The timed input is the writer's own form of the document.
  if (runProgram({docresave, source, in}, "/dev/null").status != 0)
    state.SkipWithError("docresave failed on the generated document");
  else againstCat(state, {docresave, in, out}, in, dir, "documentMB", "docresave_MBps");
  std::filesystem::remove_all(dir);
}
BENCHMARK(ResaveAgainstCat)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// plaindoc importing text in lines mode, whole process: 12.5, 25 and 50 MB, so that
// the peak memory shows whether it grows with the input.
void PlaindocImportAgainstCat(benchmark::State& state) {
  const std::string dir = benchDir("plaindoc_bench");
  const std::string plaindoc = std::string(KV_BIN_DIR) + "/plaindoc", in = dir + "/in.txt", out = dir + "/out.kw";
  std::string text;
  const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "caf\xe9", "zeta", "eta"};
  const size_t size = size_t(state.range(0)) * 1000 * 1000 / 10;
  for (int line = 0; text.size() < size; ++line) {
    for (int w = 0; w < 10; ++w) (text += words[(line * 7 + w) % 8]) += ' ';
    text += line % 9 == 8 ? "\n\n" : "\n";
  }
  std::ofstream(in, std::ios::binary) << text;
  // A forked child counts the pages it shares with this process until it runs the
  // program: the text goes first, so that the peak is the program's own.
  std::string().swap(text);
  againstCat(state, {plaindoc, in, out}, in, dir, "textMB", "plaindoc_MBps");
  std::filesystem::remove_all(dir);
}
BENCHMARK(PlaindocImportAgainstCat)->Arg(125)->Arg(250)->Arg(500)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The Dedir XML programs on a document of about 10 MB in the writer's own form and
// on its XML, each beside xmllint checking that XML in the same run.
struct XmlFiles {
  std::string dir, doc, xml;
};
XmlFiles xmlFiles(benchmark::State& state, const char* name) {
  XmlFiles f{benchDir(name), "", ""};
  const std::string bin = KV_BIN_DIR, source = f.dir + "/generated.kw";
  f.doc = f.dir + "/in.kw";
  f.xml = f.dir + "/in.xml";
  std::ofstream(source, std::ios::binary) << richDocument(62000);
  if (runProgram({bin + "/docresave", source, f.doc}, "/dev/null").status != 0 ||
      runProgram({bin + "/docxml", f.doc, f.xml}, "/dev/null").status != 0)
    state.SkipWithError("docresave or docxml failed on the generated document");
  return f;
}

void DocxmlAgainstXmllint(benchmark::State& state) {
  XmlFiles f = xmlFiles(state, "docxml_bench");
  againstPeer(state, {std::string(KV_BIN_DIR) + "/docxml", f.doc, f.dir + "/out.xml"},
              {"/usr/bin/xmllint", "--noout", f.xml}, f.doc, f.dir, "documentMB", "docxml_MBps", "x_xmllint");
  std::filesystem::remove_all(f.dir);
}
BENCHMARK(DocxmlAgainstXmllint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void XmldocAgainstXmllint(benchmark::State& state) {
  XmlFiles f = xmlFiles(state, "xmldoc_bench");
  againstPeer(state, {std::string(KV_BIN_DIR) + "/xmldoc", f.xml, f.dir + "/out.kw"},
              {"/usr/bin/xmllint", "--noout", f.xml}, f.xml, f.dir, "xmlMB", "xmldoc_MBps", "x_xmllint");
  std::filesystem::remove_all(f.dir);
}
BENCHMARK(XmldocAgainstXmllint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
