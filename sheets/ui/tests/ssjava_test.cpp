// The remote display client, driven as a client drives it: requests through the
// macro entry found in the host's registry, answers and notices read back from the
// host's remote channel and its log, against a task in remote mode on a workbook
// another spreadsheet wrote. Then the pacing of the change reports, the reloads and
// the status line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cellput.h"
#include "commandoutput.h"
#include "dumpread.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelexit.h"
#include "kelnatives.h"
#include "ssmacro.h"
#include "kvbuiltins.h"
#include "kvdatafile.h"
#include "kvgrsvc.h"
#include "kvjava.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "marks.h"
#include "objtable.h"
#include "recalc.h"
#include "refparse.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssedline.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "ssobj.h"
#include "ssregions.h"
#include "ssxinit.h"
#include "remotegateway.h"
#include "remotetask.h"
#include "rowcol.h"
#include "startup.h"
#include "undo.h"

namespace {

std::string quote(const std::string& s) { return "'" + s + "'"; }

struct Dir {
  std::string path;
  Dir() {
    char t[] = "/tmp/ssjavaXXXXXX";
    path = mkdtemp(t);
  }
  ~Dir() { std::system(("rm -rf " + quote(path)).c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A workbook of another spreadsheet, through ssconvert's SYLK and sheetimp to a dump
// (made once per run).
const std::string& workbookDump() {
  static Dir dir;
  static std::string dump;
  if (!dump.empty() || std::system("command -v ssconvert >/dev/null 2>&1") != 0) return dump;
  std::ofstream(dir / "book.xml") << R"XML(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets>
<gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>2</gnm:MaxCol><gnm:MaxRow>3</gnm:MaxRow><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="60">apples</gnm:Cell>
<gnm:Cell Row="0" Col="1" ValueType="40">12</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="60">pears</gnm:Cell>
<gnm:Cell Row="1" Col="1" ValueType="40">7.5</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="60">sum</gnm:Cell>
<gnm:Cell Row="2" Col="1">=B1+B2</gnm:Cell>
</gnm:Cells></gnm:Sheet>
</gnm:Sheets></gnm:Workbook>
)XML";
  const std::string bin = KV_BIN_DIR;
  if (std::system(("ssconvert -T Gnumeric_sylk:sylk " + quote(dir / "book.xml") + " " + quote(dir / "book.slk") +
                   " >/dev/null 2>&1").c_str()) != 0)
    return dump;
  if (std::system(("ssconvert -T Gnumeric_stf:stf_assistant -O 'separator=\"\t\" format=preserve' " +
                   quote(dir / "book.xml") + " " + quote(dir / "book.txt") + " >/dev/null 2>&1").c_str()) != 0)
    return dump;
  if (std::system((bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a" + quote(dir / "book.ks") + " -s" +
                   quote(dir / "book.slk")).c_str()) != 0)
    return dump;
  dump = dir / "book.ks";
  return dump;
}

// The texts ssconvert wrote for the workbook's cells, row by row.
std::vector<std::vector<std::string>> workbookTexts() {
  std::ifstream in(workbookDump().substr(0, workbookDump().size() - 3) + ".txt");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// One notice as the log has it.
struct Notice {
  std::string code;
  int32_t window = 0;
  KelData value = KV_NULL;
};

// A spreadsheet task in remote mode (on a dump when one is given) and the log of the
// host's remote channel.
struct RemoteTask : RemoteSheetTask {
  Dir dir;
  size_t logRead = 0;
  std::vector<KelData> held;

  explicit RemoteTask(const std::string& dump = "")
      : RemoteSheetTask(0x123, 7, 5, dump.empty() ? nullptr : dump.c_str()) {
    EXPECT_EQ(loaded, 0);
    KvJavaSetLog(dir / "remote.log");
    KvJavaClearNotices();
    // The set-up again, now that the log is there.
    VfyContext(sheet);
    SSJavaNotifyNewSSTask(ctx);
    VfyContext(0);
  }
  ~RemoteTask() {
    for (KelData d : held) KvFreeData(d);
    VfyContext(sheet);
    EditOff(ctx);
    ssForgetEditState(ctx);
    ssJVForget(ctx);
    end();
    KvJavaSetLog("");
    KvJavaClearNotices();
  }
  // A request through the registry's macro entry; true with the result (kept), false
  // with the error code in *error.
  bool request(int code, std::initializer_list<KelData> args, KelData* result = nullptr, int* error = nullptr) {
    KelData r = KV_NULL;
    KelCallError e;
    const bool ok = call(code, args, &r, &e);
    if (r) held.push_back(r);
    if (result) *result = r;
    if (error) *error = ok ? 0 : e.code;
    return ok;
  }
  // The notices logged since the last look.
  std::vector<Notice> notices() {
    std::ifstream in(dir / "remote.log");
    std::vector<Notice> out;
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
      if (n++ < logRead) continue;
      KvJavaLogLine l;
      if (!KvJavaParseLogLine(line, &l)) {
        ADD_FAILURE() << line;
        continue;
      }
      Notice notice{l.code, l.window, KV_NULL};
      if (!l.data.empty()) {
        std::vector<char> text(l.data.begin(), l.data.end());
        text.push_back('\0');
        notice.value = KvReadKelDatumFromBuf(text.data());
        held.push_back(notice.value);
      }
      out.push_back(notice);
    }
    logRead = n;
    return out;
  }
  std::vector<Notice> noticesOf(const std::string& code) {
    std::vector<Notice> all = notices(), out;
    for (const Notice& n : all)
      if (n.code == code) out.push_back(n);
    return out;
  }
  void put(int col, int row, const char* text) {
    VfyContext(sheet);
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    LoadCell(ctx, text);
    VfyContext(0);
  }
  int flushWindows() {
    VfyContext(sheet);
    const int r = ssJVFlushWindows(ctx);
    VfyContext(0);
    return r;
  }
};

KelData S(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }
KelData I(int v) { return KvMakeIntData(v); }
KelData Cell(int col, int row, int sheet) {
  KelData a = KvMakeArray(0);
  a = KvAddIntToArray(a, 0, col);
  a = KvAddIntToArray(a, 1, row);
  return KvAddIntToArray(a, 2, sheet);
}
std::string str(KelData a, int i) {
  const KelData e = KvArrayElement(a, i);
  return KvIsString(e) ? KvStrPtrFromDataPtr(e) : "<" + std::to_string(int(KvIsInt(e) ? KvIntFromDataPtr(e) : -999)) + ">";
}
int num(KelData a, int i) { return KvIsInt(KvArrayElement(a, i)) ? KvIntFromArray(a, i) : -999; }
// An array of integers as "{1,2}".
std::string show(KelData a) {
  std::string out = "{";
  for (int i = 0; i < KvArraySize(a); ++i) out.append(i ? "," : "").append(std::to_string(num(a, i)));
  return out + "}";
}

}  // namespace

// Setting up: the client learns the window (code 6 with the window's title and remote
// id, the host window in its upper half), the selection, the context menu and the
// undo state; the export table's window id agrees.
TEST(RemoteClient, SetUpSendsTheWindowTheSelectionAndTheMenu) {
  RemoteTask t;
  const int32_t id = (5 << 16) | 0x123;
  EXPECT_EQ(t.ctx->curWin->remoteId, id);
  EXPECT_EQ(SSJVGetCurwinId(t.sheet), id);
  const std::vector<Notice> all = t.notices();
  std::vector<std::string> codes;
  for (const Notice& n : all) codes.push_back(n.code);
  ASSERT_GE(codes.size(), 6u);
  EXPECT_EQ(codes[0], "menubar");
  const auto find = [&](const std::string& c) {
    for (const Notice& n : all)
      if (n.code == c) return n;
    return Notice{};
  };
  const Notice init = find("6");
  EXPECT_EQ(init.window, id);
  ASSERT_TRUE(KvIsArray(init.value));
  EXPECT_EQ(str(init.value, 0), ":1");
  EXPECT_EQ(num(init.value, 1), 3);
  const Notice menu = find("26");
  ASSERT_TRUE(KvIsArray(menu.value));
  ASSERT_EQ(KvArraySize(menu.value), 6);
  EXPECT_EQ(str(KvArrayElement(menu.value, 0), 1), "SS_MOVE_DLG@");
  EXPECT_EQ(str(KvArrayElement(menu.value, 3), 0), "Paste Values Only");
  EXPECT_EQ(str(KvArrayElement(menu.value, 5), 1), "SS_TYPESTYLE_SELECTED@");
  EXPECT_EQ(find("211").window, id);
  EXPECT_EQ(find("224").window, id);
  // The undo state goes once; the same state again sends nothing.
  t.notices();
  VfyContext(t.sheet);
  SSJVSetUndoType(t.ctx);
  VfyContext(0);
  EXPECT_TRUE(t.notices().empty());
}

// The view description of a sheet used to column 680 bounds the client at column 701;
// a view is found by its name without ':'; range cells carry the display texts
// ssconvert wrote and the entry texts.
TEST(RemoteClient, ViewAndRangeOfAnotherSpreadsheetsWorkbook) {
  if (workbookDump().empty()) GTEST_SKIP() << "ssconvert or sheetimp did not make the workbook";
  RemoteTask t(workbookDump());
  KelData r = KV_NULL;
  // A cell at column 680 through the client's own load-cell request.
  ASSERT_TRUE(t.request(3017, {Cell(680, 4, 0), S("far")}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 1);
  ASSERT_TRUE(t.request(3001, {KV_NULL}, &r));
  ASSERT_TRUE(KvIsArray(r));
  ASSERT_EQ(KvArraySize(r), 33);
  EXPECT_EQ(str(r, 0), "A");
  int lastCol = 0, lastRow = 0;
  ssJVClientExtent(t.ctx, 0, &lastCol, &lastRow);
  EXPECT_EQ(lastCol, 701);
  EXPECT_EQ(lastRow, 4 + 200);
  const KelData view = KvArrayElement(KvArrayElement(r, 2), 0);
  ASSERT_TRUE(KvIsArray(view));
  const KelData cols = KvArrayElement(view, 8);
  EXPECT_EQ(num(cols, KvArraySize(cols) - 1), 701);
  EXPECT_EQ(num(view, 10), 702);
  // By name, with and without the ':'.
  VfyContext(t.sheet);
  KelData a = JavaGetOneViewInfo(t.ctx, "A"), b = JavaGetOneViewInfo(t.ctx, "A:");
  EXPECT_EQ(num(a, 9), num(b, 9));
  EXPECT_EQ(num(a, 0), 0);
  KvFreeData(a);
  KvFreeData(b);
  VfyContext(0);

  ASSERT_TRUE(t.request(3009, {S("A1..C3")}, &r));
  ASSERT_EQ(KvArraySize(r), 9);
  const auto theirs = workbookTexts();
  ASSERT_GE(theirs.size(), 3u);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const KelData c = KvArrayElement(r, row * 3 + col);
      EXPECT_EQ(num(c, 1), col);
      EXPECT_EQ(num(c, 2), row);
      EXPECT_EQ(str(c, 4), theirs[size_t(row)][size_t(col)]) << row << "," << col;
    }
  // Entry texts: a formula's own, a text's null (the same as shown), flags.
  const KelData sum = KvArrayElement(r, 7), text = KvArrayElement(r, 0), empty = KvArrayElement(r, 2);
  char entry[1200] = "";
  ssGetCellEntryStr(t.ctx, 1, 2, 0, entry);
  EXPECT_EQ(str(sum, 5), entry);
  EXPECT_EQ(str(sum, 4), theirs[2][1]);
  EXPECT_EQ(KvArrayElement(text, 5), KV_NULL);
  EXPECT_EQ(num(text, 7), 2 | 4);
  EXPECT_EQ(str(empty, 4), "");
  EXPECT_EQ(num(empty, 7), 4);
  EXPECT_EQ(num(empty, 0), t.ctx->curWin->remoteId);
}

// Editing from the client: the edit line's highlight covers start..end-1 with the
// cursor at end; a text the loader refuses keeps the edit open and sends the
// selection again.
TEST(RemoteClient, EditLineAndRefusedLoad) {
  RemoteTask t;
  ASSERT_TRUE(t.request(3011, {Cell(1, 1, 0), S("hello"), I(2), I(5)}));
  VfyContext(t.sheet);
  ASSERT_TRUE(ssEditing(t.ctx));
  const SSEditLine* line = ssEditLine(t.ctx);
  EXPECT_STREQ(line->text, "hello");
  EXPECT_STREQ(ssInCellEditor(t.ctx)->text, "hello");
  EXPECT_EQ(line->highlighted, 1);
  EXPECT_EQ(line->hlStart, 2);
  EXPECT_EQ(line->hlEnd, 4);
  EXPECT_EQ(line->cursor, 5);
  EXPECT_EQ(ssInCellEditor(t.ctx)->highlighted, 0);
  EXPECT_EQ(t.ctx->curWin->openCell.col, 1);
  VfyContext(0);
  // A negative start cancels the edit.
  ASSERT_TRUE(t.request(3011, {KV_NULL, S(""), I(-1), I(0)}));
  EXPECT_FALSE(ssEditing(t.ctx));

  t.notices();
  KelData r = KV_NULL;
  ASSERT_TRUE(t.request(3017, {Cell(2, 2, 0), S("=1+(")}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 0);
  EXPECT_TRUE(ssEditing(t.ctx));
  EXPECT_EQ(t.ctx->jvSelNotify, 1);
  const auto sel = t.noticesOf("211");
  ASSERT_FALSE(sel.empty());
  EXPECT_EQ(num(sel.back().value, 0), 2);
  EXPECT_EQ(str(sel.back().value, 3), "=1+(");
  VfyContext(t.sheet);
  EditOff(t.ctx);
  VfyContext(0);
  // An accepted one stores the cell.
  ASSERT_TRUE(t.request(3017, {Cell(2, 2, 0), S("42")}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 1);
  EXPECT_EQ(GetCell(t.ctx, 2, 2, 0) != 0, true);
}

// Requests are outside input: a wrong kind or an overlong text fails with 4135 and
// changes nothing.
TEST(RemoteClient, MalformedRequestsChangeNothing) {
  RemoteTask t;
  const std::string longText(1097, 'x'), longRange(1026, 'A');
  struct Case {
    int code;
    std::function<std::vector<KelData>()> args;
  } cases[] = {
      {3011, [] { return std::vector<KelData>{Cell(1, 1, 0), I(5), I(0), I(0)}; }},
      {3011, [&] { return std::vector<KelData>{Cell(1, 1, 0), S(longText), I(0), I(0)}; }},
      {3011, [] { return std::vector<KelData>{Cell(1, 1, 0), S("abc"), I(2), I(9)}; }},
      {3017, [] { return std::vector<KelData>{Cell(702, 1, 0), S("1")}; }},
      {3017, [] { return std::vector<KelData>{S("A1"), S("1")}; }},
      {3017, [&] { return std::vector<KelData>{Cell(1, 1, 0), S(longText)}; }},
      {3009, [&] { return std::vector<KelData>{S(longRange)}; }},
      {3009, [] { return std::vector<KelData>{I(3)}; }},
      {3009, [] { return std::vector<KelData>{S("A1..ZZ200")}; }},
      {3016, [] { return std::vector<KelData>{S("A1..B2"), S("w"), I(3)}; }},
      {3008, [] { return std::vector<KelData>{S("obj"), I(1)}; }},
      {3014, [] { return std::vector<KelData>{I(-1), I(0), I(0)}; }},
      {3020, [] { return std::vector<KelData>{S("5")}; }},
  };
  for (const Case& c : cases) {
    const std::vector<KelData> args = c.args();
    int error = 0;
    KelData a[4] = {KV_NULL, KV_NULL, KV_NULL, KV_NULL};
    for (size_t i = 0; i < args.size(); ++i) a[i] = args[i];
    EXPECT_FALSE(t.request(c.code, {a[0], a[1], a[2], a[3]}, nullptr, &error)) << c.code;
    EXPECT_EQ(error, 4135) << c.code;
    EXPECT_FALSE(ssEditing(t.ctx)) << c.code;
    EXPECT_EQ(GetCell(t.ctx, 1, 1, 0), 0u) << c.code;
  }
}

// Two remote windows of one document: a relayed notice reaches each with its own
// remote id, the active one first; the current-window request switches windows.
TEST(RemoteClient, TwoWindowsGetTheirOwnIds) {
  RemoteTask t;
  VfyContext(t.sheet);
  ssInitWindow(t.ctx, 1);
  t.ctx->hostWindows[1] = 6;
  t.ctx->curWinIndex = 1;
  t.ctx->curWin = &t.ctx->wins[1];
  t.setUpWindow();
  t.ctx->curWinIndex = 0;
  t.ctx->curWin = &t.ctx->wins[0];
  VfyContext(0);
  const int32_t first = (5 << 16) | 0x123, second = (6 << 16) | 0x123;
  EXPECT_EQ(t.ctx->wins[1].remoteId, second);
  t.notices();
  KelData data = KvMakeArray(0);
  data = KvAddStrToArray(data, 0, "hi");
  ASSERT_TRUE(t.request(3022, {I(219), data}));
  const auto relayed = t.noticesOf("219");
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(relayed[0].window, first);
  EXPECT_EQ(relayed[1].window, second);
  EXPECT_EQ(str(relayed[1].value, 0), "hi");
  ASSERT_TRUE(t.request(3020, {I(6)}));
  EXPECT_EQ(t.ctx->curWinIndex, 1);
  EXPECT_EQ(TaskInfo(t.sheet)->remoteCurWindowId, second);
  KelData r = KV_NULL;
  ASSERT_TRUE(t.request(3021, {}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 6);
  // An unknown host window changes nothing.
  ASSERT_TRUE(t.request(3020, {I(99)}));
  EXPECT_EQ(t.ctx->curWinIndex, 1);
}

// Pacing: 120 changed cells in the display range go out as reports of 51 with the
// more-waiting bit while the loop waits 0, 0 and then -1; a busy context answers 10;
// cells outside the display ranges wait for a full flush.
TEST(RemoteClient, ChangedCellsArePacedInFiftyCellReports) {
  RemoteTask t;
  ASSERT_TRUE(t.request(3016, {S("A1..L10"), I(0), I(0)}));
  // Everything the set-up queued goes first (the whole object list, the pools).
  while (t.flushWindows() == 0) {
  }
  t.notices();
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 12; ++col) t.put(col, row, "1");
  t.put(20, 50, "outside");
  t.notices();
  t.ctx->busyBits = 0x2000;
  EXPECT_EQ(t.flushWindows(), 10);
  t.ctx->busyBits = 0;
  std::vector<int> waits;
  for (int i = 0; i < 4; ++i) waits.push_back(t.flushWindows());
  EXPECT_EQ(waits, (std::vector<int>{0, 0, -1, -1}));
  std::vector<int> sizes;
  for (const Notice& n : t.notices())
    if (n.code == "201" || n.code == "203") sizes.push_back(KvArraySize(KvArrayElement(n.value, 1)));
  EXPECT_EQ(sizes, (std::vector<int>{51, 51, 18}));
  EXPECT_NE(t.ctx->curWin->report->state & SSJV_FULL_REPORT, 0);
  // The cell outside waits for a full flush.
  ASSERT_TRUE(t.request(3015, {I(1)}));
  EXPECT_EQ(t.flushWindows(), -1);
  const auto full = t.noticesOf("201");
  ASSERT_EQ(full.size(), 1u);
  const KelData cells = KvArrayElement(full[0].value, 1);
  ASSERT_EQ(KvArraySize(cells), 1);
  EXPECT_EQ(num(KvArrayElement(cells, 0), 1), 20);
  EXPECT_EQ(str(KvArrayElement(cells, 0), 4), "outside");
  EXPECT_EQ(t.ctx->curWin->report->state, 2);
  // The flush message (code 3002 as a macro message of its own) sends a new change.
  t.put(3, 3, "again");
  VfyContext(t.sheet);
  const int32_t flushCode = 3002;
  KvClearKelReply();
  EXPECT_EQ(SSTalkToKel(t.ctx, &flushCode, sizeof flushCode), 3002);
  // The sender waits for its answer: 0.
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kData);
  EXPECT_EQ(KvIntFromDataPtr(KvLastKelReply().data), 0);
  VfyContext(0);
  const auto flushed = t.noticesOf("201");
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_EQ(str(KvArrayElement(KvArrayElement(flushed[0].value, 1), 0), 4), "again");
  // Internal sheets are never noted.
  VfyContext(t.sheet);
  const int highest = t.ctx->curWin->report->highestSheet;
  JavaNoteCell(t.ctx, 0, 0, 257);
  JavaNoteCell(t.ctx, 0, 0, 256);
  EXPECT_EQ(t.ctx->curWin->report->highestSheet, highest);
  VfyContext(0);
  EXPECT_EQ(t.flushWindows(), -1);
  EXPECT_TRUE(t.noticesOf("201").empty());
}

// An eleventh queued object change sends the ten waiting first.
TEST(RemoteClient, EleventhObjectChangeSendsTheTenWaiting) {
  RemoteTask t;
  while (t.flushWindows() == 0) {
  }
  std::vector<SSObj> objs(11);
  for (int i = 0; i < 11; ++i) {
    objs[size_t(i)] = SSObj{};
    objs[size_t(i)].type = SSOBJ_GRAPHICS;
    std::snprintf(objs[size_t(i)].name, sizeof objs[0].name, "pic%d", i);
  }
  t.notices();
  VfyContext(t.sheet);
  for (int i = 0; i < 10; ++i) SSJavaUpdateObjectInfo(t.ctx, objs[size_t(i)].name, &objs[size_t(i)], i);
  EXPECT_TRUE(t.noticesOf("215").empty());
  SSJavaUpdateObjectInfo(t.ctx, objs[10].name, &objs[10], 10);
  VfyContext(0);
  const auto sent = t.noticesOf("215");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(KvArraySize(sent[0].value), 20);
  EXPECT_EQ(str(KvArrayElement(sent[0].value, 0), 4), "pic0");
  EXPECT_EQ(num(KvArrayElement(sent[0].value, 0), 0), 2);
  EXPECT_EQ(num(sent[0].value, 19), 9);
  EXPECT_EQ(t.ctx->curWin->report->objs[0], &objs[10]);
  // A renamed object's change is a name notice to every window.
  VfyContext(t.sheet);
  SSJavaUpdateObjectInfo(t.ctx, "old name", &objs[1], 0);
  VfyContext(0);
  const auto renamed = t.noticesOf("225");
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(str(renamed[0].value, 1), "pic1");
  // The flush sends the one waiting, alone.
  EXPECT_EQ(t.flushWindows(), 0);
  EXPECT_EQ(t.noticesOf("215").size(), 1u);
}

// Reloads: light then full while deferring gives one full reload at resume; a change
// beyond the client's column bound reloads lightly; the same status twice shows " (2)".
TEST(RemoteClient, ReloadsAndStatus) {
  RemoteTask t;
  VfyContext(t.sheet);
  t.notices();
  // Deferring and resuming through their built-ins (1311, 1312).
  const KelData none[5] = {};
  SSKelDoIt(t.ctx, 1311, none);
  SSJVSmallHammer(t.ctx);
  SSJVBigHammer(t.ctx, 1, nullptr);
  EXPECT_EQ(t.ctx->jvDeferState, 3);
  EXPECT_TRUE(t.noticesOf("202").empty());
  EXPECT_TRUE(t.noticesOf("220").empty());
  SSKelDoIt(t.ctx, 1312, none);
  auto all = t.notices();
  int full = 0, light = 0;
  for (const Notice& n : all) {
    full += n.code == "202";
    light += n.code == "220";
  }
  EXPECT_EQ(full, 1);
  EXPECT_EQ(light, 0);
  EXPECT_EQ(t.ctx->jvDeferState, 0);
  // The client's own full-reload request answers the state it found.
  VfyContext(0);
  KelData r = KV_NULL;
  ASSERT_TRUE(t.request(3003, {}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 0);
  EXPECT_EQ(t.noticesOf("202").size(), 1u);
  VfyContext(t.sheet);
  SSJVDeferHammer(t.ctx);
  VfyContext(0);
  ASSERT_TRUE(t.request(3003, {}, &r));
  EXPECT_EQ(KvIntFromDataPtr(r), 1);
  EXPECT_TRUE(t.noticesOf("202").empty());
  VfyContext(t.sheet);
  SSJVResumeHammer(t.ctx);
  EXPECT_EQ(t.noticesOf("202").size(), 1u);

  // A change beyond the bound the view description set.
  ssJVSetClientExtent(t.ctx, 0, 60, 300);
  JavaNoteCell(t.ctx, 10, 10, 0);
  EXPECT_TRUE(t.noticesOf("220").empty());
  JavaNoteCell(t.ctx, 60, 10, 0);
  EXPECT_EQ(t.noticesOf("220").size(), 1u);
  // Until the client asks for the view again, further changes there reload nothing.
  JavaNoteCell(t.ctx, 61, 10, 0);
  EXPECT_TRUE(t.noticesOf("220").empty());
  ssJVSetClientExtent(t.ctx, 0, 60, 300);
  JavaNoteCell(t.ctx, 0, 300, 0);
  EXPECT_EQ(t.noticesOf("220").size(), 1u);
  EXPECT_EQ(t.ctx->curWin->report->state, 3);

  ssJavaStatusMessage(t.ctx, "Saved");
  ssJavaStatusMessage(t.ctx, "Saved");
  ssJavaStatusMessage(t.ctx, "Other");
  VfyContext(0);
  std::vector<std::string> shown;
  for (const Notice& n : t.noticesOf("status")) shown.push_back(KvStrPtrFromDataPtr(n.value));
  EXPECT_EQ(shown, (std::vector<std::string>{"?sSaved", "?sSaved (2)", "?sOther"}));
}

// The built-ins that change what the client draws tell it: the zoom with the zoomed
// character cell, the page breaks and their menu state, row and column formats as they
// are given and removed.
TEST(RemoteClient, ZoomPageBreaksAndRowFormatsReachTheClient) {
  RemoteTask t;
  t.notices();
  const auto one = [](KelData v) { return KvAddDataToArray(KvMakeArray(0), 0, v); };
  ASSERT_TRUE(t.request(1248, {one(I(150))}));
  std::vector<Notice> zoom = t.noticesOf("223");
  ASSERT_EQ(zoom.size(), 1u);
  EXPECT_EQ(zoom[0].window, t.ctx->curWin->remoteId);
  EXPECT_EQ(show(zoom[0].value), "{150,12,22}");
  EXPECT_EQ(t.ctx->curWin->report->nextAttr, 1);
  ASSERT_TRUE(t.request(1248, {one(I(150))}));  // the same zoom again: nothing
  ASSERT_TRUE(t.request(1248, {one(I(9))}));    // out of bounds: nothing
  EXPECT_TRUE(t.noticesOf("223").empty());

  t.ctx->doc->calcFlags[0] |= CALC1_PAGE_BREAKS;
  int error = 0;
  ASSERT_TRUE(t.request(1146, {one(S("5..5"))}, nullptr, &error)) << error;
  std::vector<Notice> vars = t.noticesOf("219");
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(show(vars[0].value), "{14,0}");
  ASSERT_TRUE(t.request(1147, {}));
  std::vector<Notice> all = t.notices();
  std::vector<std::string> codes;
  for (const Notice& n : all) codes.push_back(n.code + (n.code == "219" ? show(n.value) : ""));
  // The breaks and their menu state, then the light reload that follows the command.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 2), (std::vector<std::string>{"222", "219{14,0}"}));
  EXPECT_NE(std::find(codes.begin() + 2, codes.end(), "220"), codes.end());

  // A chart drawn again: its picture is obsolete, with the chart's redraw count.
  VfyContext(t.sheet);
  SSObj* chart = SSCreateObj(t.ctx, "Sales", SSOBJ_CHART, nullptr, 0, 0);
  ASSERT_TRUE(chart);
  SSChangeNotes.chartObsolete(t.ctx, "Sales");
  SSChangeNotes.chartObsolete(t.ctx, "Unknown");
  VfyContext(0);
  std::vector<Notice> obsolete = t.noticesOf("207");
  ASSERT_EQ(obsolete.size(), 1u);
  EXPECT_EQ(str(obsolete[0].value, 0), "Sales");
  EXPECT_EQ(num(obsolete[0].value, 1), 1);

  VfyContext(t.sheet);
  const int attr = 1;  // the document default record
  ssDoSetRowColAttr(t.ctx, nullptr, 0, 4, 1, attr);
  DelFormatFromRowCol(t.ctx, 0, 1, 4);
  ssDoSetRowColAttr(t.ctx, nullptr, 0, 7, 0, attr);
  VfyContext(0);
  std::vector<std::string> formats;
  for (const Notice& n : t.noticesOf("221")) formats.push_back(show(n.value));
  const std::string a = std::to_string(attr);
  EXPECT_EQ(formats, (std::vector<std::string>{"{0,0,4," + a + "}", "{0,0,4,-1}", "{0,1,7," + a + "}"}));
}

// Commands tell the client what they changed once they returned: a full reload with
// its reason, a light reload, the view shown; the undo type, the sheet tabs, the grid
// addresses, the edit line and the names go out as variables.
TEST(RemoteClient, CommandsTellTheClientWhatTheyChanged) {
  RemoteTask t;
  t.notices();
  const auto arr = [](std::initializer_list<KelData> items) {
    KelData a = KvMakeArray(0);
    int i = 0;
    for (KelData v : items) a = KvAddDataToArray(a, i++, v);
    return a;
  };
  auto codes = [&]() {
    std::vector<std::string> out;
    for (const Notice& n : t.notices())
      out.push_back(n.code + (n.code == "219" ? show(n.value) : n.code == "status" || n.code == "218"
                                                                    ? std::string(KvStrPtrFromDataPtr(n.value))
                                                                    : ""));
    return out;
  };
  auto has = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  int error = 0;
  ASSERT_TRUE(t.request(1141, {arr({S("3"), I(2), I(0)})}, nullptr, &error)) << error;
  std::vector<std::string> c = codes();
  EXPECT_TRUE(has(c, "status?s'Inserting Columns/Rows' causes full reload, please wait..."));
  EXPECT_TRUE(has(c, "202"));
  EXPECT_TRUE(has(c, "219{17,8}"));  // the insertion's undo type
  ASSERT_TRUE(t.request(1172, {S(""), S("B")}, nullptr, &error)) << error;  // hide a column: a light reload
  c = codes();
  EXPECT_TRUE(has(c, "220"));
  EXPECT_FALSE(has(c, "202"));
  ASSERT_TRUE(t.request(1246, {I(0)}));
  EXPECT_EQ(codes(), (std::vector<std::string>{"219{4,0}"}));
  ASSERT_TRUE(t.request(1158, {I(0)}));  // grid addresses hidden
  EXPECT_EQ(codes(), (std::vector<std::string>{"219{3,0}", "219{2,0}"}));
  ASSERT_TRUE(t.request(1158, {I(0)}));  // already hidden: nothing
  EXPECT_TRUE(codes().empty());
  ASSERT_TRUE(t.request(1297, {I(2), arr({I(0), I(1)})}));
  EXPECT_EQ(codes(), (std::vector<std::string>{"219{6,0}"}));
  ASSERT_TRUE(t.request(1160, {arr({S("Totals"), S("A1..B2")})}, nullptr, &error)) << error;
  c = codes();
  EXPECT_TRUE(has(c, "219{13,1}"));
  ASSERT_TRUE(t.request(1162, {arr({S("Totals")})}, nullptr, &error)) << error;
  c = codes();
  EXPECT_TRUE(has(c, "219{13,0}"));
  EXPECT_TRUE(has(c, "219{15,0}"));
  // The same undo type again is not sent again.
  VfyContext(t.sheet);
  UndoStart(t.ctx, 5);
  UndoStart(t.ctx, 5);
  VfyContext(0);
  EXPECT_EQ(codes(), (std::vector<std::string>{"219{17,5}", "menuitem"}));  // with the undo item
  // The task editing an object's document ended: the object's new state is queued
  // and goes out with the next flush.
  while (t.flushWindows() == 0) {
  }
  t.notices();
  VfyContext(t.sheet);
  SSObj* o = SSCreateObj(t.ctx, "Drawing", SSOBJ_GRAPHICS, nullptr, 0, 0);
  ASSERT_TRUE(o);
  o->path = ssObjStrCopy(t.ctx, "/nonexistent/drawing.gr");
  o->flags[3] |= OBJ_F4_LINKED;
  o->openTask = 2;
  ASSERT_EQ(SSHandleACTerm(t.ctx, "/nonexistent/drawing.gr"), 1);
  VfyContext(0);
  t.flushWindows();
  EXPECT_EQ(t.noticesOf("215").size(), 1u);
}

// A task that the host serves by no remote client notes and sends nothing.
TEST(RemoteClient, WithoutAClientNothingIsNotedOrSent) {
  RemoteTask t;
  KvTaskSlot(t.sheet)->remoteClient = 0;
  KvTaskSlot(t.sheet)->remoteChangeNotes = 0;
  t.notices();
  t.put(1, 1, "5");
  VfyContext(t.sheet);
  EXPECT_EQ(ssInJavaMode(t.ctx), 0);
  EXPECT_EQ(SSJVFlush(t.ctx, 1), -1);
  SSJVNotifier(t.ctx, 219, KvMakeIntData(1));
  VfyContext(0);
  EXPECT_EQ(t.ctx->curWin->report->highestSheet, -1);
  EXPECT_TRUE(t.notices().empty());
}

namespace {

namespace rt = remotetest;
using rt::Val;

// A cell description of a notice or reply that shows the text; null when none does.
const Val* cellShowing(const Val& cells, const std::string& text) {
  for (const Val& c : cells.a)
    if (c.size() == 8 && c[4].kind == Val::Str && c[4].s == text) return &c;
  return nullptr;
}

// The cells of a flush notice (201 or 203: [full flag, cells, ...]) showing the text.
int flushShowing(remotetest::Gateway& g, const std::string& text, size_t from) {
  return g.waitFor(
      [&](const Val& m) { return m.size() == 3 && (m[1].i == 201 || m[1].i == 203) && cellShowing(m[2][1], text); },
      from);
}

void clientDialogue(remotetest::Gateway& g) {
  size_t from = g.count();
  ASSERT_TRUE(g.request(3016, rt::L({rt::S("A1..C4"), rt::I(600), rt::I(400)})));
  const int shown = flushShowing(g, "apples", from);
  ASSERT_GE(shown, 0) << "the shown range's cells";
  const Val cells = g.messages()[size_t(shown)][2][1];
  const Val* apples = cellShowing(cells, "apples");
  const Val* sum = cellShowing(cells, "19.5");
  ASSERT_TRUE(apples && sum) << "the workbook's first label and its sum";
  // B1 (12) is the cell right of the label: 30 loaded there makes the sum 37.5.
  from = g.count();
  ASSERT_TRUE(g.request(3017, rt::L({rt::L({rt::I((*apples)[1].i + 1), (*apples)[2], (*apples)[3]}), rt::S("30")})));
  const int loaded = g.waitForReply(from);
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(g.messages()[size_t(loaded)][0].i, 0) << "the load is answered, not refused";
  EXPECT_GE(flushShowing(g, "37.5", from), 0) << "the changed sum reaches the client";
  // The range asked for comes back in the reply, its formula's entry text with it.
  from = g.count();
  ASSERT_TRUE(g.request(3009, rt::L({rt::S("A1..B3")})));
  const int range = g.waitForReply(from);
  ASSERT_GE(range, 0);
  const Val reply = g.messages()[size_t(range)];
  EXPECT_EQ(reply[0].i, 0);
  EXPECT_EQ(reply[1].size(), 6u);
  const Val* total = cellShowing(reply[1], "37.5");
  ASSERT_TRUE(total);
  EXPECT_EQ((*total)[5].s, "+B1+B2");
  // A code that is none of the client's commands (1106 closes the document) is refused.
  from = g.count();
  ASSERT_TRUE(g.request(1106, Val()));
  const int refused = g.waitForReply(from);
  ASSERT_GE(refused, 0);
  EXPECT_EQ(g.messages()[size_t(refused)][0].i, 1);
  EXPECT_EQ(g.messages()[size_t(refused)][1][1].s, "Invalid command code");
}

}  // namespace

// kvhost run --remote: the task on the workbook's dump is served by a remote client;
// its log shows the window set up and the loop flushing the loaded cells while idle.
// The client, over its connection: the cells of the range it shows come after it
// names that range (3016), a value it loads into a cell (3017) changes the sum that
// depends on it, and a range it asks for (3009) is answered with its cells.
TEST(RemoteClient, KvhostRunServesTheWorkbooksTaskRemotely) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  if (workbookDump().empty()) GTEST_SKIP() << "ssconvert or sheetimp did not make the workbook";
  Dir dir;
  const std::string book = dir / "book.ks", log = dir / "remote.log";
  ASSERT_EQ(std::system(("cp " + quote(workbookDump()) + " " + quote(book)).c_str()), 0);
  remotetest::Gateway gateway;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    gateway.env();
    const std::string cmd = "KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " exec " + std::string(KV_BIN_DIR) +
                            "/kvhost run --remote " + quote(log) + " " + KV_LIB_DIR + "/libsheet.so -f " + quote(book) +
                            " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<KvJavaLogLine> lines;
  auto readLog = [&] {
    lines.clear();
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      KvJavaLogLine l;
      if (KvJavaParseLogLine(line, &l)) lines.push_back(l);
    }
  };
  auto has = [&](const std::string& code, const std::string& text) {
    for (const KvJavaLogLine& l : lines)
      if (l.code == code && l.data.find(text) != std::string::npos) return true;
    return false;
  };
  // The pointer's reset after loading comes last: a slow build writes it later.
  for (int i = 0; i < 150 && !(has("6", ":1") && has("203", "") && has("pointer", "")); ++i) {
    usleep(100000);
    readLog();
  }
  // The task's window exists on the display, but the client shows it: it is never mapped here.
  const std::string pid = std::to_string(child);
  const std::string all = CommandOutput("xdotool search --pid " + pid + " 2>/dev/null");
  const std::string shown = CommandOutput("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null");
  clientDialogue(gateway);
  // The client hangs up: the task ends.
  gateway.hangUp();
  int status = 0;
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(50000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    ADD_FAILURE() << "the task stayed after its client went";
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].code, "menubar");
  EXPECT_TRUE(has("6", book + ":1"));
  EXPECT_TRUE(has("26", "SS_COPY_DLG@"));
  EXPECT_TRUE(has("211", ""));
  // The window id: the host window in the upper half, the task's own id below.
  for (const KvJavaLogLine& l : lines)
    if (l.code == "6") {
      EXPECT_NE(l.window >> 16, 0);
      EXPECT_NE(l.window & 0xFFFF, 0);
    }
  // While the task was idle the loop flushed: the attribute pools went out (the
  // loaded cells wait for the display range the client asks for).
  bool pools = false;
  for (const KvJavaLogLine& l : lines)
    if (l.code == "203") {
      std::vector<char> text(l.data.begin(), l.data.end());
      text.push_back('\0');
      KelData v = KvReadKelDatumFromBuf(text.data());
      pools = KvIsArray(v) && KvArraySize(v) == 3 && num(KvArrayElement(v, 2), 0) == 1 &&
              KvArraySize(KvArrayElement(KvArrayElement(v, 2), 1)) == 15;
      KvFreeData(v);
    }
  EXPECT_TRUE(pools) << "no attribute pools";
  EXPECT_TRUE(has("pointer", "")) << "the loading pointer stayed";
  EXPECT_FALSE(all.empty()) << "no window made for the task";
  EXPECT_EQ(shown, "") << "the remote task's window is mapped on the host's screen";
}

namespace {
int gPlaced = 0;
std::string gPlaceCommand;
KelData notePlacement(KelData args) {
  ++gPlaced;
  gPlaceCommand = KvStrPtrFromArray(args, 0) ? KvStrPtrFromArray(args, 0) : "";
  return KV_NULL;
}
constexpr KelBuiltin kPlacement[] = {{"place_chart", notePlacement}, {"cell_note", notePlacement}};
}  // namespace

// The client's rectangle for a waiting placement starts the placement macro, and a
// cell's macro runs, only while the host allows the document's macros.
TEST(RemoteClient, PlacementAndCellMacrosObeyTheDocumentMacroSetting) {
  RemoteTask t;
  KelRegisterBuiltins(kPlacement);
  t.put(2, 3, "@cell_note hello");
  char macro[] = "place_chart", arg[] = "B2";
  for (int allowed : {0, 1}) {
    KvSSSetDocumentMacros(allowed);
    gPlaced = 0;
    t.ctx->jvPlaceState = 2;
    t.ctx->jvPlaceMacro = macro;
    t.ctx->jvPlaceArg = arg;
    KelData rect = KvMakeArray(0);
    for (int v : {10, 20, 300, 200}) rect = KvAddIntToArray(rect, KvArraySize(rect), v);
    ASSERT_TRUE(t.request(3006, {rect}));
    EXPECT_EQ(t.ctx->jvPlaceRect[2], 300);
    EXPECT_EQ(t.ctx->jvPlaceState, 0);
    EXPECT_EQ(gPlaced, allowed) << allowed;
    if (allowed) {
      EXPECT_EQ(gPlaceCommand, "place_chart B2 " + std::to_string(t.sheet));
    }
    // No placement waits: the rectangle starts nothing.
    ASSERT_TRUE(t.request(3006, {KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 1), 1, 2), 2, 3), 3, 4)}));
    EXPECT_EQ(gPlaced, allowed);
    ASSERT_TRUE(t.request(3019, {I(2), I(3), I(0)}));
    EXPECT_EQ(gPlaced, 2 * allowed) << allowed;
    if (allowed) {
      EXPECT_EQ(gPlaceCommand, "hello");
    }
  }
  t.ctx->jvPlaceMacro = t.ctx->jvPlaceArg = nullptr;
}
