#include "ssthimble.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docbuiltins.h"
#include "doclinks.h"
#include "kvregistry.h"
#include "kvsafefile.h"
#include "ssmacro.h"
#include "kvtaskcall.h"
#include "dedirexp.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "kvfontsetup.h"
#include "extdocinfo.h"
#include "isrlinks.h"
#include "kvhostmain.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "movefix.h"
#include "ssframe.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "kvfsnotice.h"
#include "kvtasks.h"
#include "marks.h"
#include "ofutil.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssprofile.h"
#include "ssxinit.h"
#include "suitedirs.h"
#include "uifiles.h"
#include "verify.h"
#include "refparse.h"
#include "uisvc.h"
#include "views.h"
#include "xlt.h"

namespace {

constexpr size_t kTextBuffer = 1025;  // option texts and paths

// The dump's end code of a link-less document and other non-error ends.
constexpr int kNoSuchView = 20647;

// A text option cut to its buffer.
std::string cut(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > kTextBuffer) s.resize(kTextBuffer);
  return s;
}

// A path option: refused (the task ends) when it does not fit the buffers.
const char* pathOption(SSX* ctx, const char* text) {
  if (std::strlen(text) >= kTextBuffer) {
    errno = ENAMETOOLONG;
    SSExitWithData(ctx, ErrnoErr(), text);
  }
  return text;
}

void setDocument(SSX* ctx, const char* path, bool titled) {
  SSSetDocPath(ctx, path);
  if (!titled) ssSetTaskText(ctx, &ctx->title, path);
  char dir[kTextBuffer + 1] = "", name[kTextBuffer + 1] = "", copy[kTextBuffer + 1];
  std::snprintf(copy, sizeof copy, "%s", path);
  KvParsePath(copy, dir, name);
  ssSetTaskText(ctx, &ctx->dispName, name);
}

const char* docPath(SSX* ctx) { return ctx->doc->filePath; }

// -g: the links as the host's list shows them, one a line.
void listLinks(SSX* ctx) {
  DocLinksList list{};
  SSGetLinks(ctx, ctx->listLinksArg, &list);
  for (int i = 0; i < list.linkCount; ++i)
    std::printf("link\t%s\t%s\t%s\n", list.links[i].name, list.links[i].source, list.links[i].path);
  for (int i = 0; i < list.objectCount; ++i) std::printf("object\t%s\n", list.objects[i].name);
  std::fflush(stdout);
  SSFreeLinksList(&list);
}

// -s: the host's changed list. The stand-in host's links dialog is its standard
// input: lines "<link name>\t<new path>"; links not named keep their paths.
void changeLinks(SSX* ctx) {
  DocLinksList list{};
  SSGetLinks(ctx, ctx->changeLinksArg, &list);
  char line[4096];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\r\n")] = 0;
    char* tab = std::strchr(line, '\t');
    if (!tab) continue;
    *tab = 0;
    for (int i = 0; i < list.linkCount; ++i)
      if (std::strcmp(list.links[i].name, line) == 0)
        std::snprintf(list.links[i].path, kTextBuffer, "%s", tab + 1);
  }
  SSChangeLinks(ctx, &list);
  SSFreeLinksList(&list);
}

}  // namespace

const char* SSArgStripWhite(SSX*, const char* text) {
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t' || *text == '-') ++text;
  return *text ? text : nullptr;
}

std::string ssMissingEditFont(SSFontLoader load) {
  const char* sizeText = GetProfileByCode(5374);
  int size = sizeText && *sizeText ? std::atoi(sizeText) : 12;
  if (size <= 0) size = 12;
  const struct {
    const char* face;
    int bold;
  } needed[] = {{kvDefaultSansSerifFont, 0}, {kvDefaultSansSerifFont, 1}, {"Zapf Dingbats", 1}};
  for (const auto& n : needed)
    if (!load(n.face, size, n.bold)) return std::string(n.face) + (n.bold ? " bold" : "");
  return {};
}

void SSCheckFonts(SSX* ctx) {
  const bool batchWork = ctx->batch || ctx->bgUpdate || ctx->listLinks || ctx->changeLinks ||
                         ctx->writeLinksLocal || ctx->dedirPath;
  if (batchWork || !std::getenv("DISPLAY")) return;
  const std::string missing = ssMissingEditFont(KvScreenFontLoads);
  if (missing.empty()) return;
  KvErrorMessage(0, 0, "Unable to load font. Aborting...", missing.c_str());
  THIMexit(0);
}

void SSSetAccessForNewDoc(SSX* ctx) {
  const mode_t mask = umask(0);
  umask(mask);
  auto code = [&](mode_t write, mode_t read) { return !(mask & write) ? 2 : !(mask & read) ? 1 : 0; };
  ctx->writable = 1;
  ctx->groupCode = code(S_IWGRP, S_IRGRP);
  ctx->othersCode = code(S_IWOTH, S_IROTH);
  ctx->hasFile = 1;
}

void SSSetAccessFromFile(SSX* ctx, const char* path) {
  ctx->hasFile = 1;
  char dir[kTextBuffer + 1] = "", name[kTextBuffer + 1] = "", copy[kTextBuffer + 1];
  std::snprintf(copy, sizeof copy, "%s", path);
  KvParsePath(copy, dir, name);
  struct stat st{};
  if (access(dir[0] ? dir : ".", W_OK) == 0 && access(path, W_OK) == 0 && stat(path, &st) == 0) {
    ctx->writable = 1;
    ctx->groupCode = st.st_mode & S_IWGRP ? 2 : st.st_mode & S_IRGRP ? 1 : 0;
    ctx->othersCode = st.st_mode & S_IWOTH ? 2 : st.st_mode & S_IROTH ? 1 : 0;
  } else {
    ctx->writable = 0;
    ctx->groupCode = ctx->othersCode = 1;
  }
}

int ConvertToAscii(SSX*, const char* path) {
  const char* suite = RuveCorvexDir;
  if (!suite || std::strlen(suite) + 32 > kTextBuffer || std::strlen(path) + 4 > kTextBuffer) return 10407;
  const std::string program = std::string(suite) + "/filters/sheetrevup";
  const std::string d = std::string("-d") + suite, i = std::string("-i") + path, o = std::string("-o") + path;
  const char* argv[] = {program.c_str(), d.c_str(), i.c_str(), o.c_str(), nullptr};
  return THIMpexec(argv) == 0 ? 0 : 10407;
}

int SSOpenDoc(SSX* ctx, const char* path, int* rev2) {
  *rev2 = 0;
  errno = 0;
  FILE* f = SSReadOnlyfopen(ctx, path, nullptr);
  if (!f) {
    const int code = ErrnoErr();
    if (code == 10254) {
      ctx->docFlags &= ~1u;
      SSSetAccessForNewDoc(ctx);
      return 0;
    }
    return code;
  }
  char line[4091] = "";
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  const int readError = !got && std::ferror(f) ? ErrnoErr() : 0;
  // A current document ends with the suite's ender line; a file cut short of it has
  // lost its end and is refused rather than loaded in part.
  bool ended = false;
  if (!readError && docIsRev3(ctx, line)) {
    char tail[129] = "";
    if (std::fseek(f, -128, SEEK_END) != 0) std::rewind(f);
    const size_t n = std::fread(tail, 1, sizeof tail - 1, f);
    tail[n] = 0;
    ended = std::strstr(tail, "*END SPREADSHEETS") != nullptr;
  }
  SSReadOnlyfclose(ctx, path, f);
  if (readError) return readError;
  if (docIsRev3(ctx, line) && !ended) return 10406;
  if (!docIsRev3(ctx, line)) {
    int needsConversion = 0;
    if (!docIsRev2(ctx, line, &needsConversion)) return 10406;
    std::fprintf(stderr, "%s\n", XLT("Opening a revision 2 spreadsheet"));
    *rev2 = 1;
    ctx->rev2 = 1;
    if (needsConversion) {
      if (int status = ConvertToAscii(ctx, path); status != 0) return status;
      *rev2 = 0;  // converted in place to the current form
    }
  }
  ctx->hasFile = 1;
  ctx->docFlags |= 1u;
  SSSetAccessFromFile(ctx, path);
  return 0;
}

// A window kept off the screen by a task option is served by no remote client either.
static void clearRemoteClient(SSX* ctx) {
  if (KvTask* t = KvTaskSlot(ctx->task)) t->remoteClient = 0;
}

int SSinit(SSX* ctx, int argc, char** argv) {
  ctx->exitCode = 20717;
  ctx->createOnly = ctx->bgUpdate = ctx->batch = ctx->runHook = 0;
  ctx->listLinks = ctx->changeLinks = ctx->writeLinksLocal = 0;
  if (!ctx->reload) {
    ssSetTaskText(ctx, &ctx->basePath, nullptr);
    ssSetTaskText(ctx, &ctx->title, "");
    ctx->slot = -1;
    ctx->winState = 3;
    ssSetTaskText(ctx, &ctx->dispName, XLT("Untitled"));
    // A remote client shows the window instead of the host's screen.
    if (const KvTask* t = TaskInfo(ctx->task); t && t->remoteClient) ctx->notShownLocally = ctx->batch = 1;
  }
  bool titled = false;
  int rev2 = 0;
  for (int index = 1; index < argc; ++index) {
    const char* p = SSArgStripWhite(ctx, argv[index]);
    while (p && *p) {
      const char letter = *p++;
      // An option with a value takes the rest of its argument, else the next one.
      auto value = [&]() -> const char* {
        const char* v = p;
        p = nullptr;
        if (*v) return v;
        return index + 1 < argc ? argv[++index] : "";
      };
      switch (letter) {
        case 'B': ctx->notShownLocally = ctx->batch = 1; clearRemoteClient(ctx); break;
        case 'D': ssSetTaskText(ctx, &ctx->basePath, cut(value()).c_str()); break;
        case 'L': ssSetTaskText(ctx, &ctx->localPath, pathOption(ctx, value())); ctx->writeLinksLocal = ctx->batch = 1; break;
        case 'O': ctx->docFlags |= 3u; break;
        case 'T': {
          const std::string t = cut(value());
          ssSetTaskText(ctx, &ctx->title, t.c_str());
          ssSetTaskText(ctx, &ctx->dispName, t.c_str());
          titled = true;
          break;
        }
        case 'M': ctx->startMacro = value(); break;
        case 'V': ssSetTaskText(ctx, &ctx->viewText, cut(value()).c_str()); break;
        case 'W': {
          const char* v = value();
          if (*v == 'P') {
            ctx->runHook = 1;
          } else {
            const int state = std::atoi(v);
            ctx->winState = state > 0 ? state : 3;
          }
          break;
        }
        case 'c':
        case 'f':
        case 'v': {
          const char* path = pathOption(ctx, value());
          if (letter == 'c') ctx->createOnly = 1;
          setDocument(ctx, path, titled);
          if (int status = SSOpenDoc(ctx, path, &rev2); status != 0) SSExitWithData(ctx, status, path);
          break;
        }
        case 'd': value(); ctx->bgUpdate = ctx->batch = ctx->backgroundTask = 1; break;
        case 'g': ctx->listLinksArg = std::atoi(value()); ctx->listLinks = 1; ctx->readOnly = 1; break;
        case 'm': ctx->dumpExternals = 1; break;
        case 'n': ctx->dedirOption = *value() == 'o'; break;
        case 'p': {
          const char* v = value();
          if (*v) ctx->slot = *v - 'A';
          break;
        }
        case 'q': ctx->notShownLocally = 1; clearRemoteClient(ctx); break;
        case 'r': ctx->readOnly = 1; ctx->lockMode = 0; break;
        case 's': ctx->changeLinksArg = std::atoi(value()); ctx->changeLinks = 1; break;
        case 't': ssSetTaskText(ctx, &ctx->iconTitle, cut(value()).c_str()); break;
        case 'w': ssSetTaskText(ctx, &ctx->dedirPath, pathOption(ctx, value())); ctx->readOnly = 1; ctx->batch = 1; break;
        case 'z': ctx->readOnly = 0; ctx->lockMode = 0; break;
        default: break;  // unknown letters are ignored
      }
    }
  }
  SSCheckFonts(ctx);

  // A copy: the load gives the document its own path field again.
  const std::string pathText = docPath(ctx);
  const char* path = pathText.c_str();
  const bool exists = (ctx->docFlags & 1u) && path[0];
  // The Dedir view written over the sheet it is made from would lose the sheet.
  if (ctx->dedirPath && KvSameFile(path, ctx->dedirPath))
    SSExitWithData(ctx, 4135, (std::string(ctx->dedirPath) + ": " + kKvOutputIsInput).c_str());
  // A window opened on a missing file starts a new sheet; a conversion of one would
  // write an empty view over its output.
  if (ctx->dedirPath && !exists) {
    errno = ENOENT;
    SSExitWithData(ctx, ErrnoErr(), (std::string(path) + ": " + std::strerror(ENOENT)).c_str());
  }
  if (exists) {
    if (int status = AFTaskLockFile(path, ctx->task, &ctx->readOnly, ctx->lockMode); status != 0)
      SSExitWithData(ctx, status, path);
  }
  if (!ctx->basePath) ssSetTaskText(ctx, &ctx->basePath, path);
  if (ctx->title && std::strstr(ctx->title, "->"))
    ctx->docFlags |= 2u;
  else
    ctx->docFlags &= ~2u;

  if (exists && !ctx->createOnly) {
    if (int status = LoadPellum(ctx, path, rev2, ctx->slot, ctx->dedirPath ? 1 : 0); status != 0)
      SSExitWithData(ctx, status, path);
    SSSetDocPath(ctx, path);
    ctx->hasFile = 1;
  } else {
    mkplate(ctx, 1);
    mkplate(ctx, 2);
  }
  // Other tasks showing this document (an inset of it, a link to it) learn that it is
  // open here for writing.
  if (exists && !ctx->bgUpdate && !ctx->readOnly && ctx->writable) {
    const KvTask* t = TaskInfo(ctx->task);
    if (!ctx->batch || (t && t->remoteClient)) FSPokeAll(path, 18);
  }
  if (ctx->listLinks) {
    listLinks(ctx);
    ctx->exitCode = 0;
    return 0;
  }
  if (ctx->curWin && !ctx->curWin->view) LoadView(ctx, "", ctx->curWin->curSheet);

  if (ctx->changeLinks) {
    changeLinks(ctx);
    ctx->exitCode = int16_t(DumpPellum(ctx, ctx->doc->revision, path, 1, 80, 0));
    return 0;
  }
  if (ctx->writeLinksLocal) {
    SSLocalizeLinks(ctx, ctx->dispName);
    ctx->writeLinksLocal = 0;
    ctx->exitCode = int16_t(DumpPellum(ctx, ctx->doc->revision, ctx->localPath, 1, 80, 0));
    return 0;
  }
  return ssInitLoadStuff(ctx, 0, ctx->createOnly, ctx->batch, ctx->viewText ? ctx->viewText : "",
                         ctx->dedirPath ? ctx->dedirPath : "", ctx->runHook);
}

int ssInitLoadStuff(SSX* ctx, int, int, int quiet, const char* viewText, const char* dedirPath, int runHook) {
  set_sigs();
  if (dedirPath && *dedirPath) {
    const char* view = "Current";
    int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
    if (viewText && *viewText && !PrsViewPlate(ctx, viewText, &view, &sheet)) {
      ctx->exitCode = kNoSuchView;
      return 0;
    }
    ctx->exitCode = int16_t(DumpWP(ctx, dedirPath, view, sheet, 0, nullptr));
    // A document that could not be written is named with the reason.
    if (ctx->exitCode) SSExitWithData(ctx, ctx->exitCode, dedirPath);
    return 0;
  }
  if ((ctx->docFlags & 1u) && !(ctx->docFlags & 2u)) {
    if (!quiet && !ctx->secondary) SSStatusMessage(ctx, XLT("Updating external links..."));
    UpdtISRs(ctx, 0, 1);
    UpdateLinkTimeStamps(ctx);
  }
  if (ctx->bgUpdate) {
    DoBackISRs(ctx);
    DelTemps(ctx);
    return 0;
  }
  if (runHook) SSExecuteHookMacro(ctx);
  if (!ctx->secondary) {
    ssSetAutoSaveAndLinkPoll(ctx);
    ssSetIntervalReCalc(ctx, nullptr);
  }
  ctx->reload = 0;
  return 1;
}

void DoBackISRs(SSX* ctx) {
  if (!ctx->doc->modified) ctx->exitCode = 0;
  ctx->savingInBackground = 1;
  SaveMem(ctx, 1);
  SSwriteTheFile(ctx, 0);
  ctx->exitCode = 0;
}

void SSExecuteHookMacro(SSX*) {
  uintptr_t result = 0;
  KelCallByName("run_win_hook$", &result, 1, uintptr_t(KvMakeIntData(0)));
  if (result) KvFreeData(KelData(result));
}

int SSShutDown(SSX* ctx) {
  const int32_t uid = ctx->uid;
  KvSetTaskSSXData(ctx->task, 0, KvFreeSSXbyPID, KvGetPIDfromSSX);
  return SSFreeSSXbyUID(uid);
}

namespace {

// The start macro works on this task's document: its context is the current one.
void runStartMacro(SSX* ctx) {
  if (!ctx->startMacro || !*ctx->startMacro) return;
  SetCurSSTask(ctx->task);
  KelRunStartMacro(ctx->startMacro);
}

}  // namespace

void SSthimble(int argc, char** argv) {
  KvMakeMeTopLevelTask(1);
  ssJVInstallNoteHooks();
  const int task = RuveTopPidFromPid(RuveMyPid());
  SSX* ctx = SSCreateMainSSX(task);
  if (!ctx) THIMexit(ErrnoErr());
  KvSetTaskSSXData(task, ctx->uid, KvFreeSSXbyPID, KvGetPIDfromSSX);
  ctx->reload = 0;
  if (!SSinit(ctx, argc, argv)) {
    const int code = ctx->exitCode;
    AFTaskUnlockFile(docPath(ctx), ctx->task, ctx->readOnly);
    SSShutDown(ctx);
    THIMexit(code);
  }
  ssPokeDialogs(ctx, 10306, docPath(ctx));
  // Under a display the task lives in its window's loop until the window closes;
  // without one it ends once loaded.
  if (!ctx->bgUpdate && std::getenv("DISPLAY") && mkwindow(ctx, ctx->winState, docPath(ctx), ctx->notShownLocally)) {
    // A remote client is set up once the window exists, and is sent every cell.
    if (const KvTask* t = TaskInfo(ctx->task); t && t->remoteClient) {
      SSJavaNotifyNewSSTask(ctx);
      SSactionAll(ctx, SSJVWinActionNoter, nullptr);
    }
    runStartMacro(ctx);
    ssRunEventLoop(ctx);
    SSJVCloseWindow(ctx);
    ssJVForget(ctx);
    SSRemoveWindow(ctx);
  } else {
    runStartMacro(ctx);
    KvTaskIdle(task);  // the host serves what it has for a task without a window
  }
  AFTaskUnlockFile(docPath(ctx), ctx->task, ctx->readOnly);
  SSShutDown(ctx);
  THIMexit(0);
}
