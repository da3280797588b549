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

// The 489 current keywords; codes run from 3 ("<") in table order, then the end pair.
constexpr int WP_NUM_TOKS = 489;
constexpr int WP_FIRST_TOK_CODE = 3;
extern const WpKeyword Toks[WP_NUM_TOKS + 1];

// The 28 short forms, each with the code of the long keyword it stands for; the
// last three are only read, never written.
constexpr int WP_NUM_TERSE_TOKS = 28;
extern const WpKeyword terseToks[WP_NUM_TERSE_TOKS + 1];

// The code of a current keyword, 0 when it is none.
int WpTokCode(const char* keyword);
// The short form of a long keyword when the terse form has one, else the keyword.
const char* WpTerseFor(const char* keyword);
