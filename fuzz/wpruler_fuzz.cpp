// Fuzz target of the remote client's ruler drags: any bytes read as macro data text
// and handed to the ruler as a drag ([kind, [subkind, values...]]) on a small shown
// document with a table row. A drag either changes the document or is refused;
// nothing faults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvdatafile.h"
#include "kvjava.h"
#include "kvvalue.h"
#include "wpbltn.h"
#include "wpruler.h"
#include "wprulrx.h"
#include "wpshowndoc.h"
#include "wpundo.h"

namespace {

WPX* document() {
  static WPX* wp = [] {
    WPKelInstall();
    WPX* w = WpFuzzShownDocument(
        "<text \"one line of text\">\n<para \"Normal\">\n<row_start>\n<text \"a\">\n<para \"Normal\">\n"
        "<cell_end width:2000>\n<text \"b\">\n<para \"Normal\">\n<cell_end width:2000 lastCellInRow>\n"
        "<text \"two\">\n<para \"Normal\">\n");
    WpUndoActivate(w, 1);
    return w;
  }();
  return wp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WPX* wp = document();
  std::string text(reinterpret_cast<const char*>(data), size);
  // The drag at the start of the text and again inside the table's row.
  for (int at : {wp->flowStart + 1, wp->flowStart + 4}) {
    KelData value = 0;
    try {
      value = KvReadKelDatumFromBuf(text.data());
    } catch (const KvException&) {
      return 0;
    }
    wp->selStart = wp->selEnd = {at, 0};
    DsUpdateRuler(wp, 1);
    WpRulerRemoteDrag(wp, value);
    KvFreeData(value);
    text.assign(reinterpret_cast<const char*>(data), size);
  }
  // What the drags did is undone for the next input.
  for (int i = 0; i < 64 && wp->undoCount > 0; ++i)
    if (WpUndo(wp) != 0) break;
  KvJavaClearNotices();
  return 0;
}
