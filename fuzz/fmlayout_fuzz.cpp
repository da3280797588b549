// Fuzz target of the Dedir formatter: any document the reader accepts is laid out
// in full, every page laid out again, and the layout checked; then every page is
// exposed into an instance that renders elsewhere (no window of its own), through
// the display's page cache and gob drawing. The formatter's aborts end the
// operation with their message; nothing may crash.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dscache.h"
#include "dsdraw.h"
#include "dsmain.h"
#include "fmdump.h"
#include "layoutfuzz.h"
#include "fmmain.h"
#include "fmpage.h"
#include "wpassert.h"
#include "wpdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!LayoutFuzzFonts()) return 0;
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
      // Every page drawn where a window's pages would stand.
      DsInitWpInstance(wp, 0, 0, 8500, 11000);
      for (int p = 0; p < wp->numPages; ++p) {
        DsDisplay* d = wp->display;
        d->viewTop = DsMilsToPixY(wp, wp->pages[p].y);
        DsExpose(wp, 0, 0, d->winWidth, d->winHeight, nullptr);
        DsClearRecordedCalls();
      }
    } catch (const WpAssertion&) {
      // An abort of the formatter: the operation ends with its message.
    }
  }
  DsFreeDisplay(wp);
  LayoutFuzzRelease(wp);
  return 0;
}
