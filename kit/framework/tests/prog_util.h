// Helpers of the tests that run the kit's programs as programs: start a built
// program with its arguments in a directory of the test's choice, and collect
// its exit status and what it printed; build small streams byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <spawn.h>
#include <sstream>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kit_test_util.h"

struct KitRun {
  int status;  // the exit status, or 128 + the signal that ended the program
  std::string out, err;
};

inline std::string binDir() {
  const char* b = getenv("KV_BIN_DIR");
  return b && *b ? b : KV_BIN_DIR;
}

inline std::string progData(const std::string& name) { return std::string(KV_TEST_DATA) + "/prog/" + name; }

// A program started and not yet waited for: its id and the files that take what
// it prints.
struct StartedProgram {
  pid_t pid;
  int outFd, errFd;
  std::string outName, errName;
};

// Starts `path` as runProgram does, without waiting for it.
inline StartedProgram startProgram(const std::string& path, const std::vector<std::string>& args,
                                   const std::string& cwd, const std::vector<std::string>& env = {},
                                   uid_t asUser = uid_t(-1)) {
  char outName[] = "/tmp/kitprogoutXXXXXX", errName[] = "/tmp/kitprogerrXXXXXX";
  int outFd = mkstemp(outName), errFd = mkstemp(errName);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (asUser == uid_t(-1)) {
    // Spawned, not forked: a copy of a large test process (a sanitizer build's
    // above all) costs more than a short run of the program itself.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    for (const std::string& e : env) {
      const std::string name = e.substr(0, e.find('=')) + "=";
      std::erase_if(vars, [&](const std::string& v) { return v.compare(0, name.size(), name) == 0; });
      if (e.find('=') != std::string::npos) vars.push_back(e);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return {pid, outFd, errFd, outName, errName};
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (asUser != uid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(gid_t(asUser)) != 0 || setuid(asUser) != 0))
      _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(outFd, 1);
    dup2(errFd, 2);
    for (const std::string& e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return {pid, outFd, errFd, outName, errName};
}

// Waits for a started program: its status and what it printed.
inline KitRun finishProgram(const StartedProgram& p) {
  int st = 127 << 8;  // as a child that could not start the program ends
  if (p.pid > 0) waitpid(p.pid, &st, 0);
  close(p.outFd);
  close(p.errFd);
  KitRun r{WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), readFile(p.outName), readFile(p.errName)};
  unlink(p.outName.c_str());
  unlink(p.errName.c_str());
  return r;
}

// Runs `path` with `args` in `cwd`; `env` entries (NAME=value) are added to the
// environment, an entry "NAME" alone removes that variable. With `asUser` the
// program runs as that user (and group of the same number), without other groups.
inline KitRun runProgram(const std::string& path, const std::vector<std::string>& args, const std::string& cwd,
                         const std::vector<std::string>& env = {}, uid_t asUser = uid_t(-1)) {
  return finishProgram(startProgram(path, args, cwd, env, asUser));
}

// Runs a kit program of the build.
inline KitRun runKit(const std::string& prog, const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& env = {}, uid_t asUser = uid_t(-1)) {
  return runProgram(binDir() + "/" + prog, args, cwd, env, asUser);
}

// Runs a kit program of the build once in each of the directories with the same
// arguments, a few runs at a time (a test of many runs takes a fraction of the
// time, and the machine is not flooded); the results in the directories' order.
inline std::vector<KitRun> runKitIn(const std::string& prog, const std::vector<std::string>& args,
                                    const std::vector<std::string>& cwds, size_t atOnce = 4) {
  std::vector<KitRun> runs;
  std::deque<StartedProgram> running;
  for (size_t next = 0; runs.size() < cwds.size();) {
    if (next < cwds.size() && running.size() < atOnce) {
      running.push_back(startProgram(binDir() + "/" + prog, args, cwds[next++]));
    } else {
      runs.push_back(finishProgram(running.front()));
      running.pop_front();
    }
  }
  return runs;
}

// Stream building: the head of a stream of program `prog`, records and text.
// Damaged copies of a document for the readers' bad-input tests: cut every `step`
// bytes from `first`, and in every other cut every `stride`-th byte from `from`
// overwritten by a fixed pseudo-random sequence starting at `seed`.
struct DamagedCopy {
  size_t cut;
  std::string bytes;
};
inline std::vector<DamagedCopy> damagedCopies(const std::string& doc, size_t first, size_t step, size_t from,
                                              size_t stride, uint32_t seed) {
  std::vector<DamagedCopy> out;
  for (size_t cut = first; cut < doc.size(); cut += step) {
    std::string bytes = doc.substr(0, cut);
    if (cut % 2) {
      for (size_t i = from; i < bytes.size(); i += stride) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 16);
      }
    }
    out.push_back({cut, std::move(bytes)});
  }
  return out;
}

inline std::string vifHead(int prog = 5) { return std::string("\0\xF0\x01", 3) + char(prog); }
inline std::string vifRecord(int code, const std::string& arg) {
  return std::string(1, '\0') + char(code) + char(arg.size()) + arg;
}
inline std::string vifByte(int code, int value) { return vifRecord(code, std::string(1, char(value))); }
// A string record as the writers lay it out: one character gets a zero after it.
inline std::string vifString(int code, const std::string& s) {
  return vifRecord(code, s.size() == 1 ? s + '\0' : s.empty() ? std::string(1, '\0') : s);
}

// A working directory with links to the modules of a conversion chain, for the
// driver's -p.
struct KitChain {
  ScratchDir d;
  std::string mods;
  explicit KitChain(std::initializer_list<const char*> progs) {
    mods = d.file("mods");
    std::filesystem::create_directory(mods);
    for (const char* p : progs) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  }
};

// The files of a directory, by name.
inline std::vector<std::string> dirNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A reader of the FIFO `fifo` in a child process, copying what comes to the file
// `got` until the writer closes it; the child's id, to wait for.
inline pid_t readFifoInto(const std::string& fifo, const std::string& got) {
  pid_t reader = fork();
  if (reader == 0) {
    int in = open(fifo.c_str(), O_RDONLY), out = open(got.c_str(), O_WRONLY | O_CREAT, 0600);
    char buf[4096];
    for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;)
      if (write(out, buf, size_t(n)) != n) _exit(1);
    _exit(0);
  }
  return reader;
}

// Whether a program of the system (in /usr/bin) is installed.
inline bool onSystemPath(const std::string& prog) { return access(("/usr/bin/" + prog).c_str(), X_OK) == 0; }

// The non-empty lines of a text, trailing blanks and CRs cut.
inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

// Whether the text holds the lines in this order (others may come between).
inline ::testing::AssertionResult holdsInOrder(const std::string& text, const std::vector<std::string>& want) {
  std::vector<std::string> have = textLines(text);
  size_t at = 0;
  for (const std::string& w : want) {
    while (at < have.size() && have[at] != w) ++at;
    if (at == have.size()) return ::testing::AssertionFailure() << "missing in order: " << w << "\n" << text;
    ++at;
  }
  return ::testing::AssertionSuccess();
}
