// Fuzz target of the remote client's ruler drags: any bytes read as macro data text
// and handed to the ruler as a drag ([kind, [subkind, values...]]) on a small shown
// document with a table row. A drag either changes the document or is refused;
// nothing faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dsmain.h"
#include "fmmain.h"
#include "kvdatafile.h"
#include "kvjava.h"
#include "kvvalue.h"
#include "wpapp.h"
#include "wpbltn.h"
#include "wpread.h"
#include "wpruler.h"
#include "wprulrx.h"
#include "wpundo.h"

namespace {

WPX* document() {
  static WPX* wp = [] {
    WPKelInstall();
    WPX* w = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    std::string text =
        "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" face:\"Courier\" "
        "size:12 >\n<end_styles>\n<start_flow>\n<text \"one line of text\">\n<para \"Normal\">\n<row_start>\n"
        "<text \"a\">\n<para \"Normal\">\n<cell_end width:2000>\n<text \"b\">\n<para \"Normal\">\n"
        "<cell_end width:2000 lastCellInRow>\n<text \"two\">\n<para \"Normal\">\n<section pageWidth:8500 "
        "pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000>\n<end_flow>\n"
        "<end_document>\n*END RIVAD\n";
    if (WpReadDocBuffer(w, &info, text.c_str()) != 0) std::abort();
    w->remoteClient = true;
    DsInitWpInstance(w, 0, 0, 8500, 11000);
    FmInit(w);
    FmFormatDoc(w);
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
