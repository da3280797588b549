// Timing a program as a whole process: its run time with standard output (and, when
// asked, standard error) sent to /dev/null, and the best of three runs. A failing
// run ends the bench.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline double RunSeconds(std::vector<std::string> argv, bool quietErrors = false) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (quietErrors) dup2(null, 2);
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

inline double Best(const std::vector<std::string>& argv, bool quietErrors = false) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, RunSeconds(argv, quietErrors));
  return best;
}
