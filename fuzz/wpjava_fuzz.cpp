// Fuzz target of the remote client's requests: any bytes read as macro data text and
// handed as the data of each request 2499 to 2520 to a shown document. A request
// either takes effect or is refused; nothing faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dsmain.h"
#include "dsremote.h"
#include "fmmain.h"
#include "kvdatafile.h"
#include "kvjava.h"
#include "kvvalue.h"
#include "wpapp.h"
#include "wpread.h"

namespace {

WPX* document() {
  static WPX* wp = [] {
    WPX* w = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    std::string text =
        "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" face:\"Courier\" "
        "size:12 >\n<end_styles>\n<start_flow>\n<text \"one line of text\">\n<para \"Normal\">\n<text \"two\">\n"
        "<para \"Normal\">\n<section pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
        "bottomMargin:1000>\n<end_flow>\n<end_document>\n*END RIVAD\n";
    if (WpReadDocBuffer(w, &info, text.c_str()) != 0) std::abort();
    w->remoteClient = true;
    DsInitWpInstance(w, 0, 0, 8500, 11000);
    FmInit(w);
    FmFormatDoc(w);
    return w;
  }();
  return wp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WPX* wp = document();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int number = 2499; number <= 2520; ++number) {
    KelData value = 0;
    try {
      value = KvReadKelDatumFromBuf(text.data());
    } catch (const KvException&) {
      return 0;
    }
    try {
      if (!WPJavaDidMsg(wp, number, value) && value) KvFreeData(value);
    } catch (const KvException&) {
    }
    text.assign(reinterpret_cast<const char*>(data), size);
  }
  // What the requests did is undone for the next input.
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  KvJavaClearNotices();
  return 0;
}
