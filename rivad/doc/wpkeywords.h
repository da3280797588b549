// The keyword vocabulary of the Dedir text format: every current keyword with its
// token code, in the order the format fixes, and the short forms of the terse form.
// The writer spells its statements from these tables and the reader classifies
// tokens through them, so both always agree on every keyword's spelling and code.
#pragma once

#include <cstdint>

struct WpKeyword {
  int32_t code;
  const char* keyword;  // null ends a table
};

// The 489 current keywords, then the end pair. Their codes lie in 3 ("<") to 495 and
// are fixed: older documents' keywords read as the codes of their successors, and
// the classification gives the codes below to tokens that are no keyword, so no
// keyword may take them.
constexpr int WP_NUM_TOKS = 489;
constexpr int WP_FIRST_TOK_CODE = 3;
constexpr int WP_LAST_TOK_CODE = 495;
constexpr int WP_TOK_CODE_REV2 = 171;            // the revision-2 signature word on line 1
constexpr int WP_TOK_CODE_FLOAT = 205;           // a floating-point number
constexpr int WP_TOK_CODE_REV2_CONTAINER = 375;  // the revision-2 container word on line 1
constexpr int WP_TOK_CODE_PELLUMA = 387;         // the older "Pelluma", which has no current keyword
extern const WpKeyword Toks[WP_NUM_TOKS + 1];

// The 16 older keywords, each with the code of the current keyword that replaced
// it; "Pelluma" has a code of its own that no statement takes.
constexpr int WP_NUM_OLD_TOKS = 16;
extern const WpKeyword OldToks[WP_NUM_OLD_TOKS + 1];

// The 28 short forms, each with the code of the long keyword it stands for; the
// last three are only read, never written.
constexpr int WP_NUM_TERSE_TOKS = 28;
extern const WpKeyword terseToks[WP_NUM_TERSE_TOKS + 1];

// The code of a current keyword, 0 when it is none.
int WpTokCode(const char* keyword);
// The current keyword of a code, null when no keyword has it.
const char* WpTokKeyword(int code);
// The short form of a long keyword when the terse form has one, else the keyword.
const char* WpTerseFor(const char* keyword);
