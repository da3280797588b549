// kvscriptfilter: a revision filter for tests, written as a shell script. Installed
// under a filter name, it serves as the KEL service that the revision machinery
// starts, and runs the script beside it ("<its path>.sh") with the six elements of
// command 1 as its arguments: input, output, temporary directory, suite directory,
// separator, host socket. A script that fails gives the error reply "Revision
// filter failed with exit status N" with N as its code.
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "kvclient.h"
#include "kvsvcmain.h"

namespace {

std::string program;
int failedStatus = 0;
std::string failedText;

int RunScript(KelData data) {
  std::string args[6];
  for (int i = 0; i < 6; ++i) args[i] = KvStrFromArray(data, i);
  const std::string script = program + ".sh";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", script.c_str(), args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(),
          args[4].c_str(), args[5].c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

KelData Dispatch(int code, KelData data, int*) {
  if (code < 0) return KvDfltDispatch(code, data);
  if (code == 0) program = KvStrFromArray(data, 0);
  if (code == 1 && (failedStatus = RunScript(data)) != 0) {
    failedText = "Revision filter failed with exit status " + std::to_string(failedStatus);
    KvError(failedStatus, failedText.c_str(), program.c_str());
  }
  return KV_NULL;
}

}  // namespace

int main(int argc, char** argv) {
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
