// The calls run in one macro task of the host, whose task data names the graphic the
// document was read into: that is where a null graphic handle leads.
#include "kvgrcall.h"

#include <cstdio>
#include <cstring>

#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "kvfontsetup.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Run {
  const std::vector<std::pair<std::string, std::string>>* calls = nullptr;
  const KvShlibEntry* table = nullptr;
  std::string document, savePath;
  int status = 0;
};
Run* gRun = nullptr;

// [handle, path] to one of the module's file built-ins (an entry of its table, or a
// macro of its packages when the name ends in "@"): 0, or the reported error.
int fileCall(const char* entry, KelData handle, const std::string& path) {
  KelCallError error;
  KelData args = KvAddStrToArray(KvAddDataToArray(KvMakeArray(2), 0, KvCopyData(handle)), 1, path.c_str());
  KelData result = KV_NULL;
  const KelPackageMacro* macro = entry[std::strlen(entry) - 1] == '@' ? KelFindPackageMacro(entry) : nullptr;
  const bool ok = macro ? KelCallPackageMacro(*macro, args, &result, &error)
                        : KvCallModuleEntry(gRun->table, entry, args, &result, &error);
  KvFreeData(args);
  KvFreeData(result);
  if (ok) return 0;
  if (error.path.empty()) error.path = path;
  return KvCallReport(error);
}

// A picture (any file that is neither a graphics document's text nor a compound
// document) is read by the host's image reader into a pixel image; a file that cannot
// be opened goes to the document reader, whose error names it.
bool isPicture(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[4] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const unsigned char compound[4] = {0xD0, 0xCF, 0x11, 0xE0};
  return n > 0 && head[0] != '*' && !(n == 4 && std::memcmp(head, compound, 4) == 0);
}

void callerMain(int, char**) {
  Run& run = *gRun;
  KelCallError error;
  KelData none = KvMakeArray(0), handle = KV_NULL;
  const bool made = KvCallModuleEntry(run.table, "KelbCreateGraphic", none, &handle, &error);
  KvFreeData(none);
  if (!made) {
    run.status = KvCallReport(error);
    return;
  }
  const char* reader = isPicture(run.document) ? "READ_RASTER_FILE@" : "KelbReadGraphicFile";
  if ((run.status = fileCall(reader, handle, run.document)) == 0) {
    // The graphic is this task's window graphic for the calls.
    KvSetTaskData(THIMpid(), intptr_t(KvIntFromDataPtr(handle)), nullptr, nullptr);
    for (const auto& [name, file] : *run.calls)
      if ((run.status = KvCallOne(name, file, run.table)) != 0) break;
    KvSetTaskData(THIMpid(), 0, nullptr, nullptr);
    if (run.status == 0 && !run.savePath.empty()) run.status = fileCall("KelbWriteGraphicFile", handle, run.savePath);
  }
  KelData destroy = KvAddDataToArray(KvMakeArray(1), 0, KvCopyData(handle)), gone = KV_NULL;
  KvCallModuleEntry(run.table, "KelbDestroyGraphic", destroy, &gone, &error);
  KvFreeData(destroy);
  KvFreeData(gone);
  KvFreeData(handle);
}

}  // namespace

int KvGrModuleCall(const void* exports, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls, const std::string& savePath) {
  const auto* table = static_cast<const KvShlibEntry*>(exports);
  auto install = reinterpret_cast<int (*)()>(KvModuleEntry(table, "GEKelInstall"));
  if (!install || !KvModuleEntry(table, "KelbReadGraphicFile")) {
    std::fprintf(stderr, "kvhost: the module is no graphics module\n");
    return 2;
  }
  install();
  // A graphic's texts are measured through the font layer, which a window sets up
  // when it opens: a task without one sets it up here, before its document is read,
  // so that its text boxes keep frames that hold their text.
  KvHostFontSetup();
  Run run;
  run.calls = &calls;
  run.table = table;
  run.document = document;
  run.savePath = savePath;
  gRun = &run;
  const int status = KvCallInCallerTask(callerMain, &run.status);
  gRun = nullptr;
  return status;
}
