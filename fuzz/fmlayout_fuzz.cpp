// Fuzz target of the Dedir formatter: any document the reader accepts is laid out
// in full, every page laid out again, and the layout checked. The formatter's
// aborts end the operation with their message; nothing may crash.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fmdump.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fntcach.h"
#include "fontlayer.h"
#include "wpput.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpdump.h"
#include "wpmarks.h"
#include "wpread.h"
#include "wpundo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool fonts = [] {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    setenv("HOME", "/nonexistent-home", 1);
    int flag = 0;
    return kvtInitFonts(&flag) == 1;
  }();
  if (!fonts) return 0;
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (WpReadDocBuffer(wp, &info, text.c_str()) == 0) {
    try {
      FmInit(wp);
      FmFormatDoc(wp);
      for (int p = 0; p < wp->numPages; ++p) FmFormatPageRects(wp, &wp->pages[p]);
      // The check's report goes to standard output.
      WpDumpSetWPX(wp);
      KvDumpStdout = 1;
      FmTestDoc();
      KvDumpStdout = 0;
      WpDumpResetWPX();
    } catch (const WpAssertion&) {
      // An abort of the formatter: the operation ends with its message.
    }
  }
  WpCleanDocStruct(wp);
  WpUndoClear(wp);
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  TaskFree(0, wp);
  return 0;
}
