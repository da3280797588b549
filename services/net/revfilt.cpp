// The revision machinery: which filter program converts a document, and running it.
// A filter is started directly with fork and execv (never through a shell), with
// the input path, the output path, the temporary directory, the suite directory,
// the directory separator and the host's socket name as its arguments.
// (Macro filters, "<name>.km", need the macro interpreter and are not run here.)
#include "revfilt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "afileinfo.h"
#include "kvvalue.h"
#include "xlt.h"

namespace {

// Revision 3.2 documents are read as 4.0 ones: no filter exists between the two.
int RevisionKey(int revision) { return revision == 320 ? 400 : revision; }

const char* FilterPrefix(int docType) {
  switch (docType) {
    case A_DOC_RIVAD:
    case A_DOC_MACROS:
    case A_DOC_EQUATIONS: return "wp";
    case A_DOC_GRAPHICS: return "gr";
    case A_DOC_SPREADSHEETS: return "ss";
    case A_DOC_RASTER: return "im";
    case A_DOC_QUERYDATA: return "kq";
    case A_DOC_BUILDER: return "kb";
    default: return "xx";
  }
}

struct DocSuffix {
  int docType;
  const char* suffix;
};
constexpr DocSuffix kDocSuffixes[] = {
    {A_DOC_RIVAD, "kw"},     {A_DOC_GRAPHICS, "kg"},          {A_DOC_SPREADSHEETS, "ks"},
    {A_DOC_MACROS, "km"},    {A_DOC_EQUATIONS, "ke"},         {A_DOC_QUERYDATA, "kq"},
    {A_DOC_BUILDER, "kb"},   {A_DOC_BUILDER_DISTRIBUTION, "kbd"}, {A_DOC_BUILDER_TURBO, "kbo"},
    {218, "kp"},
};

const char* SuffixFromDocType(int docType) {
  for (const DocSuffix& s : kDocSuffixes)
    if (s.docType == docType) return s.suffix;
  return "";
}

std::string TempDir() {
  if (RuveTempDir && *RuveTempDir) return RuveTempDir;
  const char* env = std::getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

bool IsFilterProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
         access(path.c_str(), X_OK) == 0;
}

// Runs the filter and waits: its exit status, or 127 when a signal ended it.
int RunFilter(const std::string& filter, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(filter.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return errno;
  if (pid == 0) {
    execv(filter.c_str(), argv.data());
    _exit(errno ? errno : 127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return errno;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

}  // namespace

std::string FSFilterName(int docType, int fromRevision, int toRevision) {
  return std::string(FilterPrefix(docType)) + std::to_string(RevisionKey(fromRevision)) +
         std::to_string(RevisionKey(toRevision));
}

int FSFilterDocToAnyRev(const std::string& path, std::string& out, int targetRevision) {
  out = path;
  // A document that cannot be read is not converted; its reader reports the error.
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char line[300];
  bool haveLine = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!haveLine) return 0;

  AFileInfo info;
  int status = AFileInfoFromHeader(line, &info);
  if (status == A_HDR_NONE || status == A_HDR_STARLINE) return 0;
  if (RevisionKey(info.version) == RevisionKey(targetRevision)) return 0;
  if (!RuveCorvexDir || !*RuveCorvexDir) return 0;
  std::string filter = std::string(RuveCorvexDir) + "/filters/" +
                       FSFilterName(info.docType, info.version, targetRevision);
  if (!IsFilterProgram(filter)) return 0;

  std::string tempDir = TempDir();
  std::string suffix = SuffixFromDocType(info.docType);
  std::string name = tempDir + "/fXXXXXX" + (suffix.empty() ? "" : "." + suffix);
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = mkstemps(buf.data(), suffix.empty() ? 0 : int(suffix.size() + 1));
  if (fd < 0) KvError(10252 + errno, XLT("Cannot make a temporary file"), tempDir.c_str());
  close(fd);
  std::string result(buf.data());

  // The stand-in host listens on no socket yet: its name is passed empty.
  int exitStatus = RunFilter(filter, {path, result, tempDir, RuveCorvexDir, "/", ""});
  if (exitStatus != 0) {
    unlink(result.c_str());
    std::string message = std::string(XLT("Revision filter failed with exit status ")) +
                          std::to_string(exitStatus);
    KvError(exitStatus, message.c_str(), filter.c_str());
  }
  out = result;
  return 1;
}

int FSFilterDocToCurRev(const std::string& path, std::string& out) {
  AFileInfo defaults;
  return FSFilterDocToAnyRev(path, out, AGetDefaultFileInfo(&defaults));
}
