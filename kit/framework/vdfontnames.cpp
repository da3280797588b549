/*
 * Turns a font name into a family number by comparing it byte for byte with a fixed table of
 * aliases; it keeps no state between calls.
 */
#include "vdfontnames.h"

#include <cstring>
#include <utility>

namespace {
// Since the match is exact, spelling variants need rows of their own: "HelveticaNarrow",
// "Helvetica Narrow" and "Helvetica-Narrow" are three rows, all giving 1.
constexpr std::pair<const char*, int> kFontNameMap[] = {
    {"Times", 0}, {"timsps", 0}, {"Thames", 0}, {"thms", 0}, {"timesroman", 0}, {"Times Roman", 0},
    {"Times-Roman", 0}, {"Classic", 0}, {"clas", 0}, {"dutch", 0}, {"Helvetica", 1}, {"Swiss", 1}, {"swis", 1},
    {"helvps", 1}, {"helvetica", 1}, {"Modern", 1}, {"modn", 1}, {"Helvetica Light", 1}, {"helvltps", 1},
    {"Helvetica Black", 1}, {"helvblps", 1}, {"HelveticaNarrow", 1}, {"Helvetica Narrow", 1},
    {"Helvetica-Narrow", 1}, {"helvnps", 1}, {"Courier", 2}, {"cour", 2}, {"courps", 2}, {"Typewriter", 2},
    {"typw", 2}, {"courier", 2}, {"LucidaSans", 2}, {"lucisps", 2}, {"AvantGarde", 3}, {"Avant Garde", 3},
    {"Avant Garde Gothic", 3}, {"avgaps", 3}, {"optima", 3}, {"Bookman", 4}, {"bookps", 4}, {"souvenir", 4},
    {"Bs Charter", 4}, {"bschtfw", 4}, {"NewCenturySchbk", 5}, {"NewCenturySchlbk", 5},
    {"New Century Schoolbook", 5}, {"newcentury", 5}, {"newcsps", 5}, {"newbaskerville", 5}, {"Palatino", 6},
    {"palaps", 6}, {"Garamond", 6}, {"garamond", 6}, {"garaps", 6}, {"Korinna", 6}, {"korinps", 6}, {"goudy", 6},
    {"ZapfChanceryMed", 7}, {"ZapfChancery", 7}, {"Zapf Chancery", 7}, {"zapfchancery", 7}, {"zpfcmps", 7},
    {"ZapfDingbats", 8}, {"Zapf Dingbats", 8}, {"zapfdingbats", 8}, {"Symbol", 9}, {"symbol", 9}, {"symb", 9},
    {"Symbols", 9}, {"Symbol_A", 9}, {"symba", 9}, {"Symbol_B", 9}, {"symbb", 9}, {"Greek", 9}, {"grk", 9},
    {"Math A", 9}, {"mtha", 9}, {"Math B", 9}, {"mthb", 9}, {"Math Ext.", 9}, {"mthex", 9}};
}  // namespace

// The name must be a non-null, terminated string, as strcmp reads it unchecked. Case counts:
// "Swiss" gives 1, but "swiss" has no row and gives -1.
int VdFontNameFamily(const char* name) {
  // The first matching row wins, so a name added again further down with another number would have
  // no effect.
  for (auto [known, family] : kFontNameMap)
    if (strcmp(known, name) == 0) return family;
  // An empty name ends here too, since no row is empty.
  return -1;
}
