// Running a command without a shell and waiting for it, with the caller's
// interrupt handling set aside while the child runs.
#include "shcmd.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int ShcmdForkAndWait(const std::function<void()>& child, int* status) {
  struct sigaction ignore {}, oldInt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigset_t chld, oldMask;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  if (sigaction(SIGINT, &ignore, &oldInt) != 0) return -1;
  if (sigaction(SIGQUIT, &ignore, &oldQuit) != 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    return -1;
  }
  if (sigprocmask(SIG_BLOCK, &chld, &oldMask) != 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return -1;
  }
  auto restore = [&] {
    bool ok = sigaction(SIGINT, &oldInt, nullptr) == 0;
    ok = sigaction(SIGQUIT, &oldQuit, nullptr) == 0 && ok;
    return sigprocmask(SIG_SETMASK, &oldMask, nullptr) == 0 && ok;
  };
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    restore();
    return err;
  }
  if (pid == 0) {
    restore();
    child();
    _exit(127);
  }
  pid_t r;
  do {
    r = waitpid(pid, status, 0);
  } while (r < 0 && errno == EINTR);
  bool restored = restore();
  return r == pid && restored ? 0 : -1;
}

int ShcmdRun(const std::vector<std::string>& args) {
  if (args.empty()) return 1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int status = 0;
  int r = ShcmdForkAndWait(
      [&] {
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
      },
      &status);
  return r == 0 ? status : 1;
}

int ShcmdExitCode(int status) { return (status & 0xff) != 0 ? 127 : (status >> 8) & 0xff; }
