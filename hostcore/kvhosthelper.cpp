// The helper mode of the host. What it is handed is written, one item a line, to
// the file that $KVMAIN_RECORD names (when set), so that a caller can see what the
// host received: "pid <n>" first, then per request its code and items, and for the
// command list the locale and display the host runs under; "argv ..." before all.
#include "kvhosthelper.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kvbuiltins.h"
#include "kvclient.h"
#include "kvdisplaypart.h"
#include "kvsvcmain.h"

namespace {

pid_t launcher = 0;
int replyFd = -1, requestFd = -1;
std::string serviceName, socketDir;

void Record(const std::string& line) {
  const char* path = std::getenv("KVMAIN_RECORD");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void RecordItems(const char* what, KelData data) {
  Record(what);
  for (int i = 0; i < KvArraySize(data); ++i) {
    KelData item = KvArrayElement(data, i);
    Record((KvIsInt(item) ? "int " : "str ") + std::string(KvStrFromDataPtr(item)));
  }
}

bool WriteAll(int fd, const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put <= 0) return false;
    p += put, n -= size_t(put);
  }
  return true;
}

// One request of the shell-command protocol; the launcher's reply, or -1.
int32_t ShellRequest(int32_t type, int32_t argument, const std::string& text) {
  const int32_t length = int32_t(text.size() + 1);
  if (!WriteAll(requestFd, &type, 4) || !WriteAll(requestFd, &argument, 4)) return -1;
  if (type != 7 && (!WriteAll(requestFd, &length, 4) || !WriteAll(requestFd, text.c_str(), size_t(length)))) return -1;
  int32_t reply = -1;
  return read(replyFd, &reply, 4) == 4 ? reply : -1;
}

// The macro built-ins of this mode: an exit code, and a shell command run by the
// launcher ([type, text]).
int32_t CallMacro(KelData call) {
  const std::string name = KvStrFromArray(call, 0);
  if (name == "exit_code") return KvIntFromArray(call, 1);
  if (name == "shell_command") return ShellRequest(KvIntFromArray(call, 1), 0, KvStrFromArray(call, 2));
  const KelBuiltin* builtin = KvFindHostBuiltin(name.c_str());
  if (!builtin) return 1;
  KelData args = KvMakeArray(0);
  for (int i = 1; i < KvArraySize(call); ++i) args = KvAddStrToArray(args, i - 1, KvStrFromArray(call, i));
  KelData result = KV_NULL;
  KelCallError error;
  const bool ok = KelCallBuiltin(*builtin, args, &result, &error);
  KvFreeData(args);
  const int32_t status = ok ? KvIntFromDataPtr(result) : error.code;
  KvFreeData(result);
  return status;
}

KelData Dispatch(int code, KelData data, int* status) {
  switch (code) {
    case KV_MAIN_SOCKET_PATH: {
      char tmpl[] = "/tmp/kvmainXXXXXX";
      if (!mkdtemp(tmpl)) return KV_NULL;
      socketDir = tmpl;
      return KvMakeStrData(-1, (socketDir + "/socket").c_str());
    }
    case KV_MAIN_SERVICE_NAME:
      return KvAddIntToArray(KvAddStrToArray(KvMakeArray(2), 0, serviceName.c_str()), 1, 0);
    case KV_MAIN_READY:
      Record("pid " + std::to_string(long(getpid())));
      kill(launcher, SIGUSR1);
      return KV_NULL;
    case 1:
      RecordItems("command 1", data);
      for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC", "DISPLAY"}) {
        const char* value = std::getenv(name);
        Record(std::string("env ") + name + "=" + (value ? value : ""));
      }
      return KV_NULL;
    case 3: {
      RecordItems("command 3", data);
      const int32_t result = CallMacro(data);
      // The session ends with the macro: the launcher's server gets its status.
      ShellRequest(7, result, "");
      *status = KV_STATUS_STOP;
      return KvMakeIntData(result);
    }
    case 4:
      Record("command 4 " + std::string(KvStrFromArray(data, 0)));
      RecordItems("data", KvArrayElement(data, 1));
      return KV_NULL;
    default:
      return code < 0 ? KvDfltDispatch(code, data) : KV_NULL;
  }
}

void RemoveSocket() {
  if (socketDir.empty()) return;
  unlink((socketDir + "/socket").c_str());
  rmdir(socketDir.c_str());
}

}  // namespace

void KvHostHelperMain(int argc, char** argv) {
  if (argc >= 5) {
    launcher = pid_t(std::atol(argv[2]));
    replyFd = std::atoi(argv[3]);
    requestFd = std::atoi(argv[4]);
  }
  for (int i = 5; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-servicename") == 0) serviceName = argv[i + 1];
  std::string line = "argv";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  Record(line);
  signal(SIGPIPE, SIG_IGN);
  KvDispatch = Dispatch;
  KvSetDisconnectHandler(RemoveSocket);
  kelmain(argc, argv);
}
