// The clipboard against another X client: xclip fetches what the document offers
// and offers text for the document to paste, on the display the tests run on (the
// cases are skipped without one). Also the document's own copy pasted directly, a
// cut that completes only once fetched, the exit clipboard, and KEL tables entered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cellput.h"
#include "clipboard.h"
#include "clipobj.h"
#include "funcs.h"
#include "objlist.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"

// The toolkit's own start-up allocations live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libX11\n"
         "leak:libpango\nleak:libcairo\n";
}

namespace {

bool haveDisplay() { return std::getenv("DISPLAY") && KvSelectionInit() == 1; }

// The display's CLIPBOARD is one for every program on it: test programs that run side
// by side on the same display take turns.
struct DisplayTurn {
  int fd = -1;
  DisplayTurn() {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (char& c : display)
      if (c == '/' || c == ':') c = '_';
    fd = open(("/tmp/kvclipboard-" + display + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0) flock(fd, LOCK_EX);
  }
  ~DisplayTurn() {
    if (fd >= 0) close(fd);
  }
};

// Runs xclip with the arguments while this process answers selection requests;
// its standard output. input, when given, is its standard input.
std::string xclip(const std::vector<std::string>& args, const std::string* input = nullptr, pid_t* keep = nullptr) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    if (keep) dup2(out[1], 2);
    dup2(in[0], 0);
    close(out[0]);
    close(in[1]);
    std::vector<char*> argv{const_cast<char*>("xclip")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("xclip", argv.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  if (input && write(in[1], input->data(), input->size()) != ssize_t(input->size())) return "write failed";
  close(in[1]);
  std::string text;
  // Reads what the client writes while this process answers its requests, until it
  // closes its output or, for an owner, says on its error output that it holds the
  // selection.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  for (int i = 0; i < 1000 && !(keep && text.find("Waiting") != std::string::npos); ++i) {
    KvPumpSelections();
    pollfd p{out[0], POLLIN, 0};
    poll(&p, 1, 10);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    if (n == 0) break;
  }
  if (keep) {
    *keep = pid;
    close(out[0]);
    return text;
  }
  close(out[0]);
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return text;
}

struct Sheet {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  Sheet() { ssLoadVocabulary(ctx); }
  // A closing document hands its clipboard to the host.
  ~Sheet() { SSExitClipboard(ctx); }
  void typed(int col, int row, const std::string& entry) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    ASSERT_NE(LoadCell(ctx, entry.c_str()), 0u);
  }
  const CellObj* cell(int col, int row) { return CellPtr(ctx, GetCell(ctx, col, row, 0)); }
  std::string text(int col, int row) {
    const CellObj* c = cell(col, row);
    const char* t = c && CellIsText(ctx, c->kind) ? StrText(ctx, c->content) : nullptr;
    return t ? t : "";
  }
  double value(int col, int row) { return cell(col, row) ? cell(col, row)->value : -1; }
  // A1:C2 with B1 empty: a, c / d, e, f.
  void fill() {
    typed(0, 0, "a");
    typed(2, 0, "c");
    typed(0, 1, "d");
    typed(1, 1, "e");
    typed(2, 1, "f");
  }
  void copy(Rng r, int cut = 0) {
    ctx->doc->clipState = cut ? 2 : 1;
    ctx->doc->clipRange = r;
    ssRegisterSelectionTargets(ctx, 1);
  }
};

TEST(Clipboard, AnotherClientFetchesTheCopiedRangeAsText) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  Sheet s;
  s.fill();
  s.copy(Rng{0, 1, 0, 0, 2, 0});
  EXPECT_TRUE(ssIOwnSelection(s.ctx));
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "a\t\tc\nd\te\tf");
  const std::string targets = xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
  for (const char* t : {"_KV_SS_FILE", "_KV_WP_FILE", "_KV_KEL_DATA", "STRING", "LENGTH"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
  // The native form is the clipboard text of the range.
  const std::string native = xclip({"-o", "-selection", "clipboard", "-t", "_KV_SS_FILE"});
  EXPECT_NE(native.find("ClipBoard File:"), std::string::npos) << native;
  // A text past 254 characters keeps its place; LENGTH counts what STRING sends.
  const std::string longText(300, 'x');
  s.typed(1, 0, longText);
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "a\t" + longText + "\tc\nd\te\tf");
  KvXferRequest length{};
  length.target = KvXA_LENGTH;
  length.clipboard = 1;
  SSnewXferOut(ssSelectionWindow(s.ctx), &length, s.ctx);
  EXPECT_EQ(length.length, ("a\t" + longText + "\tc\nd\te\tf").size());
  // Nothing copied: every request is refused.
  s.ctx->doc->clipState = 0;
  KvXferRequest text{};
  text.target = KvXA_STRING;
  text.clipboard = 1;
  SSnewXferOut(ssSelectionWindow(s.ctx), &text, s.ctx);
  EXPECT_EQ(text.target, 0);
}

TEST(Clipboard, TextOfAnotherClientIsPastedIntoCells) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  Sheet s;
  const std::string input = "1\t2\n3";
  pid_t owner = -1;
  xclip({"-i", "-selection", "clipboard", "-t", "STRING", "-quiet"}, &input, &owner);
  int pasted = 0;
  const int status = XferPaste(s.ctx, "B5", 0, 0, &pasted, 0, 0);
  kill(owner, SIGTERM);
  waitpid(owner, nullptr, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(pasted, 1);
  EXPECT_EQ(s.value(1, 4), 1);
  EXPECT_EQ(s.value(2, 4), 2);
  EXPECT_EQ(s.value(1, 5), 3);
  EXPECT_EQ(s.cell(2, 5), nullptr);
}

TEST(Clipboard, ACutCompletesOnlyOnceFetched) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  Sheet s;
  s.fill();
  s.copy(Rng{0, 1, 0, 0, 2, 0}, 1);
  KvPumpSelections();
  EXPECT_EQ(s.text(0, 0), "a");   // still there until another client has it
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "a\t\tc\nd\te\tf");
  EXPECT_EQ(s.cell(0, 0), nullptr);
  EXPECT_EQ(s.cell(2, 1), nullptr);
  EXPECT_EQ(s.ctx->doc->clipState, 0);
}

TEST(Clipboard, TheDocumentsOwnCopyIsPastedDirectly) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  Sheet s;
  s.fill();
  s.copy(Rng{0, 1, 0, 0, 2, 0});
  int pasted = 0;
  EXPECT_EQ(XferPaste(s.ctx, "E1,E10", 0, 0, &pasted, 0, 0), 0);
  EXPECT_EQ(s.text(4, 0), "a");
  EXPECT_EQ(s.text(6, 1), "f");
  EXPECT_EQ(s.text(4, 9), "a");
  // The own cut is moved by the paste.
  s.copy(Rng{0, 1, 0, 0, 2, 0}, 1);
  EXPECT_EQ(XferPaste(s.ctx, "A20", 0, 0, &pasted, 0, 0), 0);
  EXPECT_EQ(s.text(0, 19), "a");
  EXPECT_EQ(s.cell(0, 0), nullptr);
}

TEST(Clipboard, TheExitClipboardOutlivesTheDocument) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  {
    Sheet s;
    s.fill();
    s.copy(Rng{0, 1, 0, 0, 2, 0});
    SSExitClipboard(s.ctx);
    EXPECT_FALSE(ssIOwnSelection(s.ctx));
  }
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "a\t\tc\nd\te\tf");
}

TEST(Clipboard, KelTablesAreEnteredByColumnType) {
  Sheet s;
  KelData rows = KvMakeArray(2);
  rows = KvWriteArray(rows, 0, KvAddStrToArray(KvAddFloatToArray(KvMakeArray(2), 0, 12), 1, "=5"));
  rows = KvWriteArray(rows, 1, KvMakeFloatData(7));   // a single value: one cell
  KelData columns = KvMakeArray(2);
  columns = KvWriteArray(columns, 0, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Code"), 2, 6));
  columns = KvWriteArray(columns, 1, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Sum"), 2, 0));
  KelData header = KvWriteArray(KvMakeArray(2), 1, columns);
  s.ctx->curWin->openCell = Coord{0, 0, 0};
  ASSERT_EQ(SSDoReadKelData(s.ctx, rows, header, 0, 1), 1);
  EXPECT_EQ(s.text(0, 0), "Code");
  EXPECT_EQ(s.text(1, 0), "Sum");
  EXPECT_EQ(s.text(0, 1), "12");   // a text column
  EXPECT_EQ(s.text(1, 1), "=5");   // a formula text is entered as text
  EXPECT_EQ(s.text(0, 2), "7");   // a single value takes the first column's type
  KvFreeData(rows);
  KvFreeData(header);
  char clean[8];
  rmvTabsAndNewLines(s.ctx, "a\tb\nc d e", clean, sizeof clean);
  EXPECT_STREQ(clean, "a b c d");
}

// The data-document package stands in: it reads the received query document, which it
// is given as a file, into a table of one text column and one number column.
std::string gQueryPath, gQueryData;
int queryPackage(const char* name, uintptr_t* result, uintptr_t args) {
  if (std::string(name) != "dbase_get_data_from_file@") return KEL_NO_SUCH_FUNCTION;
  gQueryPath = KvStrPtrFromArray(args, 0);
  std::ifstream in(gQueryPath);
  std::getline(in, gQueryData);
  if (gQueryData != "select") return 1;
  KelData rows = KvMakeArray(1);
  rows = KvWriteArray(rows, 0, KvAddFloatToArray(KvAddStrToArray(KvMakeArray(2), 0, "07"), 1, 3));
  KelData columns = KvMakeArray(2);
  columns = KvWriteArray(columns, 0, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Code"), 2, 6));
  columns = KvWriteArray(columns, 1, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Qty"), 2, 0));
  *result = KvWriteArray(KvWriteArray(KvMakeArray(2), 0, rows), 1, KvWriteArray(KvMakeArray(2), 1, columns));
  return 0;
}

TEST(Clipboard, AReceivedQueryDocumentIsEnteredAsItsTable) {
  Sheet s;
  const KelInterpreter before = KelSetInterpreter(queryPackage);
  for (const char* data : {"select\n", "broken\n"}) {
    const bool good = std::string(data) == "select\n";
    KvXferRequest request{};
    request.target = KvXA_QUERY_DATA;
    FSWriteFileObj(&request.file, data, std::strlen(data));
    s.ctx->curWin->openCell = Coord{4, 1, 0};
    EXPECT_EQ(SSReadQueryData(s.ctx, &request, 0), good ? 1 : 0) << data;
    EXPECT_EQ(gQueryData + "\n", data);
    EXPECT_NE(access(gQueryPath.c_str(), F_OK), 0) << "the temporary file stays";
  }
  EXPECT_EQ(s.text(1, 4), "07");   // no heading row, the text column keeps its text
  EXPECT_EQ(s.value(2, 4), 3);
  // Through the transfer entry, whose targets are the display's atoms.
  if (haveDisplay()) {
    s.ctx->curWin->openCell = Coord{0, 0, 0};
    KvXferRequest request{};
    request.target = KvXA_QUERY_DATA;
    FSWriteFileObj(&request.file, "select\n", 7);
    EXPECT_EQ(SSnewXferIn(s.ctx, &request, 0), 1);
    EXPECT_EQ(s.text(0, 0), "07");
    EXPECT_EQ(s.ctx->doc->modified, 1);
  }
  KelSetInterpreter(before);
}

// An object placed on the sheet with its document's bytes, selected and copied (or cut).
SSObj* placed(Sheet& s, const char* name, int kind, const std::string& bytes, int sheet = 0) {
  SSObj* obj = SSCreateObj(s.ctx, name, kind, nullptr, 0, sheet);
  obj->bytes = static_cast<unsigned char*>(TaskAlloc(s.ctx->om.heap, bytes.size() + 1));
  std::memcpy(obj->bytes, bytes.data(), bytes.size());
  obj->length = bytes.size();
  return obj;
}
void selectObj(Sheet& s, const char* name, int state) {
  std::snprintf(s.ctx->doc->selObjName, sizeof s.ctx->doc->selObjName, "%s", name);
  s.ctx->doc->clipState = state;
  ssRegisterSelectionTargets(s.ctx, 1);
}

// The macro layer's document types: 2 is a graphics document.
int appTypes(const char* name, uintptr_t* result, uintptr_t) {
  if (std::string(name) != "KV_APP_TYPE_FROM_DOC_TYPE@") return KEL_NO_SUCH_FUNCTION;
  *result = KvMakeIntData(2);
  return 0;
}

TEST(ClipboardObjects, AnotherClientFetchesTheSelectedObjectsDocument) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  Sheet s;
  const std::string picture("GR\0\x01picture", 11);
  placed(s, "Graphics1", SSOBJ_GRAPHICS, picture);
  selectObj(s, "Graphics1", 1);
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "_KV_GR_FILE"}), picture);
  // A linked object gives its file's bytes.
  char path[] = "/tmp/linkedXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "linked bytes", 12), 12);
  close(fd);
  SSCreateObj(s.ctx, "Equation1", SSOBJ_EQUATION, path, 1, 0);
  selectObj(s, "Equation1", 1);
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "_KV_EQN_FILE"}), "linked bytes");
  unlink(path);
  // A cut object is released once the other client has it.
  selectObj(s, "Graphics1", 2);
  EXPECT_NE(GetNamedObj(s.ctx, "Graphics1"), nullptr);
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "_KV_GR_FILE"}), picture);
  EXPECT_EQ(GetNamedObj(s.ctx, "Graphics1"), nullptr);
  EXPECT_EQ(s.ctx->doc->selObjName[0], '\0');
  EXPECT_EQ(s.ctx->doc->clipState, 0);
  // A button gives nothing, and the range's targets are not answered for an object.
  placed(s, "Button1", SSOBJ_BUTTON, "button");
  std::snprintf(s.ctx->doc->selObjName, sizeof s.ctx->doc->selObjName, "Button1");
  for (intptr_t target : {KvXA_GEGE_FILE, KvXA_STRING}) {
    KvXferRequest request{};
    request.target = target;
    request.clipboard = 1;
    SSnewXferOut(ssSelectionWindow(s.ctx), &request, s.ctx);
    EXPECT_EQ(request.target, 0);
  }
  KvXferRequest request{};
  request.target = KvXA_GEGE_FILE;
  EXPECT_EQ(SSWriteGraphicObjToClipBoard(s.ctx, &request, "Button1"), 0);
  EXPECT_EQ(request.target, 0);
  EXPECT_EQ(request.done, 1);
}

TEST(ClipboardObjects, AnotherOwnersDocumentBecomesAnObjectAtTheCurrentCell) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  char dir[] = "/tmp/objpasteXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keptTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir, 1);
  const KelInterpreter before = KelSetInterpreter(appTypes);
  {
    Sheet s;
    const std::string input("\x01\x02picture bytes", 15);
    pid_t owner = -1;
    xclip({"-i", "-selection", "clipboard", "-t", "_KV_GR_FILE", "-quiet"}, &input, &owner);
    int pasted = 0;
    const int status = XferPaste(s.ctx, "C4", 0, 0, &pasted, 0, 0);
    kill(owner, SIGTERM);
    waitpid(owner, nullptr, 0);
    ASSERT_EQ(status, 0);
    const SSObj* obj = GetNamedObj(s.ctx, "Graphics1");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->kind, SSOBJ_GRAPHICS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(obj->bytes), obj->length), input);
    EXPECT_EQ(obj->anchorRow, 3);
    EXPECT_EQ(obj->anchorCol, 2);
    EXPECT_EQ(obj->isNew, 1);
    EXPECT_EQ(obj->path, nullptr);
    EXPECT_EQ(s.ctx->doc->modified, 1);
  }
  KelSetInterpreter(before);
  // The temporary file of an embedded object is gone.
  EXPECT_EQ(rmdir(dir), 0) << "files left in " << dir;
  if (oldTmp) setenv("TMPDIR", keptTmp.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(ClipboardObjects, TheDocumentsOwnObjectIsCopiedOrMoved) {
  Sheet s;
  SSObj* old = placed(s, "Graphics1", SSOBJ_GRAPHICS, "bytes");
  old->flags[0] |= OBJ_F1_HIDDEN | OBJ_F1_LOCKED;
  old->flags[1] |= OBJ_F2_PRINT;
  old->srcWidth = 40;
  old->srcHeight = 30;
  old->dstWidth = 80;
  old->dstHeight = 60;
  old->hScale = old->vScale = 200;
  mkplate(s.ctx, 1);
  s.ctx->curWin->openCell = Coord{5, 1, 0};
  SSHandleObjCopyMove(s.ctx, 1, "Graphics1");
  const SSObj* copy = GetNamedObj(s.ctx, "Graphics2");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->kind, SSOBJ_GRAPHICS);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->bytes), copy->length), "bytes");
  EXPECT_EQ(copy->flags[0] & (OBJ_F1_HIDDEN | OBJ_F1_LOCKED), OBJ_F1_HIDDEN | OBJ_F1_LOCKED);
  EXPECT_EQ(copy->flags[1] & OBJ_F2_PRINT, OBJ_F2_PRINT);
  EXPECT_EQ(copy->dstWidth, 80);
  EXPECT_EQ(copy->srcHeight, 30);
  EXPECT_EQ(copy->hScale, 200);
  EXPECT_EQ(copy->anchorRow, 5);
  EXPECT_EQ(copy->isNew, 1);
  EXPECT_EQ(ssGetNumObjs(s.ctx, 0), 2);
  // A cut moves the object itself to the current sheet.
  s.ctx->curWin->openCell = Coord{2, 3, 1};
  SSHandleObjCopyMove(s.ctx, 2, "Graphics1");
  EXPECT_EQ(ssGetNumObjs(s.ctx, 0), 1);
  ASSERT_EQ(ssGetNumObjs(s.ctx, 1), 1);
  EXPECT_EQ(ssGetObjList(s.ctx, 1)[0], old);
  EXPECT_EQ(old->sheet, 1);
  EXPECT_EQ(old->anchorCol, 3);
  EXPECT_EQ(old->dstWidth, 80);   // 40 at 200 per cent
  EXPECT_EQ(s.ctx->doc->modified, 1);
}

}  // namespace
