// Timing a program as a whole process: the best wall time of three runs in a
// directory, its exit status and its peak resident memory. Shared by the benches
// that run the kit's programs beside cat.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct Timing {
  double seconds = 1e30;
  long peakKb = 0;
  int status = 0;
};

// Runs argv in dir (standard output to stdoutTo) three times: the best time.
inline Timing run(const std::vector<std::string>& argv, const std::string& dir, const char* stdoutTo = "/dev/null") {
  Timing t;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      int fd = open(stdoutTo, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    int st = 0;
    rusage usage{};
    wait4(pid, &st, 0, &usage);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (s < t.seconds) t.seconds = s;
    if (usage.ru_maxrss > t.peakKb) t.peakKb = usage.ru_maxrss;
  }
  return t;
}
