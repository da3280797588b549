// libkvppt: the presentation filter as the host loads it. The entry, kvppt_main,
// and everything it calls come from the filter's library; this library exports
// the entry alone.
#include "pptstate.h"

extern "C" int kvppt_main(const char16_t* input, const char16_t* output, const ofShlibFuncInfo* table);

// Keeps the entry in the link even when nothing else here names it.
[[maybe_unused]] static auto* const kEntry = &kvppt_main;
