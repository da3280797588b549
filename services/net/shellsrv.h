// The launcher's shell-command server: the host program asks it, over a pair of
// pipes, to run commands with the terminal and files the user started the suite
// with. Also the launcher's thin wrappers around the dynamic loader.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Request types of the pipe protocol.
enum : int {
  SHELL_RUN = 1,            // shcmd, reply the exit code
  SHELL_RUN_NO_REPLY = 2,
  SHELL_SYSTEM = 3,         // the system shell, reply the raw wait status
  SHELL_SYSTEM_NO_REPLY = 4,
  SHELL_REDIRECTED = 5,     // shcmd with the files of the record, reply the exit code
  SHELL_BACKGROUND = 6,     // shcmd2, reply the process id
  SHELL_END = 7,            // reply 4, end with the argument word
};
// The command buffer and the type-5 record: command text at 0, standard input,
// output and error names at the offsets below, each a field of 1026 bytes.
constexpr int kShellCommandBuffer = 4100;
constexpr int kShellRecordSize = 7079;
constexpr int kShellRecordStdin = 4001;
constexpr int kShellRecordStdout = 5027;
constexpr int kShellRecordStderr = 6053;
constexpr int kShellRecordField = 1026;

// The words of a command: blanks separate them; a word that begins with a double
// quote runs to the next one, the quotes removed.
std::vector<std::string> ShcmdWords(const std::string& text);
// Runs the command and waits: the wait status, 1 when a step failed.
int shcmd(const char* text);
int shcmdReturningChildsExitCode(int status);
// Starts the command without waiting: its process id, -1 when it could not be made.
pid_t shcmd2(const char* text);

// SIGCHLD: reaps the children that shcmd2 started, and no others.
void ChildTerminated(int);

// Serves requests from requestFd, replying on replyFd, until the pipe ends (result
// 0, or 1 when printPending is still set: the host ended without a request after a
// print request) or a type 7 ends it with its argument word.
int ServeShellCommands(int requestFd, int replyFd, bool printPending);

// Loader wrappers. flags: bit 0 binds now (else lazily), bit 3 makes the symbols
// global. A relative path is also tried in each directory of LD_LIBRARY_PATH.
extern "C" {
void* Adlopen(const char* path, int flags);
void* Adlsym(void* handle, const char* name);
const char* Adlerror();
int Adlclose(void* handle);
}
