// The revision machinery: which filter converts a document, and running it. A
// filter program is started as a KEL service on a private socket and called once
// with command 1; a macro filter ("<name>.km") is handed to the host program over
// its socket, since only the host runs macros.
#include "revfilt.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "amktemp.h"
#include "errcodes.h"
#include "kvclient.h"
#include "kvdump.h"
#include "kvprocrun.h"
#include "ofruntime.h"
#include "kvvalue.h"
#include "xlt.h"

// Reads a document's first line for its kind and revision, derives a filter name from them and
// looks for that file in the suite's filter directory. Each reason not to convert returns 0 with
// the input path in out, before any output file exists. Once a filter is found, a fresh output
// file is made and the filter runs; an error from then on goes to KvError. The tables at the end
// translate between kinds, suffixes and application ids, and also supply the output file's suffix.
std::string KvSocketName;

namespace {

// Revision 3.2 documents are read as 4.0 ones: no filter exists between the two.
int RevisionKey(int revision) { return revision == 320 ? 400 : revision; }

// Three document kinds share the "wp" filters. An unknown kind gets "xx", so it is left
// unconverted unless a filter of that name exists.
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

// An empty setting counts as not set, both for RuveTempDir and for TMPDIR.
std::string TempDir() {
  if (RuveTempDir && *RuveTempDir) return RuveTempDir;
  const char* env = std::getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

// An empty file does not count as a filter, so the search goes on to the macro filter.
bool IsFilterFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// A new empty file in the directory, named after the template "<dir>/f%%%%%%%.<sfx>";
// the name is taken exclusively, so a file that appears meanwhile is never reused.
std::string CreateOutputFile(const std::string& dir, const std::string& suffix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Built anew on each attempt, because Amktemp replaces the pattern inside the string itself.
    std::string name = dir + DirSlash + "f%%%%%%%" + (suffix.empty() ? "" : "." + suffix);
    if (!Amktemp(name.data())) break;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    // Only a name already taken is worth another try; any other error would come back each time.
    if (errno != EEXIST) break;
  }
  // The code is taken from errno before the calls below can change it.
  const int code = ErrnoErr();
  KvError(code, XLT("Cannot make a temporary file"), dir.c_str());
}

}  // namespace

std::string FSFilterName(int docType, int fromRevision, int toRevision) {
  return std::string(FilterPrefix(docType)) + std::to_string(RevisionKey(fromRevision)) +
         std::to_string(RevisionKey(toRevision));
}

int FSFilterDocToAnyRev(const std::string& path, std::string& out, int targetRevision) {
  // Set first, so that each early return leaves the caller with a usable path.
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
  // Compared by key, so a 320 document with target 400 counts as current and no filter is looked
  // for.
  if (RevisionKey(info.version) == RevisionKey(targetRevision)) return 0;
  if (!RuveCorvexDir || !*RuveCorvexDir) return 0;
  const std::string slash = DirSlash && *DirSlash ? DirSlash : "/";
  std::string filter = std::string(RuveCorvexDir) + slash + "filters" + slash +
                       FSFilterName(info.docType, info.version, targetRevision);
  bool macro = false;
  // A filter program is preferred; the ".km" macro is tried only when there is none.
  if (!IsFilterFile(filter)) {
    filter += ".km";
    if (!IsFilterFile(filter)) return 0;
    macro = true;
  }

  const std::string tempDir = TempDir();
  const std::string result = CreateOutputFile(tempDir, SuffixFromDocType(info.docType));
  // The order of these six strings is the interface to the filters, so a change here breaks each
  // of them.
  KelData data = KvBuildArray("ssssss", path.c_str(), result.c_str(), tempDir.c_str(), RuveCorvexDir,
                              slash.c_str(), KvSocketName.c_str());
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KelData reply;
  if (macro) {
    KelData call = KvBuildArray("sv", filter.c_str(), data);
    reply = KvCallKvMain(KvSocketName.c_str(), "run_filter_for_filter$", call, &code, &text, &source);
    KvFreeData(call);
  } else {
    reply = KvKelCallProgram(filter.c_str(), data, &code, &text, &source);
  }
  KvFreeData(reply);
  if (code != 0) {
    // KvError does not come back here, so the unfinished output must be removed first.
    unlink(result.c_str());
    KvError(code, text, source);
  }
  out = result;
  return 1;
}

// AGetDefaultFileInfo returns the current revision, which becomes the target.
int FSFilterDocToCurRev(const std::string& path, std::string& out) {
  AFileInfo defaults;
  return FSFilterDocToAnyRev(path, out, AGetDefaultFileInfo(&defaults));
}

namespace {

struct DocKindRow {
  int docType;
  const char* suffix;
  int appid;
};
// Keyed by document type, unlike kFileKinds, whose numbers are host file kinds: a spreadsheet is
// A_DOC_SPREADSHEETS here and 2 there. An id of -1 means no application opens the kind.
constexpr DocKindRow kDocKinds[] = {
    {A_DOC_RIVAD, "kw", 105},     {A_DOC_GRAPHICS, "kg", 110},
    {A_DOC_SPREADSHEETS, "ks", 112}, {A_DOC_MACROS, "km", 185},
    {A_DOC_EQUATIONS, "ke", 208}, {A_DOC_QUERYDATA, "kq", -1},
    {A_DOC_BUILDER, "kb", -1},    {A_DOC_BUILDER_DISTRIBUTION, "kbd", -1},
    {A_DOC_BUILDER_TURBO, "kbo", -1}, {218, "kp", 110},
};

struct FileKindRow {
  int kind;
  const char* suffix;
};
constexpr FileKindRow kFileKinds[] = {
    {2, "ks"},  {5, "kg"},  {6, "kw"},  {8, "km"},   {10, "kq"}, {13, "ka"},  {14, "kpt"}, {15, "kM"},
    {16, "d"},  {17, "ke"}, {18, "kb"}, {19, "im"},  {20, "kbo"}, {21, "kp"}, {22, "kbd"},
};

}  // namespace

const char* SuffixFromDocType(int docType) {
  for (const DocKindRow& k : kDocKinds)
    if (k.docType == docType) return k.suffix;
  return "";
}

int GetAppidFromDocType(int docType) {
  for (const DocKindRow& k : kDocKinds)
    if (k.docType == docType) return k.appid;
  return -1;
}

const char* RuveSfxFromType(int kind) {
  for (const FileKindRow& k : kFileKinds)
    if (k.kind == kind) return k.suffix;
  return "";
}

// Gives a host file kind, not a document type, so the result does not fit SuffixFromDocType. A dot
// in a directory name also counts: "x.d/file" yields the unknown suffix "d/file" and so 0.
int DocTypeFromName(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot) return 0;
  for (const FileKindRow& k : kFileKinds)
    if (std::strcmp(k.suffix, dot + 1) == 0) return k.kind;
  return 0;
}
