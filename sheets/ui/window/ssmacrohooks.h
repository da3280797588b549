// What the window asks of the macro layer above it: whether the document has names,
// whether Paste Special applies, a macro built-in run for the remote client, whether
// a range holds protected cells, and an inset dropped on the window. The macro layer
// installs each beside the code that answers it; a program without that layer
// answers as a document without macros would.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

struct SSMacroHooks {
  int (*hasNames)(SSX* ctx, int kind);
  int (*pasteSpecialAllowed)(SSX* ctx);
  // The built-in's result (owned by the caller), null when the code has no handler.
  KelData (*runBuiltin)(SSX* ctx, int code, const KelData* args);
  int (*rangeProtected)(SSX* ctx, const Rng* range);
  // Inserts the inset the arguments name; its result, owned by the caller.
  KelData (*insertInset)(SSX* ctx, int code, KelData args);
};
extern SSMacroHooks SSMacroHook;
