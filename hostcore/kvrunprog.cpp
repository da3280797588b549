/*
 * Runs a program straight from an argument vector and waits until it has ended. The built-in
 * unpacks its nested array into strings, and the function above it sets up the capture files,
 * spawns the child and turns its wait status into one integer.
 */
#include "kvrunprog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "kvhostsvc.h"

extern char** environ;

int KvRunProgramVector(const std::vector<std::string>& argv, const std::string& outCapture,
                       const std::string& errCapture) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int failed = 0;
  if (!outCapture.empty())
    failed = posix_spawn_file_actions_addopen(&actions, 1, outCapture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!failed && !errCapture.empty())
    failed = posix_spawn_file_actions_addopen(&actions, 2, errCapture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> raw;
  // The pointers borrow the strings of argv, which outlive the spawn, so nothing is copied or
  // freed here.
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH: a name without a slash is taken from the current directory.
  if (!failed) failed = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return failed;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return errno;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

namespace {

// A short array or an element that is no string gives "". For a capture name this means the stream
// is kept, so [["/bin/ls"]] runs with both streams unchanged.
std::string textAt(KelData args, int i) {
  if (!KvIsArray(args) || KvArraySize(args) <= i) return "";
  const KelData v = KvArrayElement(args, i);
  const char* text = KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
  return text ? text : "";
}

}  // namespace

KelData KelbRunProgram(KelData args) {
  const KelData vector = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  if (!KvIsArray(vector)) KelStrAbort(4135, "RUN_PROGRAM@ takes an array of arguments", nullptr);
  std::vector<std::string> argv;
  for (int i = 0; i < KvArraySize(vector); i++) argv.push_back(textAt(vector, i));
  return KvMakeIntData(KvRunProgramVector(argv, textAt(args, 1), textAt(args, 2)));
}
