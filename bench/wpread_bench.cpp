// Reading a generated Dedir document of 100,000 paragraphs: from memory inside this
// process (the reader's throughput and the resident memory it takes), and as a
// whole program, docresave reading the saved document from a file and writing it
// again, timed side by side with cat copying the same file in the same run; and
// plaindoc importing 50 MB of plain text, beside cat of the same text.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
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
#include "wpapp.h"
#include "wpread.h"

extern char** environ;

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
Run runProgram(std::vector<std::string> args, const std::string& out) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return {0, 0, -1};
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return {seconds, double(usage.ru_maxrss) / 1024.0, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// Runs the program on the input and cat of the same input in turn, every iteration;
// the ratio is the program's time over cat's, pair by pair. The counters name the
// input's size and the program's speed.
void againstCat(benchmark::State& state, std::vector<std::string> args, const std::string& in,
                const std::string& dir, const char* inputName, const char* speedName) {
  const double size = double(std::filesystem::file_size(in));
  std::vector<double> cat, program, ratio;
  double peak = 0;
  for (auto _ : state) {
    Run c = runProgram({"/bin/cat", in}, dir + "/cat.out");
    Run r = runProgram(args, "/dev/null");
    if (c.status || r.status) state.SkipWithError("cat or the program failed");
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
  state.counters["cat_MBps"] = size / 1e6 / median(cat);
  state.counters[speedName] = size / 1e6 / median(program);
  state.counters["x_cat"] = median(ratio);
  state.counters["peakRssMB"] = peak;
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

// plaindoc importing 50 MB of text in lines mode, whole process.
void PlaindocImportAgainstCat(benchmark::State& state) {
  const std::string dir = benchDir("plaindoc_bench");
  const std::string plaindoc = std::string(KV_BIN_DIR) + "/plaindoc", in = dir + "/in.txt", out = dir + "/out.kw";
  std::string text;
  const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "caf\xe9", "zeta", "eta"};
  for (int line = 0; text.size() < 50u * 1000 * 1000; ++line) {
    for (int w = 0; w < 10; ++w) (text += words[(line * 7 + w) % 8]) += ' ';
    text += line % 9 == 8 ? "\n\n" : "\n";
  }
  std::ofstream(in, std::ios::binary) << text;
  againstCat(state, {plaindoc, in, out}, in, dir, "textMB", "plaindoc_MBps");
  std::filesystem::remove_all(dir);
}
BENCHMARK(PlaindocImportAgainstCat)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
