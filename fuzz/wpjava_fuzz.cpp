// Fuzz target of the remote client's requests: any bytes read as macro data text and
// handed as the data of each request 2499 to 2520 to a shown document. A request
// either takes effect or is refused; nothing faults.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsremote.h"
#include "kvdatafile.h"
#include "kvjava.h"
#include "kvvalue.h"
#include "wpshowndoc.h"

namespace {

WPX* document() {
  static WPX* wp =
      WpFuzzShownDocument("<text \"one line of text\">\n<para \"Normal\">\n<text \"two\">\n<para \"Normal\">\n");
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
