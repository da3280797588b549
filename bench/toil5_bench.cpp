// Speed of the Interleaf writers: toil5 and toil on one generated stream of
// about 50 MB (paragraphs with attribute, font and tab changes, tables,
// footnotes, and a frame with shapes every page), each beside cat of its own
// output in the same run, as whole processes. Prints the best of three wall
// times of each and the ratio writer / cat.
//
//   toil5_bench [MB] [program directory]
// (default 50 MB and the build's bin/);  toil5_bench make FILE [MB] writes the
// stream only.
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string rec(int code, const std::string& arg) { return std::string(1, '\0') + char(code) + char(arg.size()) + arg; }
std::string rec8(int code, int v) { return rec(code, std::string(1, char(v))); }
std::string rec16(int code, int v) { return rec(code, {char(v & 0xFF), char((v >> 8) & 0xFF)}); }
std::string recXY(int code, long x, long y) {
  std::string a;
  for (long v : {x, y})
    for (int i = 0; i < 4; i++) a += char((v >> (8 * i)) & 0xFF);
  return rec(code, a);
}

std::string frame(int n) {
  std::string s = rec(0x50, "fig" + std::to_string(n % 100) + std::string(1, '\0')) + recXY(0x57, 3000, 2000) +
                  rec8(0x51, 1);
  s += rec8(0x52, 1);
  for (auto [x, y] : {std::pair{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}, {0, 0}}) s += recXY(0x56, x, y);
  s += rec8(0x52, 0);
  s += rec8(0x52, 1) + rec8(0x5D, 1) + rec8(0x5C, 2) + recXY(0x56, 200, 200) + recXY(0x56, 1200, 200) +
       recXY(0x56, 200, 800) + rec8(0x52, 0);
  s += rec8(0x52, 1) + rec8(0x5D, 5) + rec8(0x5C, 2) + recXY(0x56, 2000, 1000) + recXY(0x57, 500, 400) +
       recXY(0x58, 0, 120) + rec8(0x52, 0);
  s += rec8(0x51, 0) + rec8(0x50, 0);
  return s;
}

std::string table() {
  std::string s = rec8(0x89, 1);
  for (int c = 1; c <= 4; c++) s += rec16(0x8B, c) + rec16(0x86, 1500) + rec16(0x8B, 0);
  s += rec8(0x8F, 7) + rec8(0x8F, 0);
  for (int r = 0; r < 5; r++) {
    s += rec8(0x8A, 1);
    for (int c = 0; c < 4; c++)
      s += rec8(0x8C, 1) + rec8(0xD6, 0) + "cell " + std::to_string(r * 4 + c) + "\r" + rec8(0x8C, 0);
    s += rec8(0x8A, 0);
  }
  return s + rec8(0x89, 0);
}

void makeStream(const std::string& path, size_t size) {
  std::string head = std::string("\0\xF0\x01\x05", 4) + rec8(0x00, 2) + rec8(0x01, 4) + rec8(0x02, 7);
  static const char* const kText[] = {"the", "writer", "keeps", "its", "declarations", "apart", "while", "the",
                                      "body", "goes", "to", "a", "temporary", "stream,", "and", "joins", "all",
                                      "at", "the", "end."};
  constexpr unsigned kCount = sizeof kText / sizeof kText[0];
  static const char* const kFaces[] = {"Times", "Helvetica", "Courier", "Palatino"};
  std::ofstream out(path, std::ios::binary);
  out << head + rec(0xE0, std::string("body") + '\0') + rec16(0x21, 240) + rec8(0xE0, 0);
  size_t done = head.size();
  unsigned seed = 314159u;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 69069u + 1u;
    return (seed >> 8) % n;
  };
  for (long n = 0; done < size; n++) {
    std::string p = rec(0xE1, std::string("body") + '\0');
    if (n % 9 == 0)
      p += rec8(0x79, 0) + rec8(0x78, 1) + rec16(0x70, 500 + int(rnd(4)) * 250) + rec16(0x71, 4000) +
           rec16(0x74, 5500) + rec8(0x78, 0);
    if (n % 5 == 0) p += rec(0x11, std::string(kFaces[rnd(4)]) + '\0') + rec16(0x12, 1000 + int(rnd(5)) * 200);
    p += rec8(0xD6, 0);
    unsigned words = 40 + rnd(40);
    for (unsigned w = 0; w < words; w++) {
      unsigned r = rnd(100);
      if (r < 5) p += rec8(0x10, 2);
      else if (r < 8) p += rec8(0x10, 1);
      else if (r < 10) p += rec8(0xB0, 1);
      else if (r < 11) p += rec16(0x70, 4000);
      p += kText[rnd(kCount)];
      if (r < 8) p += rec8(0x10, 0);
      else if (r < 10) p += rec8(0xB0, 0);
      p += ' ';
    }
    if (n % 13 == 0) p += rec16(0x90, 1) + rec16(0x91, 1) + rec8(0xD6, 0) + "A note.\r" + rec16(0x91, 0);
    p += '\r';
    if (n % 40 == 0) p += rec8(0xD6, 0) + "Figure:\r" + frame(int(n));
    if (n % 60 == 30) p += table();
    if (n % 40 == 39) p += rec8(0xD5, 0);
    out << p;
    done += p.size();
  }
}

double best(const std::vector<std::string>& argv, const std::string& dir, const std::string& stdoutTo) {
  double t = 1e30;
  for (int i = 0; i < 3; i++) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int fd = open(stdoutTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 1);
      std::vector<char*> a;
      for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
      a.push_back(nullptr);
      execv(a[0], a.data());
      _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
      fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), st);
      exit(1);
    }
    if (s < t) t = s;
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "make") {
    makeStream(argv[2], size_t(argc > 3 ? atol(argv[3]) : 50) << 20);
    return 0;
  }
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 50;
  std::string bin = argc > 2 ? argv[2] : KV_BIN_DIR;
  std::string dir = std::filesystem::temp_directory_path() / ("toil5bench" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  makeStream(dir + "/in.vif", mb << 20);
  printf("stream: %.1f MB\n", double(std::filesystem::file_size(dir + "/in.vif")) / (1 << 20));
  struct {
    const char* prog;
    const char* arg;
  } writers[] = {{"toil5", "60"}, {"toil", "4.0ps"}};
  bool within = true;
  for (const auto& w : writers) {
    double tw = best({bin + "/" + w.prog, "in.vif", "out.doc", "0", w.arg}, dir, "/dev/null");
    double out = double(std::filesystem::file_size(dir + "/out.doc")) / (1 << 20);
    double tc = best({"/bin/cat", "out.doc"}, dir, "cat.out");
    double ratio = tw / (tc > 1e-6 ? tc : 1e-6);
    printf("%-6s %7.3f s (output %.1f MB)   cat %7.3f s   ratio %.1f\n", w.prog, tw, out, tc, ratio);
    within = within && ratio <= 20;
  }
  std::filesystem::remove_all(dir);
  printf("%s\n", within ? "each within 20x of cat" : "NOT within 20x of cat");
  return within ? 0 : 1;
}
