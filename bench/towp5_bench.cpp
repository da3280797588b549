// Speed of the WordPerfect 5 writer: towp5 and the Dedir-format writer tokv4 on
// the same generated intermediate stream in the same run, as whole processes.
// Prints for each the best of three wall times, MB/s of stream and the peak
// resident memory, and the ratio towp5 / tokv4, at a small and at the full
// stream size, so that memory that grows with the stream shows.
//
//   towp5_bench [MB] [program directory]
// (default 20 MB and the build's bin/).
#include <sys/resource.h>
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

// Paragraphs of words in 1/1000 inch units with bold, italic and underline runs,
// face and size changes, tab sets of their own now and then, and tabs in the text.
void makeStream(const std::string& path, size_t size) {
  std::string s = std::string("\0\xF0\x01\x05", 4) + rec8(0x00, 2) + rec8(0x01, 4);
  static const char* const kText[] = {"a", "writer", "turns", "each", "record", "into", "codes", "only",
                                      "where", "the", "pending", "state", "differs", "from", "what", "was",
                                      "written", "before,", "so", "most", "words", "pass", "straight", "on."};
  constexpr unsigned kCount = sizeof kText / sizeof kText[0];
  static const char* const kFaces[] = {"Times", "Helvetica", "Courier", "Palatino"};
  std::ofstream out(path, std::ios::binary);
  out << s;
  size_t done = s.size();
  unsigned seed = 2718281u;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 69069u + 1u;
    return (seed >> 8) % n;
  };
  for (long n = 0; done < size; n++) {
    std::string p;
    if (n % 11 == 0)
      p += rec8(0x78, 1) + rec16(0x70, 500 + int(rnd(4)) * 250) + rec16(0x71, 4000) + rec16(0x74, 5500) + rec8(0x78, 0);
    if (n % 5 == 0) p += rec(0x11, kFaces[rnd(4)]) + rec16(0x12, 1000 + int(rnd(5)) * 200);
    p += rec8(0xD6, 0);
    unsigned words = 30 + rnd(50);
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
    p += '\r';
    out << p;
    done += p.size();
  }
}

struct Run {
  double seconds = 1e30;
  long peakKb = 0;
  int status = 0;
};

Run best(const std::vector<std::string>& argv, const std::string& dir) {
  Run t;
  for (int i = 0; i < 3; i++) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int fd = open("/dev/null", O_WRONLY);
      if (fd >= 0) dup2(fd, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    int st = 0;
    rusage use{};
    wait4(pid, &st, 0, &use);
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    t.seconds = std::min(t.seconds, sec);
    t.peakKb = std::max(t.peakKb, long(use.ru_maxrss));
  }
  return t;
}

void compare(const std::string& bin, const std::string& dir, size_t bytes) {
  makeStream(dir + "/in.vif", bytes);
  double mb = double(std::filesystem::file_size(dir + "/in.vif")) / 1e6;
  Run wp5 = best({bin + "/towp5", "in.vif", "out.wp", "0", "51"}, dir);
  Run kv4 = best({bin + "/tokv4", "in.vif", "out.kw", "0"}, dir);
  std::printf("stream %.1f MB\n", mb);
  for (auto [name, r] : {std::pair{"towp5", wp5}, std::pair{"tokv4", kv4}})
    std::printf("  %-6s %8.3f s %8.1f MB/s %8.1f MB peak%s\n", name, r.seconds, mb / r.seconds, r.peakKb / 1024.0,
                r.status ? "  (failed)" : "");
  std::printf("  ratio towp5 / tokv4: %.2f\n", wp5.seconds / kv4.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? size_t(atol(argv[1])) : 20;
  std::string bin = std::filesystem::absolute(argc > 2 ? argv[2] : KV_BIN_DIR).string();
  char tmpl[] = "/tmp/towp5benchXXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  compare(bin, tmpl, mb * 1000000 / 8);
  compare(bin, tmpl, mb * 1000000);
  std::filesystem::remove_all(tmpl);
  return 0;
}
