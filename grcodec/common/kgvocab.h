// The shared vocabulary of the graphics text document, used by its writer and its
// reader alike: the object kind names and the value words. (The keyword table `tok`
// and its index live with the streams: cvtstream.h.)
#pragma once

#include <cstdint>

// Object kind names by kind, 0 to 13: long names (accepted by the reader) and short
// names (written). Kind 13 is never written and never recognised.
constexpr int kKgKindNames = 14;
extern const char* const pnm[kKgKindNames];
extern const char* const pnm2[kKgKindNames];

// Value words: the index of a word is the value it stands for.
extern const char* const tst[2];         // switches
extern const char* const sts[2];         // truth values
extern const char* const jst[4];         // horizontal justification
extern const char* const vjst[4];        // vertical justification
extern const char* const und[4];         // underline
extern const char* const cmp[3];         // image compression 1, 2, 3 (index + 1)
extern const char* const enc[2];         // image encoding 0 HEX, 1 BIT6
extern const char* const lst[4];         // line styles of older documents
extern const char* const lth[8];         // line thickness words of older documents
extern const char* const aro[4];         // arrow ends
extern const char* const art[4];         // arrow kinds
extern const char* const mkr[5];         // markers
extern const char* const ity[2];         // image kinds
extern const char* const siz[8];         // point sizes of older documents
extern const char* const siz1[4];        // size words
extern const char* const fnt1[13];       // face words of older documents
extern const char* const fnt2[4];        // face families
extern const char* const chrtypes[6];    // chart kinds
extern const char* const glab_types[4];  // data label kinds

// A value word table with its length, for lookups.
struct KgWordTable {
  const char* const* words;
  int count;
};
// The value word tables in the order the reader searches them (the switch words
// `tst` and `sts` are not among them).
extern const KgWordTable kgValueTables[13];

// The index of word in table, or -1.
int kgWordIndex(const KgWordTable& table, const char* word);
// The word of value in table, or null when the value is outside it.
const char* kgWord(const KgWordTable& table, int32_t value);
