// Times mimecode encoding 100 MB as base64 beside the system's base64 -w 72 on the
// same file in the same run (best of three each), output to /dev/null, and prints
// the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double RunSeconds(std::vector<std::string> argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> list;
    for (std::string& a : argv) list.push_back(a.data());
    list.push_back(nullptr);
    execv(list[0], list.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::vector<std::string>& argv) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, RunSeconds(argv));
  return best;
}

}  // namespace

int main() {
  char dir[] = "/tmp/mimebenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string input = std::string(dir) + "/in";
  {
    std::mt19937_64 gen(42);
    std::vector<unsigned long long> block(1 << 17);
    FILE* f = std::fopen(input.c_str(), "wb");
    for (int i = 0; i < 100; ++i) {
      for (auto& v : block) v = gen();
      std::fwrite(block.data(), 8, block.size(), f);
    }
    std::fclose(f);
  }
  double mine = Best({std::string(KV_BIN_DIR) + "/mimecode", input});
  double theirs = Best({"/usr/bin/base64", "-w", "72", input});
  std::printf("100 MB base64: mimecode %.3f s, base64 -w 72 %.3f s, ratio %.2f\n", mine, theirs,
              mine / theirs);
  unlink(input.c_str());
  rmdir(dir);
  return 0;
}
