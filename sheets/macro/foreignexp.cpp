#include "foreignexp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dumpwrite.h"
#include "kvdatafile.h"
#include "kvhostmain.h"
#include "kvhostsvc.h"
#include "sshost.h"
#include "suitedirs.h"
#include "textimport.h"
#include "xlt.h"

namespace {

constexpr int kMacroFailed = 4135;
constexpr size_t kPathMax = 1027;
constexpr size_t kCommandMax = 4200;

int profileSwitch(int code, int unset) {
  const char* text = GetProfileByCode(code);
  return text && *text ? std::atoi(text) : unset;
}

// A temporary file of the host's folder, made exclusively and readable by its owner
// alone; false when none could be made.
bool tempFile(const char* prefix, char* out, size_t size) {
  const char* dir = RuveTempDir && *RuveTempDir ? RuveTempDir : "/tmp";
  if (std::snprintf(out, size, "%s/%sXXXXXX", dir, prefix) >= int(size)) return false;
  const int fd = mkstemp(out);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void setMode(const char* target, int group, int others) { chmod(target, KvChmodValueFromCodes(target, group, others)); }

}  // namespace

std::vector<std::string> ssExportArgs(const char* suiteDir, const char* errorFile, const char* dumpFile,
                                      const char* target, int format) {
  const std::string dir = suiteDir ? suiteDir : "";
  std::vector<std::string> args = {dir + "/sheetexp", std::string("-E") + errorFile, "-fd" + dir,
                                   std::string("-a") + dumpFile};
  const std::string path = target;
  const std::string delimiter = "-D" + std::to_string(SSAsciiDelimiter);
  switch (format) {
    case 2: args.push_back("-l" + path); break;
    case 3: args.push_back("-s" + path); break;
    case 4: args.push_back("-d" + path); break;
    case 5: args.push_back("-V" + path); break;
    case 6: args.insert(args.end(), {delimiter, "-A" + path}); break;
    case 7: args.insert(args.end(), {delimiter, "-C", "-A" + path}); break;
    case 8: args.insert(args.end(), {delimiter, "-R", "-A" + path}); break;
    case 9: args.push_back("-3" + path); break;
    case 10: args.push_back("-x3" + path); break;
    case 11: args.push_back("-r2" + path); break;
    case 12: args.push_back("-x4" + path); break;
    default: break;
  }
  if (format >= 5 && format <= 8) {
    if (profileSwitch(5356, 1) == 0) args.push_back("-U");
    if (profileSwitch(7386, 0) != 0) args.push_back("-Q");
  }
  return args;
}

KelData SSKelExport(SSX* ctx, KelData args) {
  const char* target = KvStrPtrFromArray(args, 0);
  if (!target) target = "";
  const int format = KvIntFromArray(args, 1);
  const int group = KvIntFromArray(args, 2), others = KvIntFromArray(args, 3);
  if (std::strlen(target) > kPathMax) KelStrAbort(kMacroFailed, XLT("Name too long"), target);
  char dump[kPathMax + 1], errors[kPathMax + 1];
  if (!tempFile("zzSS", dump, sizeof dump)) KelStrAbort(kMacroFailed, std::strerror(errno), target);
  if (!tempFile("zySS", errors, sizeof errors)) {
    unlink(dump);
    KelStrAbort(kMacroFailed, std::strerror(errno), target);
  }
  // The program writes over the error file made here; left empty it reads as success.
  DumpPellum(ctx, ctx->doc->revision, dump, 0, 80, 0);
  const std::vector<std::string> command = ssExportArgs(RuveCorvexDir, errors, dump, target, format);
  size_t length = 0;
  for (const std::string& a : command) length += a.size() + 1;
  char message[160] = "";
  int status = -1;
  if (length > kCommandMax) {
    std::snprintf(message, sizeof message, "%s", XLT("Name too long"));
  } else {
    std::vector<const char*> argv;
    for (const std::string& a : command) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    status = THIMpexec(argv.data());
    if (status != 0) std::snprintf(message, sizeof message, "%s %d\n", XLT("Save failed with exit code "), status);
  }
  if (status == 0) {
    if (FILE* f = std::fopen(errors, "r")) {
      char line[100] = "";
      if (std::fgets(line, sizeof line, f) && std::atoi(line) != 0) {
        if (!std::fgets(message, 100, f)) message[0] = '\0';
        status = -1;
      }
      std::fclose(f);
    }
  }
  unlink(errors);
  unlink(dump);
  setMode(target, group, others);
  if (status != 0) KelStrAbort(kMacroFailed, message, target);
  return KV_NULL;
}

int ssFileExists(const char* path) { return access(path, F_OK) != 0 && errno == ENOENT ? 0 : 1; }
