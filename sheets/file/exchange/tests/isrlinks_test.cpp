// External links between real files: spreadsheet documents saved by the dump writer,
// delimited data files, a document served over HTTP on loopback, foreign files
// converted by a stand-in import macro; refreshes by time stamps, forced updates,
// background tasks for closed linked documents, and links given back by the journal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "afileinfo.h"
#include "cellput.h"
#include "funcs.h"
#include "httpserver.h"
#include "kvdatafile.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "extdocinfo.h"
#include "entrysvc.h"
#include "isrlinks.h"
#include "kvlinks.h"
#include "kvvalue.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "sheetstore.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "tempfile.h"
#include "undo.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/sslinksXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& file) const { return path + "/" + file; }
};

void setTime(const std::string& path, time_t when) {
  const struct utimbuf t{when, when};
  utime(path.c_str(), &t);
}

struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  const CellObj* cell(int col, int row, int sheet = 0) { return CellPtr(ctx, GetCell(ctx, col, row, sheet)); }
  double value(int col, int row) {
    const CellObj* c = cell(col, row);
    return c ? c->value : -1;
  }
  // No cell, or a blank one that keeps its format.
  bool blank(int col, int row) {
    const CellObj* c = cell(col, row);
    return !c || c->kind == SS_KIND_BLANK;
  }
  std::string text(int col, int row) {
    const CellObj* c = cell(col, row);
    const char* t = c && CellIsText(ctx, c->kind) ? StrText(ctx, c->content) : nullptr;
    return t ? t : "";
  }
  void typed(int col, int row, const std::string& entry) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    ASSERT_NE(LoadCell(ctx, entry.c_str()), 0u) << entry;
  }
  void name(const char* text, Rng r) {
    RRng def{};
    RngToRRng(ctx, &r, &def);
    RedefName(ctx, NameGen(ctx, text, 1), &def);
  }
  void save(const std::string& path) {
    ASSERT_EQ(DumpPellum(ctx, 5.0, path.c_str(), 1, 80, 0), 0);
    SSSetDocPath(ctx, path.c_str());
  }
  Rng range(const char* nameText) {
    Rng r{};
    const Coord base{0, 0, 0};
    const NameObj* nm = NamePtr(ctx, GetNameID(ctx, nameText));
    EXPECT_TRUE(nm && getRngFromNameP(ctx, nm, &r, &base)) << nameText;
    return r;
  }
  int link(const char* source, const std::string& path, const char* local, int col, int row) {
    const Coord at{row, int16_t(col), 0};
    ctx->macroError = 0;
    return CrtISR(ctx, source, path.c_str(), local, 0, &at, 0);
  }
};

// A source document: Prices is A1:B2 (1 2 / 3 4), Total is D5 (99).
void writeSource(const std::string& path, int scale = 1) {
  Doc src;
  src.typed(0, 0, std::to_string(1 * scale));
  src.typed(1, 0, std::to_string(2 * scale));
  src.typed(0, 1, std::to_string(3 * scale));
  src.typed(1, 1, std::to_string(4 * scale));
  src.typed(3, 4, "99");
  src.name("Prices", Rng{0, 1, 0, 0, 1, 0});
  src.name("Total", Rng{4, 4, 3, 0, 3, 0});
  src.save(path);
}

TEST(Links, ASpreadsheetRangeIsCopiedAndProtected) {
  TempDir dir;
  writeSource(dir / "prices.ks");
  Doc d;
  d.save(dir / "book.ks");
  // A relative path starts at the document's directory.
  ASSERT_EQ(d.link("Prices", "prices.ks", "Local", 4, 10), 1);
  EXPECT_EQ(d.value(4, 10), 1);
  EXPECT_EQ(d.value(5, 11), 4);
  const Rng r = d.range("Local");
  EXPECT_EQ(r.row2, 11);
  EXPECT_EQ(r.col2, 5);
  const Coord inside{11, 5, 0};
  EXPECT_EQ(IsProtected(d.ctx, &inside), 1);
  EXPECT_EQ(d.ctx->doc->numLinks, 1);
  EXPECT_EQ(IsISR(d.ctx, GetNameID(d.ctx, "Local")), 1);
  // A defined name is not replaced without the flag.
  EXPECT_EQ(d.link("Total", "prices.ks", "Local", 0, 0), 0);
  EXPECT_EQ(d.ctx->macroError, 20558);
}

TEST(Links, TheOwnFileIsRefusedAndUsesAnId) {
  TempDir dir;
  Doc d;
  d.save(dir / "book.ks");
  const int32_t before = d.ctx->doc->nextLinkId;
  EXPECT_EQ(d.link("A1", dir / "book.ks", "Self", 0, 0), 0);
  EXPECT_EQ(d.ctx->macroError, 27902);
  EXPECT_EQ(d.ctx->doc->nextLinkId, before + 1);
  EXPECT_EQ(GetNameID(d.ctx, "Self"), 0u);
}

TEST(Links, UpdatesFollowTheSourcesTimeUnlessForced) {
  TempDir dir;
  const std::string source = dir / "prices.ks";
  writeSource(source);
  Doc d;
  d.save(dir / "book.ks");
  ASSERT_EQ(d.link("Prices", source, "Local", 0, 5), 1);
  ASSERT_EQ(d.link("Total", source, "Sum", 0, 9), 1);
  const time_t now = time(nullptr);
  // Older than the document and than the recorded time: nothing to do.
  writeSource(source, 10);
  setTime(source, now - 3600);
  setTime(d.ctx->doc->filePath, now - 60);
  EXPECT_EQ(UpdtISRs(d.ctx, 0, 0), 0);
  EXPECT_EQ(d.value(0, 5), 1);
  // A forced update reloads whatever the times say.
  EXPECT_EQ(UpdtISRs(d.ctx, 1, 0), 1);
  EXPECT_EQ(d.value(0, 5), 10);
  EXPECT_EQ(d.value(1, 6), 40);
  EXPECT_EQ(d.value(0, 9), 99);
  // Saved anew, the source is newer than the document: both links refresh in one pass.
  writeSource(source, 100);
  setTime(source, now + 60);
  EXPECT_EQ(UpdtISRs(d.ctx, 0, 0), 1);
  EXPECT_EQ(d.value(1, 6), 400);
  LinkRecords links;
  ASSERT_EQ(ssSortLinks(d.ctx, d.ctx->doc->names, &links), 2);
  int first = 0, last = 0;
  getLinksWithSamePath(d.ctx, links.records.data(), 2, &first, &last);
  EXPECT_EQ(last, 1);
}

TEST(Links, MissingNamesClearOrShrinkTheirRanges) {
  TempDir dir;
  const std::string source = dir / "prices.ks";
  writeSource(source);
  Doc d;
  d.save(dir / "book.ks");
  ASSERT_EQ(d.link("Prices", source, "Local", 0, 0), 1);
  ASSERT_EQ(d.link("Total", source, "Sum", 4, 0), 1);
  // The source loses Total and Prices is redefined over D5.
  {
    Doc src;
    src.typed(3, 4, "7");
    src.typed(0, 0, "5");
    src.name("Prices", Rng{0, 0, 0, 0, 0, 0});
    ASSERT_EQ(DumpPellum(src.ctx, 5.0, source.c_str(), 1, 80, 0), 0);
  }
  EXPECT_EQ(UpdtISRs(d.ctx, 1, 0), 1);
  EXPECT_EQ(d.value(0, 0), 5);
  EXPECT_TRUE(d.blank(1, 1));   // the old extent was cleared
  EXPECT_TRUE(d.blank(4, 0));
  const Rng sum = d.range("Sum");
  EXPECT_EQ(sum.row2, sum.row1);
  EXPECT_EQ(sum.col2, sum.col1);
  // A source without any of the names: 20557, and the range stays cleared.
  { Doc empty; ASSERT_EQ(DumpPellum(empty.ctx, 5.0, source.c_str(), 1, 80, 0), 0); }
  d.ctx->macroError = 0;
  EXPECT_EQ(UpdtISRs(d.ctx, 1, 0), 0);
  EXPECT_EQ(d.ctx->macroError, 20557);
  EXPECT_TRUE(d.blank(0, 0));
}

TEST(Links, ADataFileIsReadStraightIntoTheRange) {
  TempDir dir;
  std::ofstream(dir / "data.txt") << "1 2 3\n4 5 6\n";
  Doc d;
  d.save(dir / "book.ks");
  ASSERT_EQ(d.link("", "data.txt", "Data", 1, 1), 1);
  EXPECT_EQ(d.value(1, 1), 1);
  EXPECT_EQ(d.value(3, 2), 6);
  const Rng r = d.range("Data");
  EXPECT_EQ(r.row2, 2);
  EXPECT_EQ(r.col2, 3);
  const Coord inside{2, 3, 0};
  EXPECT_EQ(IsProtected(d.ctx, &inside), 1);
  // Unreadable and unlinkable sources.
  EXPECT_EQ(d.link("", "nothing.ks", "Gone", 0, 20), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  std::ofstream(dir / "bytes.bin", std::ios::binary) << std::string("\x01\x02\x00\x03", 4);
  EXPECT_EQ(d.link("", "bytes.bin", "Bin", 0, 22), 0);
  EXPECT_EQ(d.ctx->macroError, 20562);
}

TEST(Links, ADocumentServedOverHttpIsFetchedAndRead) {
  TempDir served;
  writeSource(served / "prices.ks");
  HttpServer server(served.path);
  Doc d;
  ASSERT_EQ(d.link("Prices", server.url("prices.ks"), "Web", 2, 2), 1);
  EXPECT_EQ(d.value(2, 2), 1);
  EXPECT_EQ(d.value(3, 3), 4);
  // A missing file is the server's 404: the fetch fails with the host's error.
  EXPECT_EQ(d.link("Prices", server.url("missing.ks"), "Lost", 0, 30), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  char local[4096];
  EXPECT_EQ(KvFetchURL(server.url("prices.ks").c_str(), local, sizeof local), 0);
  struct stat st{};
  ASSERT_EQ(stat(local, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  unlink(local);
}

TEST(Links, ClosedLinkedDocumentsAreUpdatedInBackgroundTasks) {
  TempDir dir;
  // book.ks links to middle.ks, which links to prices.ks; prices is newer than middle.
  writeSource(dir / "prices.ks");
  {
    Doc middle;
    middle.save(dir / "middle.ks");
    ASSERT_EQ(middle.link("Prices", "prices.ks", "Mid", 0, 0), 1);
    middle.save(dir / "middle.ks");
  }
  Doc d;
  d.save(dir / "book.ks");
  ASSERT_EQ(d.link("Mid", "middle.ks", "Top", 0, 0), 1);
  const time_t now = time(nullptr);
  setTime(dir / "middle.ks", now - 600);
  setTime(dir / "prices.ks", now - 60);
  setTime(dir / "book.ks", now);
  const std::string script = dir / "ss.sh", record = dir / "args.txt";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << record << "'\n";
  chmod(script.c_str(), 0700);
  KvSetProgramPath(112, script.c_str());
  EXPECT_EQ(CheckAllISR(d.ctx, 0, 0), 0);   // the document is newer than middle.ks
  for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  KvSetProgramPath(112, nullptr);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  ASSERT_TRUE(fs::exists(record));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fileText(record), "-d1\n-f" + (dir / "middle.ks") + "\n");
  // A linked document open in the host is left to its own task.
  fs::remove(record);
  KvSetProgramPath(112, script.c_str());
  KvNoteFileOpen((dir / "middle.ks").c_str(), 1);
  CheckAllISR(d.ctx, 0, 0);
  KvNoteFileOpen((dir / "middle.ks").c_str(), 0);
  KvSetProgramPath(112, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(record));
}

TEST(Links, TheJournalGivesDeletedAndRenamedLinksBack) {
  TempDir dir;
  writeSource(dir / "prices.ks");
  Doc d;
  d.save(dir / "book.ks");
  ASSERT_EQ(d.link("Prices", "prices.ks", "Local", 2, 3), 1);
  // Deleting the link, journalled as the link command does it.
  UndoStart(d.ctx, 20);
  uint32_t id = GetNameID(d.ctx, "Local");
  NoteNameText(d.ctx, "Prices");
  NoteNameText(d.ctx, "prices.ks");
  NoteNameText(d.ctx, "Local");
  NoteName(d.ctx, UNDO_NAME_GONE, id);
  DelName(d.ctx, "Local");
  UndoEnd(d.ctx);
  ASSERT_EQ(GetNameID(d.ctx, "Local"), 0u);
  EXPECT_EQ(d.cell(2, 3), nullptr);
  d.ctx->curWin->openCell = Coord{0, 0, 0};
  ASSERT_EQ(Undo(d.ctx), 0);
  id = GetNameID(d.ctx, "Local");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(IsISR(d.ctx, id), 1);
  EXPECT_EQ(d.value(2, 3), 1);
  EXPECT_EQ(d.value(3, 4), 4);
  // Renaming Local to Other, given back: Other goes, Local returns.
  UndoStart(d.ctx, 21);
  NoteNameText(d.ctx, "Prices");
  NoteNameText(d.ctx, "prices.ks");
  NoteNameText(d.ctx, "Local");
  NoteNameText(d.ctx, "Other");
  NoteName(d.ctx, UNDO_NAME_CHANGE, id);
  CngName(d.ctx, id, "Other");
  UndoEnd(d.ctx);
  ASSERT_EQ(Undo(d.ctx), 0);
  EXPECT_EQ(GetNameID(d.ctx, "Other"), 0u);
  EXPECT_EQ(IsISR(d.ctx, GetNameID(d.ctx, "Local")), 1);
  EXPECT_EQ(d.value(3, 4), 4);
}

// The import macro stands in for the import program: a "l" file holds "name value"
// lines that become named one-cell ranges of a native copy.
int importer(const char* name, uintptr_t* result, uintptr_t args) {
  if (std::string(name) != "SS_IMPORT_BY_EXT_LINK$") return KEL_NO_SUCH_FUNCTION;
  const std::string out = KvStrPtrFromArray(args, 0), letter = KvStrPtrFromArray(args, 1);
  std::ifstream in(KvStrPtrFromArray(args, 2));
  if (letter != "l" || !in) {
    if (result) *result = KvMakeIntData(1);
    return 0;
  }
  Doc copy;
  std::string n;
  double v;
  for (int row = 0; in >> n >> v; ++row) {
    copy.typed(0, row, std::to_string(v));
    copy.name(n.c_str(), Rng{row, row, 0, 0, 0, 0});
  }
  DumpPellum(copy.ctx, 5.0, out.c_str(), 1, 80, 0);
  if (result) *result = KvMakeIntData(0);
  return 0;
}

TEST(Links, ForeignFilesAreReadThroughConvertedCopies) {
  TempDir dir;
  std::ofstream(dir / "old.wk1") << "RATE 7\nCOST 12\n";
  std::ofstream(dir / "odd.xls") << "not really\n";
  const KelInterpreter before = KelSetInterpreter(importer);
  Doc d;
  d.save(dir / "book.ks");
  EXPECT_EQ(d.link("COST", "old.wk1", "Cost", 0, 0), 1);
  EXPECT_EQ(d.value(0, 0), 12);
  EXPECT_EQ(d.link("A1", "odd.xls", "Odd", 0, 5), 0);
  EXPECT_EQ(d.ctx->macroError, 20562);
  // The names of a converted file; a Lotus file's names are found in any case.
  EXPECT_EQ(extNameExists(d.ctx, (dir / "old.wk1").c_str(), "rate"), 1);
  EXPECT_EQ(extNameExists(d.ctx, (dir / "old.wk1").c_str(), "price"), 0);
  ExtDocInfo info;
  const ExtDocRequest names{EXTINFO_NAMES, 0};
  EXPECT_EQ(SSGetExtDocInfo(d.ctx, (dir / "old.wk1").c_str(), &info, &names, "RATE", 100, nullptr), 1);
  EXPECT_EQ(info.names.size(), 2u);
  EXPECT_EQ(SSGetExtDocInfo(d.ctx, (dir / "old.wk1").c_str(), &info, &names, nullptr, 100, nullptr), 0);
  d.ctx->macroError = -1;
  EXPECT_EQ(SSGetExtDocInfo(d.ctx, (dir / "odd.xls").c_str(), &info, &names, "X", 107, nullptr), 0);
  EXPECT_EQ(d.ctx->macroError, 0);   // reported with the source text
  KelSetInterpreter(before);
}

// The data-document package stands in: a query document's table of two columns,
// the first of text type.
int queryPackage(const char* name, uintptr_t* result, uintptr_t) {
  if (std::string(name) != "dbase_get_data_from_file@") return KEL_NO_SUCH_FUNCTION;
  KelData rows = KvMakeArray(2);
  rows = KvWriteArray(rows, 0, KvAddFloatToArray(KvAddStrToArray(KvMakeArray(2), 0, "07"), 1, 1));
  rows = KvWriteArray(rows, 1, KvAddFloatToArray(KvAddStrToArray(KvMakeArray(2), 0, "08"), 1, 2));
  KelData columns = KvMakeArray(2);
  columns = KvWriteArray(columns, 0, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Code"), 2, 6));
  columns = KvWriteArray(columns, 1, KvAddIntToArray(KvAddStrToArray(KvMakeArray(3), 0, "Qty"), 2, 0));
  *result = KvWriteArray(KvWriteArray(KvMakeArray(2), 0, rows), 1, KvWriteArray(KvMakeArray(2), 1, columns));
  return 0;
}

TEST(Links, QueryDocumentsAndMacroDataFilesBringTheirTables) {
  TempDir dir;
  Doc d;
  ssLoadVocabulary(d.ctx);
  d.save(dir / "book.ks");
  // A macro data file: one element per row.
  KelData rows = KvMakeArray(2);
  rows = KvWriteArray(rows, 0, KvAddFloatToArray(KvAddFloatToArray(KvMakeArray(2), 0, 1), 1, 2));
  rows = KvWriteArray(rows, 1, KvAddFloatToArray(KvAddFloatToArray(KvMakeArray(2), 0, 3), 1, 4));
  {
    AFileInfo kel{};
    AGetDefaultFileInfo(&kel);
    kel.docType = A_DOC_KELARRAY;
    char line[A_HEADER_LINE_SIZE];
    char* items;
    int length;
    KelWriteDataToBuf(rows, &items, &length);
    std::ofstream out(dir / "table.kd");
    AFileHeaderFromInfo(&kel, line);
    out << line << "\n" << std::string(items, size_t(length));
    KelDestroyDataBuf();
    AFileEnderFromInfo(&kel, line);
    out << line << "\n";
  }
  KvFreeData(rows);
  ASSERT_EQ(d.link("", "table.kd", "Table", 0, 0), 1);
  EXPECT_EQ(d.value(0, 0), 1);
  EXPECT_EQ(d.value(1, 1), 4);
  Rng r = d.range("Table");
  EXPECT_EQ(r.row2, 1);
  EXPECT_EQ(r.col2, 1);
  // A query document, with its heading row unless the source text says "headerless".
  AFileInfo info{};
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_QUERYDATA;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, header);
  std::ofstream(dir / "orders.kq") << header << "\n";
  const KelInterpreter before = KelSetInterpreter(queryPackage);
  ASSERT_EQ(d.link("", "orders.kq", "Orders", 4, 0), 1);
  ASSERT_EQ(d.link("headerless", "orders.kq", "Bare", 4, 10), 1);
  KelSetInterpreter(before);
  EXPECT_EQ(d.text(4, 0), "Code");
  EXPECT_EQ(d.text(5, 0), "Qty");
  EXPECT_EQ(d.text(4, 1), "07");   // a text column keeps its leading zero
  EXPECT_EQ(d.value(5, 2), 2);
  r = d.range("Orders");
  EXPECT_EQ(r.row2, 2);
  EXPECT_EQ(r.col2, 5);
  EXPECT_EQ(d.text(4, 10), "07");
  EXPECT_EQ(d.range("Bare").row2, 11);
  // Without the package the query cannot be read.
  EXPECT_EQ(d.link("", "orders.kq", "None", 8, 20), 0);
  EXPECT_EQ(d.ctx->macroError, KEL_NO_SUCH_FUNCTION);
}

TEST(Links, OpenedDocumentsRefreshTheirLinksAndRecordTimes) {
  TempDir dir;
  writeSource(dir / "prices.ks");
  {
    Doc d;
    d.save(dir / "book.ks");
    ASSERT_EQ(d.link("Prices", "prices.ks", "Local", 0, 0), 1);
    d.save(dir / "book.ks");
  }
  writeSource(dir / "prices.ks", 3);
  setTime(dir / "prices.ks", time(nullptr) + 60);
  Doc opened;
  SSSetDocPath(opened.ctx, (dir / "book.ks").c_str());
  ASSERT_EQ(LoadPellum(opened.ctx, (dir / "book.ks").c_str(), 0, 0, 0), 0);
  EXPECT_EQ(opened.ctx->doc->numLinks, 1);
  ASSERT_EQ(IsISR(opened.ctx, GetNameID(opened.ctx, "Local")), 1);
  EXPECT_EQ(UpdtISRs(opened.ctx, 0, 1), 1);
  EXPECT_EQ(opened.value(1, 1), 12);
  EXPECT_EQ(UpdateLinkTimeStamps(opened.ctx), 1);
  EXPECT_EQ(NamePtr(opened.ctx, GetNameID(opened.ctx, "Local"))->linkTime, getDocTime(opened.ctx, (dir / "prices.ks").c_str()));
  EXPECT_EQ(docTypeIsValidKv(opened.ctx, 203), 1);
  EXPECT_EQ(docTypeIsValidKv(opened.ctx, 0), 0);
}

TEST(Links, ThePollReloadsOnlySourcesChangedSinceTheyWereRead) {
  TempDir dir;
  writeSource(dir / "prices.ks");
  writeSource(dir / "other.ks", 5);
  Doc d;
  d.save(dir / "book.ks");
  EXPECT_EQ(ssLinksUpdated(d.ctx), 0);   // no links at all
  ASSERT_EQ(d.link("Prices", "prices.ks", "Local", 0, 0), 1);
  ASSERT_EQ(d.link("Total", "prices.ks", "Sum", 0, 9), 1);
  ASSERT_EQ(d.link("Total", "other.ks", "Other", 3, 9), 1);
  EXPECT_EQ(ssLinksUpdated(d.ctx), 0);   // every source as it was read
  // prices.ks is saved anew; other.ks goes away, which the poll passes over quietly.
  writeSource(dir / "prices.ks", 7);
  setTime(dir / "prices.ks", time(nullptr) + 60);
  fs::remove(dir / "other.ks");
  d.ctx->macroError = 0;
  EXPECT_EQ(ssLinksUpdated(d.ctx), 1);   // one source document, both of its links
  EXPECT_EQ(d.value(1, 1), 28);
  EXPECT_EQ(d.value(0, 9), 99);
  EXPECT_EQ(d.value(3, 9), 99);
  EXPECT_EQ(d.ctx->macroError, 0);
  EXPECT_EQ(ssLinksUpdated(d.ctx), 0);   // the new time was recorded
}

}  // namespace
