// The module's entry: the export table, whose rows are the module's entry points that
// exist in this build in byte order of their names (later work adds its rows in
// their places), and the context utility the host's macros call through it.
#include "ssentry.h"

#include <cstring>
#include <string>

#include "bidate.h"
#include "cellput.h"
#include "chartsend.h"
#include "copypaste.h"
#include "docbuiltins.h"
#include "doclinks.h"
#include "dumpwrite.h"
#include "formula.h"
#include "kelcall.h"
#include "kelcelldata.h"
#include "kelclip.h"
#include "kelmenu.h"
#include "kelrangetext.h"
#include "kvhostsvc.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "marks.h"
#include "objlist.h"
#include "objtable.h"
#include "refstr.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssaddinentry.h"
#include "ssjava.h"
#include "sswork.h"
#include "ssgrcvt.h"
#include "ssjvchart.h"
#include "prtlayout.h"
#include "ssprinset.h"
#include "sspreviewops.h"
#include "sspackages.h"
#include "ssexport.h"
#include "ssthimble.h"
#include "sshost.h"
#include "ssxinit.h"
#include "uisvc.h"
#include "verify.h"
#include "xlt.h"

namespace {

// Stays 0 until the first SSGetExportTable call has finished its setup, so that the setup runs
// once.
int gReady = 0;

// Turns a function of any signature into the untyped pointer that a table row holds. The signature
// is lost here, so whoever calls through the table must cast back to exactly the declared one.
template <class F>
void* fn(F* f) {
  return reinterpret_cast<void*>(f);
}

// Byte order puts capitals before small letters: KelSSCalcGetCellRange stands before KelbSSCall
// because 'S' sorts below 'b', and YEAR comes before addEntryToFuncTable. The name is what the
// host sees and may differ from the function behind it, as with KelbSSCall and KelbSSCallEntry.
// The row of two nulls ends the table and must stay last.
const KvShlibEntry kExports[] = {
    {"ClearOrDelete", fn(ClearOrDelete)},
    {"DAY", fn(DAY)},
    {"GetCell", fn(GetCell)},
    {"GetExp", fn(GetExp)},
    {"GetObjFromUID", fn(GetObjFromUID)},
    {"GetSSPathname", fn(GetSSPathname)},
    {"KelSSCalcGetCellRange", fn(KelSSCalcGetCellRange)},
    {"KelbSSCall", fn(KelbSSCallEntry)},
    {"KvFreeSSXbyPID", fn(KvFreeSSXbyPID)},
    {"KvGetSSTaskInfo", fn(KvGetSSTaskInfo)},
    {"KvSSKelExtDocInfo", fn(KvSSKelExtDocInfo)},
    {"KvssJavaGetChart", fn(KvssJavaGetChart)},
    {"MONTH", fn(MONTH)},
    {"MarkAll", fn(MarkAll)},
    {"MarksKill", fn(MarksKill)},
    {"ObjType", fn(ObjType)},
    {"PutCell", fn(PutCell)},
    {"PutForm", fn(PutForm)},
    {"SSChangeLinks", fn(SSChangeLinks)},
    {"SSCmdStatus", fn(SSCmdStatus)},
    {"SSCreateSSX", fn(SSCreateSSX)},
    {"SSCvtRev2Graphic", fn(SSCvtRev2Graphic)},
    {"SSFreeSSXbyUID", fn(SSFreeSSXbyUID)},
    {"SSGetEditTypeFaceStr", fn(SSGetEditTypeFaceStr)},
    {"SSGetLinks", fn(SSGetLinks)},
    {"SSGetSSXFromUid", fn(SSGetSSXFromUid)},
    {"SSJVGetCurwinId", fn(SSJVGetCurwinId)},
    {"SSKelCopy", fn(SSKelCopy)},
    {"SSKelInstall", fn(SSKelInstall)},
    {"SSLocalizeLinks", fn(SSLocalizeLinks)},
    {"SSSetCurWinFromWp", fn(SSSetCurWinFromWp)},
    {"SSSetRmInfo", fn(SSSetRmInfo)},
    {"SSUpdateMenuBarInfo", fn(SSUpdateMenuBarInfo)},
    {"SSXReadFile", fn(SSXReadFile)},
    {"SSXWriteFile", fn(SSXWriteFile)},
    {"SSthimble", fn(SSthimble)},
    {"SStmatherr", fn(SStmatherr)},
    {"YEAR", fn(YEAR)},
    {"addEntryToFuncTable", fn(addEntryToFuncTable)},
    {"days_between", fn(days_between)},
    {"getcolstr", fn(getcolstr)},
    {"getplatestr", fn(getplatestr)},
    {"getrngstr", fn(getrngstr)},
    {"getrowstr", fn(getrowstr)},
    {"idate", fn(idate)},
    {"mkshared", fn(mkshared)},
    {"ssDATEVALUE", fn(ssDATEVALUE)},
    {"ssDAYS360", fn(ssDAYS360)},
    {"ssDoWinXferPaste", fn(ssDoWinXferPaste)},
    {"ssEDATE", fn(ssEDATE)},
    {"ssEOMONTH", fn(ssEOMONTH)},
    {"ssMeasureInsetObject", fn(ssMeasureInsetObject)},
    {"ssNETWORKDAYS", fn(ssNETWORKDAYS)},
    {"ssPackageInsetObject", fn(ssPackageInsetObject)},
    {"ssPokeDialogs", fn(ssPokeDialogs)},
    {"ssRenderAssociatedGraphic", fn(ssRenderAssociatedGraphic)},
    {"ssTIMEVALUE", fn(ssTIMEVALUE)},
    {"ssWEEKDAY", fn(ssWEEKDAY)},
    {"ssWORKDAY", fn(ssWORKDAY)},
    {"ssXUtil", fn(ssXUtil)},
    {"ssYEARFRAC", fn(ssYEARFRAC)},
    {"undate", fn(undate)},
    {"x_basis", fn(x_basis)},
    {"x_date", fn(x_date)},
    {"x_pint", fn(x_pint)},
    {nullptr, nullptr},
};

}  // namespace

namespace {

// The document as its native text in a value: the dump kept in the write buffer,
// or with SS_NO_WRITE_TO_BUFFER set, written to a temporary file that is read back
// and deleted (the document's own file is never written by a query).
KelData dumpToString(SSX* ctx) {
  std::string text;
  // The flag is raised just for this one dump and lowered before the status is looked at, so a
  // failed dump cannot leave the context in memory mode.
  ctx->dumpToMem = 1;
  const int status = ssDumpDocumentText(ctx, ctx->doc->filePath, &text);
  ctx->dumpToMem = 0;
  if (status != 0) return KV_NULL;
  return KvMakeStrData(int(text.size()), text.c_str());
}

}  // namespace

// Runs the operation whose code is element 0 of the argument array; the meaning of the later
// elements depends on the code. Code 1 makes a context, so it is handled before the uid lookup
// that the other codes need. Values travel as plain words: a KelData result is cast to uintptr_t,
// and 0 stands for no result, also for arguments that are no array, an empty array or an unknown
// code.
uintptr_t ssXUtil(uintptr_t argsWord) {
  const KelData args = KelData(argsWord);
  if (!KvIsArray(args) || KvArraySize(args) < 1) return 0;
  const int code = KvIntFromArray(args, 0);
  const int n = KvArraySize(args);
  // A missing argument reads as KV_NULL, so the type tests below turn it down and no element past
  // the end is fetched.
  auto element = [&](int i) { return i < n ? KvArrayElement(args, i) : KV_NULL; };
  if (code == 1) {
    // The new context belongs to the top process of the caller, unless element 1 is the uid of a
    // context whose task is known; then it joins that task.
    int task = RuveTopPidFromPid(RuveMyPid());
    if (KvIsNumber(element(1))) {
      const int owner = KvTaskOfUid(KvIntFromArray(args, 1));
      if (owner >= 0) task = owner;
    }
    return uintptr_t(KvMakeIntData(SSCreateSSX(task, 0)));
  }
  // Code 6 and codes outside 2 to 11 leave before a context is looked up.
  if (code < 2 || code > 11 || code == 6) return 0;
  SSX* ctx = nullptr;
  // A uid that is missing or not a number is looked up as 0.
  const int32_t uid = KvIsNumber(element(1)) ? KvIntFromArray(args, 1) : 0;
  const int found = SSGetSSXFromUid(uid, &ctx);
  // Code 10 comes before the common failure test because it reports an unknown uid to the macro
  // through KelStrAbort, where the other codes quietly return 0.
  if (code == 10) {
    if (found != 0) KelStrAbort(found, "", "");
    const KelData data = element(2);
    const char* base = KvIsString(element(3)) ? KvStrPtrFromArray(args, 3) : nullptr;
    if (KvIsString(data)) {
      // A string is measured up to its first zero byte, while binary data brings its own size and
      // may hold zero bytes.
      const char* text = KvStrPtrFromDataPtr(data);
      ssLoadCorvexBuffer(ctx, base, text, std::strlen(text));
    } else if (KvIsBinary(data)) {
      unsigned char* bytes = nullptr;
      const int size = KvBinaryFromDataPtr(data, &bytes);
      ssLoadCorvexBuffer(ctx, base, reinterpret_cast<const char*>(bytes), size_t(size));
    } else {
      KelStrAbort(4135, XLT("Invalid data for buffer to read"), "ssx_read_buffer$");
    }
    return 0;
  }
  if (found != 0) return 0;
  switch (code) {
    case 2: KvFreeSSXbyUID(uid); return 0;
    case 3: {
      // Without a string path nothing is loaded; the base in element 3 is optional and is passed
      // on as null when absent.
      const char* path = KvIsString(element(2)) ? KvStrPtrFromArray(args, 2) : nullptr;
      if (!path) return 0;
      const char* base = KvIsString(element(3)) ? KvStrPtrFromArray(args, 3) : nullptr;
      ssLoadCorvexFile(ctx, path, base);
      return 0;
    }
    case 4: {
      const char* path = KvIsString(element(2)) ? KvStrPtrFromArray(args, 2) : nullptr;
      if (path) DumpPellum(ctx, ctx->doc->revision, path, 1, 80, 0);
      return 0;
    }
    case 5: KvSetTaskSSXData(RuveMyPid(), uid, KvFreeSSXbyPID, KvGetPIDfromSSX); return 0;
    // Builds the request that SSKelExtDocInfo expects: slot 0 is left unset and slot 1 holds three
    // flags, all 1. The add calls hand back the array to go on with, so their results must be
    // assigned. The request is freed once the result has been taken.
    case 7: {
      KelData request = KvMakeArray(2);
      KelData flags = KvMakeArray(3);
      for (int i = 0; i < 3; ++i) flags = KvAddIntToArray(flags, i, 1);
      request = KvAddArrayToArray(request, 1, flags);
      KelData result = SSKelExtDocInfo(ctx, request);
      KvFreeData(request);
      return uintptr_t(result);
    }
    case 8: return uintptr_t(SSKelPrsRngFuncs(ctx, element(2), element(3)));
    case 9: return uintptr_t(dumpToString(ctx));
    default: return 0;
  }
}

// The first call fills the imported function pointers and connects the printing hooks before the
// table is handed out; later calls just return the same static table, which the caller must not
// free.
const KvShlibEntry* SSGetExportTable() {
  if (!gReady) {
    InitShlibImportFuncPtrs();
    // The preview built-in drives the printing code's preview window.
    ssUsePrintPreview();
    ssUsePrintPageBreaks();
    // Set last, so ssExportTableReady answers 1 only after the setup above is done.
    gReady = 1;
  }
  return kExports;
}

int ssExportTableReady() { return gReady; }
