// The Excel reader of the import program: it opens the file (a BIFF3 or BIFF4
// worksheet as a plain file, a BIFF5 or BIFF8 workbook as the "Workbook" or "Book"
// stream of a compound file, or a workbook embedded in a Word document), tells its
// version from the first BOF record and runs the Excel filter's record loop with
// this program's state: its dump, its reports and progress, and the records it
// handles itself.
#include "xlsread.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "impdump.h"
#include "imputil.h"
#include "macheader.h"
#include "oleaccess.h"
#include "sheetimp.h"
#include "stg.h"
#include "strfl.h"
#include "xlschart.h"
#include "xlsstate.h"
#include "xlt.h"

namespace imp {

namespace {

// Warnings of the filter, already worded with their cell: reported as they are.
void hostReport(int, const char* text) {
  if (!text || !*text) return;
  if (SheetImpStandAlone && !QuietMode) std::fprintf(stderr, "%s\n", text);
  SendMsgToKv(2, text, 0);
}

void hostStatus(int done, int, const char*) {
  if (SheetsProgress) SheetsProgress(done, fileSize);
}

// Set while the filter's line about a value it kept for a formula is due: that line,
// which names the cell and the function, is the report of it.
bool keptValueLineDue = false;

void hostLog(const char* text) {
  if (!keptValueLineDue) return;
  keptValueLineDue = false;
  hostReport(0, text);
}

// A function the spreadsheet does not have: the user's answer (1 or 3 values only)
// becomes the filter's "last value" (1), any other its "formula kept" (2). With no
// one to ask, the cell keeps Excel's value: its formula would recalculate to an error.
void hostUnknownFormula(const char* text, int* action, char** replacement) {
  *replacement = nullptr;
  if (FormulaFlag == 3 || SheetImpStandAlone || SheetImpChannel < 0) {
    *action = 1;
    keptValueLineDue = FormulaFlag != 3;
    return;
  }
  const int answer = UnsupportedFunc(text, -1, -1, -1, 0);
  *action = answer == 1 || answer == 3 ? 1 : 2;
}

// Objects the reader cannot convert are left out, with a report.
void hostUnknownObject(int* action) { *action = 2; }

void bindHost() {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&hostReport);
  table[1].func = reinterpret_cast<OleGenericFunc>(&hostStatus);
  table[2].func = reinterpret_cast<OleGenericFunc>(&hostLog);
  table[4].func = reinterpret_cast<OleGenericFunc>(&hostUnknownObject);
  table[5].func = reinterpret_cast<OleGenericFunc>(&hostUnknownFormula);
  table[15].func = reinterpret_cast<OleGenericFunc>(&StgOpenStorage);
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&WidenLatin1);
  LoadOleExportFuncsC(table);
}

int filePassword(const unsigned char*, int, XlsFilterState*) { EXIT(28686, nullptr); }

// The state, the streams and the side files of one run, released on every way out.
struct XlsRun {
  std::unique_ptr<XlsFilterState> st = std::make_unique<XlsFilterState>();
  std::vector<OleHandle*> handles;
  OleHandle* temp = nullptr;
  FILE* plain = nullptr;
  FILE* chart = nullptr;
  FILE* side = nullptr;
  ~XlsRun() {
    // Storages are no streams: their handles are released as handles.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
      if (CloseStream(*it) < 0) OleGlobalDestructor(*it);
    if (temp) OleGlobalDestructor(temp);
    if (plain) std::fclose(plain);
  }
  OleHandle* keep(OleHandle* h) {
    if (h) handles.push_back(h);
    return h;
  }
  void prepare() {
    init_globals(st.get());
    XLSInitStructs(st.get());
    Init_PTG_LEN(st.get());
    Init_FNDEFXLS(st.get());
    st->typefaces.assign(1, "Arial");
    st->out = OutFP;
    st->records[0x2F].biff8 = st->records[0x2F].biff5 = st->records[0x2F].biff34 = filePassword;
    XlsChartsInto(chart, st.get());
  }
  // The graph and side files, each made anew when named.
  void openSideFiles(const char* graph, const char* sideName) {
    if (graph && *graph) chart = ImpBeginSideFile(graph, 28678);
    if (sideName && *sideName) side = ImpBeginSideFile(sideName, 28678);
  }
};

FILE* openInput(const char* input) {
  FILE* f = std::fopen(input, "rb");
  if (!f) CannotOpenInput(27878, input);
  std::fseek(f, 0, SEEK_END);
  fileSize = std::ftell(f);
  std::rewind(f);
  return f;
}

[[noreturn]] void notWorkbook(const char* text) {
  SendMsgToKv(-1, XLT(text), 0);
  if (SheetImpStandAlone && !QuietMode) std::fprintf(stderr, "%s\n", XLT(text));
  EXIT(28676, nullptr);
}

// A plain worksheet file read as a stream: its bytes from the start of its data.
OleHandle* plainStream(XlsRun& run, long start) {
  std::fseek(run.plain, start, SEEK_SET);
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, run.plain)) > 0;) bytes.insert(bytes.end(), block, block + n);
  run.temp = CreateOleStgTemp();
  if (!run.temp) EXIT(27896, nullptr);
  OleHandle* w = CreateOleStream(run.temp, "Book");
  if (!w || WriteOle(w, uint32_t(bytes.size()), bytes.data()) != int(bytes.size())) EXIT(27896, nullptr);
  CloseStream(w);
  OleHandle* r = run.keep(OpenOleStream(run.temp, "Book"));
  if (!r) EXIT(27896, nullptr);
  return r;
}

// The loop over a workbook stream whose first BOF is at its start.
void runWorkbook(XlsRun& run, OleHandle* stream, int forcedVersion) {
  XlsFilterState* st = run.st.get();
  st->stream = stream;
  int type = 0;
  const int version = GetXL5BOF(stream, &type, st);
  fileSize = long(OleGetStreamSize(stream));
  st->streamSize = uint32_t(fileSize);
  SeekOle(stream, 0, 0);
  if (version != 0 && version != 0x0500 && version != 0x0600) return;
  int loop = forcedVersion;
  if (!loop) {
    if (type == 0x20) EXIT(28673, nullptr);
    if (type == 0x40) EXIT(28674, nullptr);
    if (type == 0x100) EXIT(28675, nullptr);
    if (type != 5) EXIT(28676, nullptr);
    loop = version == 0x0600 ? 8 : 5;
  }
  st->biff5 = 1;
  st->biff8 = loop == 8;
  if (XLSToKv(loop, st)) EXIT(28695, nullptr);
  hostStatus(int(fileSize), 0, nullptr);
}

}  // namespace

void XLSToPellum(const char* input, const char* graph, const char* sideName) {
  bindHost();
  XlsRun run;
  run.plain = openInput(input);
  run.openSideFiles(graph, sideName);
  const long start = SkipMacHeader(run.plain) ? std::ftell(run.plain) : 0;
  int sheetType = 0, recordType = 0;
  const int version = GetXlsBOF(run.plain, &sheetType, &recordType);
  run.prepare();
  if (version != 0 && version != 0x0500) {
    std::fclose(run.plain);
    run.plain = nullptr;
    OleHandle* stream = run.keep(OpenOle(input, 0, "Workbook"));
    if (!stream) stream = run.keep(OpenOle(input, 0, "Book"));
    if (!stream) notWorkbook("Not an Excel Workbook");
    runWorkbook(run, stream, 0);
    return;
  }
  XlsFilterState* st = run.st.get();
  if (sheetType == 32) EXIT(28673, nullptr);
  if (sheetType == 64) EXIT(28674, nullptr);
  if (sheetType == 256) EXIT(28675, nullptr);
  if (sheetType != 16) EXIT(28676, nullptr);
  if (recordType == 0x0409) st->biff4 = 1;
  else st->biff3 = 1;
  st->sheetCount = 1;
  st->stream = plainStream(run, start);
  st->streamSize = OleGetStreamSize(st->stream);
  if (XLSToKv(st->biff4 ? 4 : 3, st)) EXIT(28695, nullptr);
  hostStatus(int(st->streamSize), 0, nullptr);
}

void MSWEmbedXLSToPellum(const char* document, const char* graph, const char* sideName, const char* storage,
                         const char* stream, int version) {
  bindHost();
  XlsRun run;
  run.plain = openInput(document);
  SkipMacHeader(run.plain);
  int sheetType = 0, recordType = 0;
  const int first = GetXlsBOF(run.plain, &sheetType, &recordType);
  std::fclose(run.plain);
  run.plain = nullptr;
  OleHandle* word = run.keep(OpenOle(document, 0, "WordDocument"));
  if (!word) {
    // A workbook given in the document's place, as a plain worksheet or as a
    // compound file, holds no Word document; any other compound file is no
    // workbook of any kind.
    const bool workbook = first == 0 || first == 0x0500 || run.keep(OpenOle(document, 0, "Workbook")) ||
                          run.keep(OpenOle(document, 0, "Book"));
    notWorkbook(workbook ? "Could not find Word Document." : "Not an Excel Workbook");
  }
  OleHandle* pool = run.keep(OpenOleStorage(word, "ObjectPool"));
  if (!pool) notWorkbook("Could not find an Object Pool in Word Document.");
  OleHandle* object = run.keep(OpenOleStorage(pool, storage));
  if (!object) notWorkbook("Could not find PIC structure.");
  OleHandle* book = run.keep(OpenOleStream(object, stream));
  if (!book) notWorkbook("Could not find an embedded Excel file.");
  run.openSideFiles(graph, sideName);
  run.prepare();
  runWorkbook(run, book, version == 5 ? 5 : 8);
  // The cells the document shows of the workbook are the view the spreadsheet opens
  // on; the record loop has named them "OLE_VIEW" on the active sheet. A workbook
  // with a chart sheet shows no cells of its own.
  const XlsFilterState* st = run.st.get();
  if (run.side && !st->chartSheet && st->oleSizeSeen) std::fprintf(run.side, "*SSVIEW %s\n", "OLE_VIEW");
}

}  // namespace imp
