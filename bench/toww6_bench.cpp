// Speed of the word-processor writers: each writer of the build (toww6, or
// as olderwriters_bench toww2 and the other older formats' writers) on one
// generated stream of about 20 MB (paragraphs with attribute, font and tab
// changes, a table and a footnote every page), beside cat of its output in the
// same run, as whole processes. Prints the best of three wall times of each
// and the ratio.
//
//   toww6_bench [MB] [program directory]   (default 20 MB and the build's bin/);
//   toww6_bench make FILE [MB] writes the stream only.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchargs.h"
#include "besttime.h"

#ifndef KV_BENCH_WRITERS
// A space-separated list of program names, which main splits and looks up in the program
// directory.
#define KV_BENCH_WRITERS "toww6"
#define KV_BENCH_NAME "toww6_bench"
#endif
#ifndef KV_BENCH_NAME
// Reached when the build sets the writer list but no name of its own.
#define KV_BENCH_NAME "olderwriters_bench"
#endif

extern char** environ;

namespace {

// A zero byte, the code, a one-byte length, then the argument, which must therefore stay within
// 255 bytes.
std::string record(int code, const std::string& arg) { return std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
std::string byteRecord(int code, int v) { return record(code, std::string(1, char(v))); }
// Low byte first: wordRecord(0x86, 1800) gives 00 86 02 08 07, since 1800 is 0x0708.
std::string wordRecord(int code, int v) { return record(code, {char(v & 0xFF), char((v >> 8) & 0xFF)}); }
// The closing zero byte counts in the length, so "body" is stored with length 5.
std::string textRecord(int code, const std::string& s) { return record(code, s + '\0'); }

// Four rows of three cells numbered 0 to 11 by r * 3 + c. Each record that opens a table, row or
// cell with 1 needs its partner with 0.
std::string table(int page) {
  std::string s = wordRecord(0x89, 1) + wordRecord(0x8B, 3);
  for (int c = 0; c < 3; c++) s += wordRecord(0x86, 1800);
  s += wordRecord(0x8B, 0);
  for (int r = 0; r < 4; r++) {
    s += wordRecord(0x8A, 1);
    for (int c = 0; c < 3; c++)
      s += wordRecord(0x8C, 1) + "page " + std::to_string(page) + " cell " + std::to_string(r * 3 + c) +
           wordRecord(0x8C, 0);
    s += wordRecord(0x8A, 0);
  }
  return s + wordRecord(0x89, 0);
}

// Writes whole paragraphs until the size is reached, so the file can run over by part of the last
// one. The seed is fixed, so a build makes the same stream for the same size.
void makeStream(const std::string& path, size_t size) {
  // The 20 in rnd(20) below is the length of this list; change both together.
  static const char* const kWords[] = {"a",     "writer", "puts", "every",  "run",   "of",   "text", "into",
                                       "pages", "of",     "its",  "own,",   "and",   "the",  "file", "grows",
                                       "from",  "the",    "end",  "onward."};
  static const char* const kFaces[] = {"Times New Roman", "Arial", "Courier New", "Symbol"};
  std::ofstream out(path, std::ios::binary);
  // The explicit length 4 is needed because the literal starts with a zero byte.
  std::string head = std::string("\0\xF0\x01\x05", 4) + byteRecord(0x00, 2) + byteRecord(0x01, 4) +
                     byteRecord(0x02, 7) + textRecord(0xE0, "body") + wordRecord(0x21, 240) + byteRecord(0xE0, 0);
  out << head;
  size_t done = head.size();
  unsigned seed = 271828u;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 69069u + 1u;
    // The low bits of such a generator repeat quickly, so they are shifted away. n must not be 0.
    return (seed >> 8) % n;
  };
  for (int n = 0; done < size; n++) {
    std::string p = textRecord(0xE1, "body");
    if (n % 7 == 0)
      p += byteRecord(0x79, 0) + byteRecord(0x78, 1) + wordRecord(0x70, 500 + int(rnd(4)) * 250) +
           wordRecord(0x71, 4000) + wordRecord(0x74, 5500) + byteRecord(0x78, 0);
    if (n % 5 == 0) p += textRecord(0x11, kFaces[rnd(4)]) + wordRecord(0x12, 1000 + int(rnd(5)) * 200);
    p += byteRecord(0xD6, 0);
    unsigned words = 40 + rnd(40);
    for (unsigned w = 0; w < words; w++) {
      // One draw picks the change before the word and its end after it: r = 6 writes 0x10 with 1,
      // the word, then 0x10 with 0. Draws of 10 and 11 have nothing to close.
      unsigned r = rnd(100);
      if (r < 5) p += byteRecord(0x10, 2);
      else if (r < 8) p += byteRecord(0x10, 1);
      else if (r < 10) p += wordRecord(0xB0, 1);
      else if (r < 12) p += wordRecord(0x70, 4000);
      p += kWords[rnd(20)];
      if (r < 8) p += byteRecord(0x10, 0);
      else if (r < 10) p += wordRecord(0xB0, 0);
      p += ' ';
    }
    // The note goes inside the paragraph, before its '\r'; the table below follows the '\r'. Each
    // comes once in eight paragraphs, so n = 13 adds the table for page 1.
    if (n % 8 == 3) p += wordRecord(0x91, 1) + byteRecord(0xD6, 0) + "A note on this page.\r" + wordRecord(0x91, 0);
    p += '\r';
    if (n % 8 == 5) p += table(n / 8);
    out << p;
    done += p.size();
  }
}

// Runs a program to its end with its standard output going to a file.
bool run(const std::vector<std::string>& argv, const std::string& stdoutTo) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> a;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  pid_t pid;
  // The error comes back as the result, and pid is only meaningful when it is 0, hence the test
  // before waitpid.
  int err = posix_spawn(&pid, a[0], &actions, nullptr, a.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int st = 0;
  if (err != 0 || waitpid(pid, &st, 0) < 0) return false;
  // A program ended by a signal counts as failed too.
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

const char kUsage[] =
    "usage: " KV_BENCH_NAME " [MB] [program directory]\n"
    "       " KV_BENCH_NAME " make FILE [MB] writes the stream only.\n"
    "  Speed of the word-processor writers: each writer of the build (toww6, or as\n"
    "  olderwriters_bench toww2 and the other older formats' writers) on one generated\n"
    "  stream of about 20 MB (paragraphs with attribute, font and tab changes, a table\n"
    "  and a footnote every page), beside cat of its output in the same run, as whole\n"
    "  processes.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 3);
  if (argc > 2 && std::string(argv[1]) == "make") {  // the stream only
    // Runs before any change of directory, so a relative FILE is taken from the caller's.
    makeStream(argv[2], size_t(argc > 3 ? atol(argv[3]) : 20) << 20);
    return 0;
  }
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 20;
  std::string bin = argc > 2 ? argv[2] : KV_BIN_DIR;
  // The process id keeps benches running at the same time apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("toww6bench" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  makeStream("in.vif", mb << 20);
  printf("stream: %.1f MB\n", double(std::filesystem::file_size("in.vif")) / (1 << 20));
  bool ok = true, within = true;
  std::string names = KV_BENCH_WRITERS;
  // After the last name, at is one past the end and the loop stops.
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find(' ', at);
    if (end == std::string::npos) end = names.size();
    std::string w = names.substr(at, end - at);
    at = end + 1;
    // A writer absent from the directory is skipped and does not count as a failure.
    if (w.empty() || !std::filesystem::exists(bin + "/" + w)) continue;
    std::string target = "out." + w;
    bool done = true;
    // run stands left of &&, so a failed round does not stop later ones from running, yet done
    // stays false.
    double tw = bestOf(3, [&] { done = run({bin + "/" + w, "in.vif", target}, "/dev/null") && done; });
    if (!done || !std::filesystem::exists(target)) {
      // A format whose tables cannot reach that far refuses the document.
      printf("%-6s refused the stream (see vdErrMsg.333)\n", w.c_str());
      ok = false;
      continue;
    }
    double tc = bestOf(3, [&] { ok = run({"/bin/cat", target}, "cat.out") && ok; });
    double out = double(std::filesystem::file_size(target)) / (1 << 20);
    // The floor avoids dividing by zero.
    double ratio = tw / (tc > 1e-6 ? tc : 1e-6);
    printf("%-6s %7.3f s (output %.1f MB)   cat %7.3f s   ratio %.1f   %s\n", w.c_str(), tw, out, tc, ratio,
           ratio <= 20 ? "within 20x of cat" : "NOT within 20x of cat");
    within = within && ratio <= 20;
  }
  // Step out of the directory before deleting it.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  if (!ok) {
    printf("a run failed\n");
    return 1;
  }
  return within ? 0 : 1;
}
