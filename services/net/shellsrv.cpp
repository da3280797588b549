// The shell-command server. Every request is read whole before anything runs; a
// length or a record field that does not fit its buffer is refused, never trusted.
// Commands run with the descriptors the launcher was started with, which the server
// keeps aside while it waits for the next request.
#include "shellsrv.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shcmd.h"

namespace {

// Children of shcmd2, reaped by ChildTerminated; a slot holds 0 when free.
constexpr int kBackgroundSlots = 256;
volatile sig_atomic_t backgroundPids[kBackgroundSlots];

bool ReadFull(int fd, void* buffer, size_t n) {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

// Drops n bytes of the request; false when the pipe ends first.
bool Discard(int fd, size_t n) {
  char chunk[4096];
  while (n > 0) {
    const size_t take = n < sizeof chunk ? n : sizeof chunk;
    if (!ReadFull(fd, chunk, take)) return false;
    n -= take;
  }
  return true;
}

bool WriteInt(int fd, int32_t value) {
  const char* p = reinterpret_cast<const char*>(&value);
  size_t n = sizeof value;
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= size_t(put);
  }
  return true;
}

// A field of the record: its text up to the zero byte, which must be there.
bool Field(const char* record, int offset, int size, std::string* out) {
  const void* zero = std::memchr(record + offset, '\0', size_t(size));
  if (!zero) return false;
  out->assign(record + offset);
  return true;
}

std::string Unquoted(std::string name) {
  if (!name.empty() && name.front() == '"') {
    name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
  }
  return name;
}

// Opens the file on the expected descriptor (the lowest free one), else /dev/null.
void OpenOn(int expected, const std::string& name, int flags, int nullFlags) {
  int fd = name.empty() ? -1 : open(name.c_str(), flags, 0644);
  if (fd >= 0 && fd != expected) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) fd = open("/dev/null", nullFlags);
  if (fd >= 0 && fd != expected) close(fd);
}

void CloseStd() {
  for (int fd = 0; fd < 3; ++fd) close(fd);
}

}  // namespace

std::vector<std::string> ShcmdWords(const std::string& text) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    if (text[p] == '"') {
      const size_t close = text.find('"', p + 1);
      const size_t end = close == std::string::npos ? text.size() : close;
      words.push_back(text.substr(p + 1, end - p - 1));
      p = close == std::string::npos ? end : close + 1;
    } else {
      const size_t end = std::min(text.find(' ', p), text.size());
      words.push_back(text.substr(p, end - p));
      p = end;
    }
  }
  return words;
}

int shcmd(const char* text) { return ShcmdRun(ShcmdWords(text ? text : "")); }

int shcmdReturningChildsExitCode(int status) { return ShcmdExitCode(status); }

pid_t shcmd2(const char* text) {
  const std::vector<std::string> words = ShcmdWords(text ? text : "");
  if (words.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  sigset_t chld, old;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, &old);
  const pid_t pid = fork();
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  if (pid > 0) {
    for (int i = 0; i < kBackgroundSlots; ++i)
      if (backgroundPids[i] == 0) {
        backgroundPids[i] = pid;
        break;
      }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return pid < 0 ? -1 : pid;
}

void ChildTerminated(int) {
  const int saved = errno;
  for (int i = 0; i < kBackgroundSlots; ++i) {
    const pid_t pid = backgroundPids[i];
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) backgroundPids[i] = 0;
  }
  errno = saved;
}

int ServeShellCommands(int requestFd, int replyFd, bool printPending) {
  const int keptIn = dup(0), keptOut = dup(1), keptErr = dup(2);
  CloseStd();
  static char text[kShellCommandBuffer + 1];
  static char record[kShellRecordSize];
  for (;;) {
    int32_t type = 0, argument = 0;
    if (!ReadFull(requestFd, &type, sizeof type)) return printPending ? 1 : 0;
    printPending = false;
    if (!ReadFull(requestFd, &argument, sizeof argument)) return 1;
    const bool replies = type == SHELL_RUN || type == SHELL_SYSTEM || type == SHELL_REDIRECTED ||
                         type == SHELL_BACKGROUND || type == SHELL_END;
    const int32_t refused = type == SHELL_BACKGROUND ? -1 : 127;
    int32_t reply = 0;
    if ((type >= SHELL_RUN && type <= SHELL_SYSTEM_NO_REPLY) || type == SHELL_BACKGROUND) {
      int32_t length = 0;
      if (!ReadFull(requestFd, &length, sizeof length)) return 1;
      if (length <= 0 || length > kShellCommandBuffer) {
        if (length > 0 && !Discard(requestFd, size_t(length))) return 1;
        if (replies && !WriteInt(replyFd, refused)) return 1;
        continue;
      }
      if (!ReadFull(requestFd, text, size_t(length))) return 1;
      if (text[length - 1] != '\0') {
        if (replies && !WriteInt(replyFd, refused)) return 1;
        continue;
      }
      dup(keptIn), dup(keptOut), dup(keptErr);
      switch (type) {
        case SHELL_RUN: reply = shcmdReturningChildsExitCode(shcmd(text)); break;
        case SHELL_RUN_NO_REPLY: shcmd(text); break;
        case SHELL_SYSTEM: reply = std::system(text); break;
        case SHELL_SYSTEM_NO_REPLY: std::system(text); break;
        default: reply = shcmd2(text); break;
      }
      CloseStd();
    } else if (type == SHELL_REDIRECTED) {
      if (!ReadFull(requestFd, record, sizeof record)) return 1;
      std::string command, in, out, err;
      if (!Field(record, 0, kShellRecordStdin, &command) ||
          !Field(record, kShellRecordStdin, kShellRecordField, &in) ||
          !Field(record, kShellRecordStdout, kShellRecordField, &out) ||
          !Field(record, kShellRecordStderr, kShellRecordField, &err)) {
        if (!WriteInt(replyFd, refused)) return 1;
        continue;
      }
      const bool sameErr = err.empty() || err == out;
      in = Unquoted(in), out = Unquoted(out), err = Unquoted(err);
      OpenOn(0, in, O_RDONLY, O_RDONLY);
      OpenOn(1, out, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR);
      if (sameErr) dup(1);
      else OpenOn(2, err, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR);
      reply = shcmdReturningChildsExitCode(shcmd(command.c_str()));
      CloseStd();
    } else if (type == SHELL_END) {
      WriteInt(replyFd, 4);
      return argument;
    } else {
      continue;
    }
    if (replies && !WriteInt(replyFd, reply)) return 1;
  }
}

extern "C" {

void* Adlopen(const char* path, int flags) {
  if (!path) return nullptr;
  const int mode = ((flags & 1) ? RTLD_NOW : RTLD_LAZY) | ((flags & 8) ? RTLD_GLOBAL : 0);
  if (void* handle = dlopen(path, mode)) return handle;
  if (path[0] == '/' || path[0] == '\\') return nullptr;
  if (const char* dirs = std::getenv("LD_LIBRARY_PATH")) {
    const std::string list = dirs;
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(':', start), list.size());
      const std::string candidate = list.substr(start, end - start) + "/" + path;
      if (void* handle = dlopen(candidate.c_str(), mode)) return handle;
      start = end + 1;
    }
  }
  return dlopen(path, mode);
}

void* Adlsym(void* handle, const char* name) { return dlsym(handle, name); }

const char* Adlerror() {
  const char* message = dlerror();
  return message ? message : "";
}

int Adlclose(void* handle) { return dlclose(handle) == 0 ? 0 : -1; }

}  // extern "C"
