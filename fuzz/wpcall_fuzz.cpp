// Fuzz target of the Dedir built-ins' frame: the first two bytes pick a code of 2000
// to 2523, the rest is a KEL data file whose value (its first five elements when it is
// an array) gives the arguments. The built-in runs through WpKelDoIt on a small
// document (two paragraphs, a table row and an entry field); a macro error is an
// answer, a crash or an illegal document is a fault.
// The codes that read or write files (open, save, revert, the bead writer and the
// checker's report) are left out: their names come from the input.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpcall.h"
#include "wpinstance.h"
#include "wpundo.h"

namespace {

const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n<text \"Some words\">\n<para \"Normal\">\n<text \"More\">\n<para \"Normal\">\n"
    "<row_start>\n<text \"a\">\n<para \"Normal\">\n<cell_end width:2000>\n<text \"b\">\n<para \"Normal\">\n"
    "<cell_end width:2000 locked lastCellInRow>\n<text \"N\">\n<start_field fieldType:26>\n"
    "<text \"entry n -maxChars 4\">\n<field_value>\n<text \"v\">\n<end_field>\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

bool touchesFiles(int code) {
  return code == 2032 || code == 2034 || code == 2035 || code == 2171 || code == 2224;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int code = 2000 + (data[0] << 8 | data[1]) % 524;
  if (touchesFiles(code)) return 0;
  KvServeHostTempFiles();
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  KelData value = KvReadKelDatumFromBuf(text.data());
  KelData args[5] = {KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL};
  if (KvIsArray(value))
    for (int i = 0; i < 5 && i < KvArraySize(value); ++i) args[i] = KvArrayElement(value, i);
  else
    args[0] = value;
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, kDoc) != 0) std::abort();
  wp->undoRecording = true;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 2};
  KelData result = KV_NULL;
  try {
    KvErrorCatcher catcher;
    result = WpKelDoIt(wp, code, args[0], args[1], args[2], args[3], args[4]);
  } catch (const KelMacroError&) {
  } catch (const KvException&) {
  } catch (const WpAssertion&) {
  }
  WPrethrowKelError = 0;
  // A macro's own undo step stays open until the macro closes it, and typing's until
  // the next edit that is no typing.
  if (code == 2142)
    while (wp->undoDepth > 0) WpUndoEnd(wp, "");
  if (wp->typingStepOpen) edUndoEndTypingEdit(wp);
  if (wp->undoDepth != 0) {
    std::fprintf(stderr, "code %d left an undo step open\n", code);
    std::abort();
  }
  // The bead surgery of macros (inserting, replacing and deleting beads by index)
  // leaves the structure to the macro: what it builds must only not crash.
  const bool surgery = code == 2138 || code == 2139 || code == 2140 || code == 2170 || code == 2190;
  const std::string after = surgery ? std::string() : WpFuzzLegalityReport(wp);
  if (!after.empty()) {
    std::fprintf(stderr, "code %d made the document illegal:\n%s", code, after.c_str());
    std::abort();
  }
  KvFreeData(result);
  KvFreeData(value);
  WpFuzzFreeInstance(wp);
  return 0;
}
