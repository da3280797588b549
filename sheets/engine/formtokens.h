// Walking the stored tokens of a formula object.
#pragma once

#include <cstdint>

#include "objtable.h"
#include "shared.h"
#include "tokens.h"

// Calls take(token, kind) for every token of the formula, bounded by its stored size.
template <typename Take>
void eachToken(SSX* ctx, uint32_t formId, Take take) {
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, formId));
  if (!f) return;
  auto* bytes = reinterpret_cast<unsigned char*>(f);
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= f->size;) {
    const int kind = TokWord(bytes + at, 0);
    if (kind <= ZTK_END || kind >= ZTK_KINDS) break;
    const int size = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + size > f->size) break;
    take(bytes + at, kind);
    at += size;
  }
}
