// A private X server for the tests: Xvfb on a display of its own choosing
// (-displayfd), kept from resetting when its last client leaves (so that
// retained colormaps stay). Tests pass "-fp" naming only the built-in fonts and
// their private directories, so that nothing they do reaches the system's fonts.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kvtesting {

class PrivateXServer {
 public:
  explicit PrivateXServer(const std::vector<std::string>& extra_args = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server goes with the test program, however that ends (a crash or an abort
      // runs no destructor), and holds none of its output: a test runner waits for the
      // end of a test's output, which a server left running would never give.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(0);
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
      }
      std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"};
      args.insert(args.end(), extra_args.begin(), extra_args.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("Xvfb", argv.data());
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The display name, empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Points DISPLAY at a server of this process's own (1024 × 768, 24 bits unless the first
// call asks for another screen), started the first time and kept to the process's end (a
// toolkit stays connected to the display it opened); nothing when no display was given
// to begin with.
inline void UseOwnDisplay(const char* screen = "1024x768x24") {
  if (!std::getenv("DISPLAY")) return;
  static PrivateXServer server({"-screen", "0", screen});
  if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
}

// A display name that no X server holds on this machine now: neither its socket in
// /tmp/.X11-unix nor its lock file is there. For a test of what a program does when
// its display cannot be opened.
inline std::string AbsentDisplay() {
  for (int n = 100; n < 10000; ++n) {
    const std::string number = std::to_string(n);
    const std::string socket = "/tmp/.X11-unix/X" + number, lock = "/tmp/.X" + number + "-lock";
    if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) return ":" + number;
  }
  return ":9999";
}

}  // namespace kvtesting
