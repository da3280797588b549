// Small steps every built-in family takes on the call frame: giving a text back as a
// shared string, taking a KEL handle out of an argument value, and knowing whether a
// frame holds any argument at all.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "callframe.h"
#include "shared.h"

// A text result: a shared string with one reference for the caller.
inline double ssTextResult(SSX* ctx, int32_t* strResult, const std::string& text) {
  *strResult = 1;
  return double(strcopy(ctx, mkshared(ctx, text.c_str())));
}

// The KEL handle an argument of status 42 carries in its value's bits.
inline KelData ssKelFromArg(double value) {
  KelData h;
  std::memcpy(&h, &value, sizeof h);
  return h;
}

// 1 while arguments remain unread on the stack (before any is read: the frame has
// at least one).
inline int ssArgsRemain(SSX* ctx) { return ctx->arg.next <= ctx->doc->valueTop ? 1 : 0; }

// The text of a string argument (status 14), empty when the id names no string.
inline std::string ssArgText(SSX* ctx, double value) {
  const char* t = StrText(ctx, uint32_t(value));
  return t ? t : "";
}
