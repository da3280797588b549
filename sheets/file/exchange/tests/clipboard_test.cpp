// The clipboard against another X client: xclip fetches what the document offers
// and offers text for the document to paste, on the display the tests run on (the
// cases are skipped without one). Also the document's own copy pasted directly, a
// cut that completes only once fetched, the exit clipboard, and KEL tables entered.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "attrpool.h"
#include "cellput.h"
#include "clipboard.h"
#include "clipobj.h"
#include "docpos.h"
#include "funcs.h"
#include "kelbdata.h"
#include "kvclipkel.h"
#include "objlist.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "xserver.h"
#include "zarray.h"
#include "startup.h"
// Last: the X headers define names (None, Status) that the headers above use.
#include <gdk/gdkx.h>

// The toolkit's own start-up allocations live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libX11\n"
         "leak:libpango\nleak:libcairo\n";
}

namespace {

// The display's CLIPBOARD is one for every program on it: this program takes its own
// server, so test programs that run side by side never take each other's selections.
bool haveDisplay() {
  if (!std::getenv("DISPLAY")) return false;
  static kvtesting::PrivateXServer server({"-screen", "0", "1024x768x24"});
  static const bool set = !server.display().empty() && setenv("DISPLAY", server.display().c_str(), 1) == 0;
  return set && KvSelectionInit() == 1;
}

// A closing document takes the clipboard once more for its exit clipboard: that request
// reaches the server before the test ends.
struct DisplayTurn {
  ~DisplayTurn() { gdk_flush(); }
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

// Whether the X server has given the CLIPBOARD to a window of another client (the
// toolkit keeps a foreign wrapper of any window it has answered, and a new client may
// be given the same window number). xclip says it is waiting for requests before its
// claim has left its output buffer, so a paste made on its word alone may still reach
// the owner before it.
bool anotherClientOwnsTheClipboard() {
  GdkDisplay* display = gdk_display_get_default();
  const Window owner =
      XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD"));
  GdkWindow* known = owner != None ? gdk_window_lookup_for_display(display, owner) : nullptr;
  return owner != None && (!known || gdk_window_get_window_type(known) == GDK_WINDOW_FOREIGN);
}

// Another client offers the input as the target; the document pastes the clipboard
// at the range once that client owns it. The paste's result.
int pasteFromClient(Sheet& s, const char* target, const std::string& input, const char* at, int* pasted) {
  pid_t owner = -1;
  xclip({"-i", "-selection", "clipboard", "-t", target, "-quiet"}, &input, &owner);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!anotherClientOwnsTheClipboard() && std::chrono::steady_clock::now() < deadline) {
    KvPumpSelections();
    poll(nullptr, 0, 5);
  }
  const int status = XferPaste(s.ctx, at, 0, 0, pasted, 0, 0);
  kill(owner, SIGTERM);
  waitpid(owner, nullptr, 0);
  return status;
}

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
  int pasted = 0;
  const int status = pasteFromClient(s, "STRING", input, "B5", &pasted);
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

// The text form shows each cell as the grid does, in its number style and
// precision: a currency, a date, a time, the document's default for a cell without
// a style of its own.
TEST(Clipboard, TheTextFormShowsNumbersInTheirStyles) {
  Sheet s;
  const struct { const char* entry; StyleRecord style; const char* shown; } cells[] = {
      {"1234.5678", {5, 2, 0, 0}, "$1,234.57"},  {"36526", {8, 4, 0, 0}, "01/01/00"},
      {"0.75", {10, 3, 0, 0}, "18:00"},          {"0.256", {7, 1, 0, 0}, "25.6%"},
      {"-1234.5", {6, 0, 0, 0}, "(1,235)"},       {"1234.5", {4, 2, 0, 0}, "1.23e+03"},
      {"2.5", {3, 3, 0, 0}, "2.500"},             {"1", {1, 0, 0, 0}, "TRUE "},
      {"3.7", {9, 0, 0, 0}, "*** "},              {"1234.5678", {0, 0, 0, 0}, "1234.5678"},
      {"=2/3", {2, 2, 0, 0}, "0.67"},             {"=1/0", {5, 2, 0, 0}, "ERR#DIV/0"},
      {"1e300", {8, 4, 0, 0}, "1e+300 "},
  };
  for (size_t i = 0; i < std::size(cells); ++i) {
    s.typed(int(i), 0, cells[i].entry);
    if (cells[i].style.code) ssSetCellStyle(s.ctx, const_cast<CellObj*>(s.cell(int(i), 0)), &cells[i].style);
  }
  ReCalc(s.ctx, 0);
  std::string want;
  for (const auto& c : cells) want += std::string(want.empty() ? "" : "\t") + c.shown;
  const Rng row{0, 0, 0, 0, int16_t(std::size(cells) - 1), 0};
  EXPECT_EQ(ssRangeText(s.ctx, &row), want);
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
  obj->buf = static_cast<unsigned char*>(TaskAlloc(s.ctx->om.heap, bytes.size() + 1));
  std::memcpy(obj->buf, bytes.data(), bytes.size());
  obj->bufLen = bytes.size();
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
    int pasted = 0;
    const int status = pasteFromClient(s, "_KV_GR_FILE", input, "C4", &pasted);
    ASSERT_EQ(status, 0);
    const SSObj* obj = GetNamedObj(s.ctx, "Graphics");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->type, SSOBJ_GRAPHICS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(obj->buf), obj->bufLen), input);
    EXPECT_EQ(obj->rng.row1, 3);
    EXPECT_EQ(obj->rng.col1, 2);
    EXPECT_TRUE(obj->flags[3] & OBJ_F4_REDRAW);
    EXPECT_EQ(obj->path, nullptr);
    EXPECT_EQ(s.ctx->doc->modified, 1);
  }
  KelSetInterpreter(before);
  // The temporary file of an embedded object is gone.
  EXPECT_EQ(rmdir(dir), 0) << "files left in " << dir;
  if (oldTmp) setenv("TMPDIR", keptTmp.c_str(), 1); else unsetenv("TMPDIR");
}

// The temporary directory of a test, given back empty: every temporary file is gone.
struct OwnTmpDir {
  char dir[32] = "/tmp/objclipXXXXXX";
  std::string kept;
  bool hadOne;
  OwnTmpDir() : hadOne(std::getenv("TMPDIR") != nullptr) {
    if (hadOne) kept = std::getenv("TMPDIR");
    if (mkdtemp(dir)) setenv("TMPDIR", dir, 1);
  }
  ~OwnTmpDir() {
    if (hadOne) setenv("TMPDIR", kept.c_str(), 1); else unsetenv("TMPDIR");
  }
  bool empty() const { return rmdir(dir) == 0; }
};

// Equation documents (207) belong to the equation application (6), others are graphics.
int docApps(const char* name, uintptr_t* result, uintptr_t arg) {
  if (std::string(name) != "KV_APP_TYPE_FROM_DOC_TYPE@") return KEL_NO_SUCH_FUNCTION;
  *result = KvMakeIntData(KvIntFromArray(arg, 0) == 207 ? 6 : 2);
  return 0;
}

KelData decoded(const KvXferRequest& request) {
  auto* text = static_cast<char*>(std::malloc(request.file.data.size() + 1));
  std::memcpy(text, request.file.data.data(), request.file.data.size());
  return KelReadDataFromBuffer(0, text, int(request.file.data.size()));
}

TEST(ClipboardObjects, AnInsetDescriptionCarriesTheObjectToAnotherDocument) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  OwnTmpDir tmp;
  const KelInterpreter before = KelSetInterpreter(docApps);
  {
    Sheet from, to;
    const std::string picture("GR\0\x01picture", 11);
    SSObj* obj = placed(from, "Graphics1", SSOBJ_GRAPHICS, picture);
    obj->docType = 201;
    obj->macro = ssObjStrCopy(from.ctx, "on_click");
    obj->filterMacro = ssObjStrCopy(from.ctx, "gr_filter");
    obj->xScale = 150;
    obj->yScale = 50;
    ssObjSetClipMode(obj, 2);
    obj->flags[2] |= OBJ_F3_PROPORTIONAL | OBJ_F3_CENTERED;
    obj->sourceInfo = KvAddStrToArray(KvMakeArray(5), 2, "extent");
    KvXferRequest request{};
    request.target = KvXA_INSET;
    request.clipboard = 1;
    ASSERT_EQ(SSWriteGraphicObjToClipBoard(from.ctx, &request, "Graphics1"), 1);
    ASSERT_EQ(request.target, KvXA_INSET);
    KelData inset = decoded(request);
    ASSERT_EQ(KvArraySize(inset), 13);
    EXPECT_STREQ(KvStrPtrFromArray(inset, 0), "embedded");
    EXPECT_EQ(KvIntFromArray(inset, 1), 201);
    EXPECT_EQ(KvIntFromArray(inset, 2), 2);
    EXPECT_STREQ(KvStrPtrFromArray(inset, 3), "gr_filter");
    EXPECT_STREQ(KvStrPtrFromArray(inset, 8), "scale if clips");
    // Bytes holding a NUL travel as bytes, whole.
    const KelData bytes = KvArrayElement(inset, 11);
    ASSERT_TRUE(KvIsBinary(bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(KvBinaryBytesPtr(bytes)), size_t(KvBinarySize(bytes))), picture);
    KvFreeData(inset);

    // The other document places it at its current cell with what the description says.
    to.ctx->curWin->openCell = Coord{3, 2, 0};
    ASSERT_EQ(SSnewXferIn(to.ctx, &request, 0), 1);
    const SSObj* copy = GetNamedObj(to.ctx, "Graphics");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, SSOBJ_GRAPHICS);
    EXPECT_EQ(copy->docType, 201);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->buf), copy->bufLen), picture);
    EXPECT_STREQ(copy->macro, "on_click");
    EXPECT_STREQ(copy->filterMacro, "gr_filter");
    EXPECT_EQ(copy->xScale, 150);
    EXPECT_EQ(copy->yScale, 50);
    EXPECT_EQ(ssObjClipMode(copy), 2);
    EXPECT_TRUE(copy->flags[2] & OBJ_F3_PROPORTIONAL);
    EXPECT_TRUE(copy->flags[2] & OBJ_F3_CENTERED);
    ASSERT_NE(copy->sourceInfo, 0u);
    EXPECT_STREQ(KvStrPtrFromArray(copy->sourceInfo, 2), "extent");
    EXPECT_EQ(copy->path, nullptr);
    EXPECT_EQ(copy->rng.row1, 3);
    EXPECT_EQ(copy->rng.col1, 2);
    EXPECT_TRUE(copy->flags[3] & OBJ_F4_REDRAW);

    // A linked object sends its full path and arrives linked to the same file.
    const std::string linkedFile = std::string(tmp.dir) + "/formula.eq";
    std::ofstream(linkedFile) << "linked bytes";
    std::snprintf(from.ctx->doc->filePath, sizeof from.ctx->doc->filePath, "%s/book.ks", tmp.dir);
    SSObj* eq = SSCreateObj(from.ctx, "Equation1", SSOBJ_EQUATION, "formula.eq", 1, 0);
    eq->docType = 207;
    KvXferRequest linkedRequest{};
    linkedRequest.target = KvXA_INSET;
    ASSERT_EQ(SSWriteGraphicObjToClipBoard(from.ctx, &linkedRequest, "Equation1"), 1);
    inset = decoded(linkedRequest);
    EXPECT_STREQ(KvStrPtrFromArray(inset, 0), "linked");
    EXPECT_EQ(KvStrPtrFromArray(inset, 11), linkedFile);
    EXPECT_EQ(KvArrayElement(inset, 3), 0u);   // no filter macro: no element
    EXPECT_STREQ(KvStrPtrFromArray(inset, 8), "scale to fit");
    KvFreeData(inset);
    ASSERT_EQ(SSxferInGraphicObj(to.ctx, &linkedRequest), 1);
    const SSObj* link = GetNamedObj(to.ctx, "Equations");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->type, SSOBJ_EQUATION);
    ASSERT_NE(link->path, nullptr);
    EXPECT_EQ(link->path, linkedFile);
    EXPECT_NE(link->flags[3] & OBJ_F4_LINKED, 0);
    EXPECT_EQ(link->xScale, 100);
    EXPECT_EQ(access(linkedFile.c_str(), F_OK), 0) << "a linked file is never deleted";
    unlink(linkedFile.c_str());
    // A linked object whose file is gone cannot give its document.
    SSCreateObj(from.ctx, "Equation2", SSOBJ_EQUATION, "/nonexistent/formula.eq", 1, 0);
    KvXferRequest gone{};
    gone.target = KvXA_EQN_FILE;
    EXPECT_EQ(SSWriteGraphicObjToClipBoard(from.ctx, &gone, "Equation2"), 0);
    EXPECT_EQ(gone.target, 0);

    // Bytes that are no description are refused with the reader's code.
    KvXferRequest bad{};
    bad.target = KvXA_INSET;
    FSWriteFileObj(&bad.file, "no description", 14);
    EXPECT_EQ(SSxferInGraphicObj(to.ctx, &bad), 4135);
    EXPECT_EQ(ssGetNumObjs(to.ctx, 0), 2);
    // A button gives no description.
    placed(from, "Button1", SSOBJ_BUTTON, "button");
    KvXferRequest button{};
    button.target = KvXA_INSET;
    EXPECT_EQ(SSWriteGraphicObjToClipBoard(from.ctx, &button, "Button1"), 0);
    EXPECT_EQ(button.target, 0);
  }
  KelSetInterpreter(before);
  EXPECT_TRUE(tmp.empty()) << "files left in " << tmp.dir;
}

TEST(ClipboardObjects, AnotherClientTakesAndGivesInsetDescriptions) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  DisplayTurn turn;
  OwnTmpDir tmp;
  const KelInterpreter before = KelSetInterpreter(docApps);
  {
    Sheet s;
    placed(s, "Graphics1", SSOBJ_GRAPHICS, "picture text");
    selectObj(s, "Graphics1", 1);
    const std::string targets = xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    EXPECT_NE(targets.find("_KV_INSET"), std::string::npos) << targets;
    EXPECT_NE(targets.find("_KV_GR_FILE"), std::string::npos) << targets;
    KvXferRequest fetched{};
    fetched.file.data = xclip({"-o", "-selection", "clipboard", "-t", "_KV_INSET"});
    KelData inset = decoded(fetched);
    EXPECT_STREQ(KvStrPtrFromArray(inset, 0), "embedded");
    EXPECT_STREQ(KvStrPtrFromArray(inset, 11), "picture text");   // text without a NUL stays text
    KvFreeData(inset);

    // What another client offers as an inset is preferred and placed as an object.
    Sheet other;
    int pasted = 0;
    const int status = pasteFromClient(other, "_KV_INSET", fetched.file.data, "B2", &pasted);
    ASSERT_EQ(status, 0);
    const SSObj* obj = GetNamedObj(other.ctx, "Graphics");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(obj->buf), obj->bufLen), "picture text");
    EXPECT_EQ(obj->rng.row1, 1);
    EXPECT_EQ(obj->rng.col1, 1);
  }
  KelSetInterpreter(before);
  EXPECT_TRUE(tmp.empty()) << "files left in " << tmp.dir;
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
  old->xScale = old->yScale = 200;
  mkplate(s.ctx, 1);
  s.ctx->curWin->openCell = Coord{5, 1, 0};
  SSHandleObjCopyMove(s.ctx, 1, "Graphics1");
  const SSObj* copy = GetNamedObj(s.ctx, "Graphics");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, SSOBJ_GRAPHICS);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->buf), copy->bufLen), "bytes");
  EXPECT_EQ(copy->flags[0] & (OBJ_F1_HIDDEN | OBJ_F1_LOCKED), OBJ_F1_HIDDEN | OBJ_F1_LOCKED);
  EXPECT_EQ(copy->flags[1] & OBJ_F2_PRINT, OBJ_F2_PRINT);
  EXPECT_EQ(copy->dstWidth, 80);
  EXPECT_EQ(copy->srcHeight, 30);
  EXPECT_EQ(copy->xScale, 200);
  EXPECT_EQ(copy->rng.row1, 5);
  EXPECT_TRUE(copy->flags[3] & OBJ_F4_REDRAW);
  EXPECT_EQ(ssGetNumObjs(s.ctx, 0), 2);
  // A cut moves the object itself to the current sheet, where it lies by the sizes of
  // that sheet's unnamed view.
  const int view = GetView(s.ctx, "", 1);
  ASSERT_GE(view, 0);
  const uint32_t viewId = zReadArray(s.ctx, s.ctx->doc->views, nullptr, view, nullptr);
  auto* v = static_cast<ViewObj*>(ObjPtr(s.ctx, viewId));
  v->colWidths[0] = 5;
  v->colWidths[1] = 255;   // the view's default
  v->colWidths[2] = 20;
  v->defColWidth = 12;
  v->defRowHeight = 12;
  SSSetRowHeight(s.ctx, viewId, 0, 36, 0);
  // Whoever changes sizes marks the view's positions stale.
  const Rng whole{0, SS_LAST_ROW, 0, 1, SS_LAST_COL, 1};
  ssTouchDocPositionFlags(s.ctx, viewId, &whole);
  s.ctx->curWin->openCell = Coord{2, 3, 1};
  SSHandleObjCopyMove(s.ctx, 2, "Graphics1");
  EXPECT_EQ(old->x, ssGetSplColWidth(s.ctx, viewId, 0) + ssGetSplColWidth(s.ctx, viewId, 1) +
                        ssGetSplColWidth(s.ctx, viewId, 2));
  EXPECT_EQ(old->y, ssGetSplRowHeight(s.ctx, viewId, 0) + ssGetSplRowHeight(s.ctx, viewId, 1));
  EXPECT_EQ(ssGetNumObjs(s.ctx, 0), 1);
  ASSERT_EQ(ssGetNumObjs(s.ctx, 1), 1);
  EXPECT_EQ(ssGetObjList(s.ctx, 1)[0], old);
  EXPECT_EQ(ssObjSheet(old), 1);
  EXPECT_EQ(old->rng.col1, 3);
  EXPECT_EQ(old->dstWidth, old->srcWidth);   // the size wanted is the document's own
  EXPECT_EQ(s.ctx->doc->modified, 1);
}

TEST(ClipboardObjects, ACopiedButtonKeepsItsTitleAndFace) {
  Sheet s;
  char face[] = "/tmp/buttonfaceXXXXXX";
  const int fd = mkstemp(face);
  ASSERT_GE(fd, 0);
  close(fd);
  SSObj* button = SSCreateObj(s.ctx, "Button1", SSOBJ_BUTTON, face, 0, 0);
  button->title = ssObjStrCopy(s.ctx, "Press me");
  ssObjSetButtonKind(button, 2);
  button->macro = ssObjStrCopy(s.ctx, "on_press");
  s.ctx->curWin->openCell = Coord{1, 1, 0};
  SSHandleObjCopyMove(s.ctx, 1, "Button1");
  const SSObj* copy = GetNamedObj(s.ctx, "Button");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type, SSOBJ_BUTTON);
  EXPECT_STREQ(copy->title, "Press me");
  EXPECT_EQ(ssObjButtonKind(copy), 2);
  EXPECT_STREQ(copy->macro, "on_press");
  ASSERT_NE(copy->path, nullptr);
  EXPECT_STREQ(copy->path, face);
  EXPECT_EQ(access(face, F_OK), 0) << "a button's own file is never deleted";
  unlink(face);
}

}  // namespace
