// Fuzz target of macro values as document content: a KEL data file decoded and
// pasted as a clipboard inset record and as a macro table, and stored as the
// query data of an embedded object whose query (answered here with the value
// itself as its table) becomes an inset's value. The document must stay legal
// and nothing may crash.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvdatafile.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpevaluators.h"
#include "wpfield.h"
#include "wpinstance.h"
#include "wpkeldata.h"
#include "wpnotice.h"
#include "wpobject.h"
#include "wpvars.h"

namespace {

const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n<start_field>\n<text \"local_inset \\\"q\\\"\">\n<field_value>\n<end_field>\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

KelData gValue = KV_NULL;

// The query macro answers the stored value as its table.
int answer(WPX*, const char* name, const KelData*, int, KelData* result) {
  if (std::string(name) != "dbase_get_data_from_file@") return 1;
  *result = KvCopyData(gValue);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvServeHostTempFiles();
  std::string text(reinterpret_cast<const char*>(data), size);
  gValue = KvReadKelDatumFromBuf(text.data());
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, kDoc) != 0) std::abort();
  wp->undoRecording = true;
  WpFieldMacroHook = answer;
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  try {
    wp->selStart = wp->selEnd = {wp->flowStart + 4, 0};
    WpPasteClipboardInset(wp, gValue);
    wp->selStart = wp->selEnd = {wp->flowEnd - 1, 0};
    WpPasteKELTable(wp, gValue);
    WpCreateNewObjectBead(wp, "q", 211, 7, int(size), data);
    WpEvalAllFields(wp);
  } catch (const WpAssertion&) {
  }
  const std::string after = WpFuzzLegalityReport(wp);
  if (!after.empty()) {
    std::fprintf(stderr, "a macro value made the document illegal:\n%s", after.c_str());
    std::abort();
  }
  WpFieldMacroHook = nullptr;
  WpMacroSecurityForbiddenHook = nullptr;
  KvFreeData(gValue);
  WpFuzzFreeInstance(wp);
  return 0;
}
