// Running xclip against this process's selections: the caller's pump answers the
// requests xclip makes while it runs (the toolkit's events are the caller's).
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvtesting {

// What xclip prints for the arguments (its standard input read from input when
// given) until it exits, the pump run meanwhile.
template <class Pump>
std::string XclipRun(const std::vector<std::string>& args, const std::filesystem::path& dir, Pump pump,
                     const std::string& input = "") {
  const std::filesystem::path out = dir / "xclip.out", in = dir / "xclip.in";
  if (!input.empty()) std::ofstream(in, std::ios::binary) << input;
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    if (!input.empty() && !freopen(in.c_str(), "r", stdin)) _exit(126);
    std::vector<char*> argv{const_cast<char*>("xclip")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("xclip", argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    pump();
    poll(nullptr, 0, 5);
  }
  std::ifstream result(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(result), {});
}

}  // namespace kvtesting
