// Fuzz target of the window's drop handler: any bytes dropped onto the work area, as
// STRING (entered into a cell) and as text/plain (a file reference sent to the task),
// must be taken or ignored cleanly. The first byte chooses the data's format and the
// point of the drop.
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "funcs.h"
#include "kvmsgq.h"
#include "ssframe.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SSX* ctx = initSS(0);
  if (!ctx) return 0;
  ssLoadVocabulary(ctx);
  const int format = size && (data[0] & 1) ? 16 : 8;
  const int at = size ? data[0] : 0;
  std::vector<guchar> bytes(data, data + size);
  GtkSelectionData sel{};
  sel.format = format;
  sel.data = bytes.empty() ? nullptr : bytes.data();
  sel.length = int(bytes.size());
  for (unsigned info : {1u, 2u}) ss_drag_data_received(nullptr, nullptr, at, at, &sel, info, 0, ctx);
  KvFlushMessages(ctx->task);
  ssFreeSSXObj(ctx);
  return 0;
}
