// Fuzz target of the macro debugger's stop messages: any bytes as the data of a
// message of kind 185 to a macro editor's instance. A message that is no stop or does
// not decode is left alone; a stop marks its line and logs it; nothing faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wpapp.h"
#include "wpdebug.h"
#include "wpmain.h"
#include "wpread.h"

namespace {

WPX* editor() {
  static WPX* wp = [] {
    WPX* w = WpAllocGlobalStuct(0, 0);
    WpReadInfo info;
    const std::string text =
        "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" face:\"Courier\" "
        "size:12 >\n<end_styles>\n<start_flow>\n<text \"MACRO MAIN\">\n<para \"Normal\">\n<text \"END\">\n"
        "<para \"Normal\">\n<section pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
        "bottomMargin:1000>\n<end_flow>\n<end_document>\n*END RIVAD\n";
    if (WpReadDocBuffer(w, &info, text.c_str()) != 0) std::abort();
    WpAppOf(w).macroEditor = w->macroEditor = true;
    WpAppOf(w).path = "/nonexistent/main.kel";
    WpDebugOf(w).debuggedFile = "/nonexistent/main.kel";
    return w;
  }();
  return wp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WPX* wp = editor();
  // The stop word in front, as the host sends it, and the bytes as they are.
  std::string stop(4, '\0');
  const int32_t word = 10004;
  std::memcpy(stop.data(), &word, 4);
  stop.append(reinterpret_cast<const char*>(data), size);
  WpDebuggerTalk(wp, stop.data(), stop.size());
  WpDebuggerTalk(wp, data, size);
  WpDebugOf(wp).history.clear();
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  return 0;
}
