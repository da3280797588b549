// Fuzz target of drops on a Dedir work area: the first byte picks the drop type
// (bits 0 and 1: 1 text, 2 a file name, others unknown) and the data's format (bits
// 2 and 3: 8, 16, 32 or 0 bits); the rest is the data another X client dropped,
// handed to wp_drag_data_received on a small document. A drop of text is one undo
// step that leaves the document legal; a file name is sent to the task as its drop
// event, always terminated, or refused; nothing may read past the data.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvhostsvc.h"
#include "kvmsgq.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpcall.h"
#include "wpframe.h"
#include "wpinstance.h"
#include "wpnotice.h"

namespace {

const char kDoc[] =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\">\n<end_styles>\n"
    "<start_flow>\n<text \"Dropped on\">\n<para \"Normal\">\n"
    "<section pageWidth:12240 pageHeight:15840>\n<end_flow>\n<end_document>\n*END RIVAD\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KvServeHostTempFiles();
  const unsigned info = data[0] & 3u;
  static const int kFormats[] = {8, 16, 32, 0};
  // The dropped bytes in a block of their own size, so that a read past them is
  // caught by the sanitizers.
  std::vector<guchar> bytes(data + 1, data + size);
  GtkSelectionData selection{};
  selection.format = kFormats[(data[0] >> 2) & 3u];
  selection.data = bytes.empty() ? nullptr : bytes.data();
  selection.length = int(bytes.size());
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo readInfo;
  if (WpReadDocBuffer(wp, &readInfo, kDoc) != 0) std::abort();
  wp->undoRecording = true;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 3};
  KvFlushMessages(wp->task);
  try {
    KvErrorCatcher catcher;
    wp_drag_data_received(nullptr, nullptr, 0, 0, &selection, info, 0, wp);
  } catch (const KelMacroError&) {
  } catch (const KvException&) {
  } catch (const WpAssertion&) {
  }
  WPrethrowKelError = 0;
  if (wp->undoDepth != 0) {
    std::fprintf(stderr, "a drop left an undo step open\n");
    std::abort();
  }
  const std::string after = WpFuzzLegalityReport(wp);
  if (!after.empty()) {
    std::fprintf(stderr, "a drop made the document illegal:\n%s", after.c_str());
    std::abort();
  }
  int32_t kind = 0;
  unsigned char message[KV_MES_MAX];
  size_t length = 0;
  if (KvTimedGetMessage(wp->task, 0, &kind, message, sizeof message, &length) == 1) {
    if (info != 2 || length != 1148 || !std::memchr(message + 20, 0, length - 20)) {
      std::fprintf(stderr, "a drop sent a bad file event\n");
      std::abort();
    }
  }
  KvFlushMessages(wp->task);
  WpForgetUiNotes(wp);
  WpFuzzFreeInstance(wp);
  return 0;
}
