// The option grids' rows and columns, and the equation editor's tool bar: its
// height and the palettes of templates and symbols its buttons offer.
#include <cstdlib>
#include <cstring>

#include "ofruntime.h"
#include "wpbltn.h"
#include "wpmain.h"
#include "wpstatus.h"

// ---- option grids -----------------------------------------------------------------

void WpRowColSize(void*, int count, int* rows, int* columns) {
  // The option kvOptionItemLimit sets how many items one column may hold. A missing option gives 0
  // directly, and text without a leading number gives 0 through atoi; the next test turns both,
  // and negative values, into 30, so the divisions below never divide by zero.
  const char* value = UPbyName("kvOptionItemLimit");
  int limit = value ? std::atoi(value) : 0;
  if (limit <= 0) limit = 30;
  // Up to the limit everything stays in a single column, and a count of 0 yields 0 rows and 1
  // column. Above it both quotients are raised by 0.99 and truncated, which rounds a fraction up
  // but leaves an exact quotient alone. With limit 30, 31 items give int(2.02) = 2 columns and
  // int(16.49) = 16 rows, while 60 items give int(2.99) = 2 columns and int(30.99) = 30 rows.
  if (count <= limit) {
    *rows = count;
    *columns = 1;
    return;
  }
  *columns = int(double(count) / limit + 0.99);
  *rows = int(double(count) / *columns + 0.99);
}

// ---- the equation tool bar ----------------------------------------------------------

int EqnToolBarHt(WPX* wp) {
  // Either the editor flag or the equation task mode is enough to reserve the bar's height. The
  // conditional operator binds more loosely than ||, so the whole test picks between 34 and 0.
  const WpAppState& a = WpAppOf(wp);
  return a.eqnEditor || a.taskMode == WP_MODE_EQ ? 34 : 0;
}

namespace {

// Template palettes: icon, label and the built-in each runs, ended by the button.
WpEqnIcon gSpaces[] = {
    {"spacer1", "align marker", 434},   {"spacer2", "space 10 mils", 428}, {"spacer3", "space 50 mils", 429},
    {"spacer4", "space 100 mils", 430}, {"spacer5", "space 0.5 inch", 431}, {"spacer6", "space 1 inch", 432},
    {nullptr, "d_spacer", 0},
};
// Not const, because setUp overwrites the macro numbers in place. The null icon ends the scan, and
// that last entry's label is the button name WpEqnPalette compares, so it must stay last.
WpEqnIcon gFences[] = {
    {"fencep", "paren", 304},          {"fencepl", "left paren", 305},     {"fencepr", "right paren", 306},
    {"fencec", "brace", 307},          {"fencecl", "left brace", 308},     {"fencecr", "right brace", 309},
    {"fenceb", "bracket", 310},        {"fencebl", "left bracket", 311},   {"fencebr", "right bracket", 312},
    {"fences", "vert", 313},           {"fencesl", "left vert", 314},      {"fencesr", "right vert", 315},
    {"fenced", "dblvert", 316},        {"fencedl", "left dblvert", 317},   {"fencedr", "right dblvert", 318},
    {"fence3", "2 left", 325},         {"fence1", "2 right", 326},         {"fence2", "opp", 327},
    {"fence4", "bracket paren", 328},  {"fence5", "paren bracket", 329},   {nullptr, "d_fence", 0},
};
// The entry between vslash and the root has macro 0 but a non-null icon, so scans go on past it to
// the two root templates and setUp leaves its 0 untouched.
WpEqnIcon gFractions[] = {
    {"ofrac1", "over", 334}, {"ofrac2", "divide", 335},     {"dfrac1", "slash", 336}, {"dfrac2", "by", 337},
    {"sfrac1", "vslash", 338}, {"", "", 0},                 {"sqroot", "squre root", 411},
    {"nroot", "nroot", 412}, {nullptr, "d_frac", 0},
};
// The left variants carry the same numbers as their plain counterparts, for example 339 for both
// superr and superl, so the macro alone does not identify an entry here; the icon or label does.
WpEqnIcon gSubSup[] = {
    {"superr", "superscript", 339},          {"subr", "subscript", 340},
    {"supersub", "sub/super script", 341},   {"superl", "left superscript", 339},
    {"subl", "left subscript", 340},         {"supsubl", "left sub/super script", 341},
    {"script", "script", 397},               {"scriptu", "script^up", 398},
    {"scriptd", "script_down", 399},         {"scriptud", "script^up_down", 400},
    {"scriptsb", "script_sub", 401},         {"scriptsp", "script^sup", 402},
    {"scriptss", "script^sup_sub", 403},     {nullptr, "d_supscr", 0},
};
// The numbers are not one continuous run: cup ends at 396 and cap starts at 404, since 397 to 403
// belong to the script entries of gSubSup. Keep each number with its own label when reordering.
WpEqnIcon gSummation[] = {
    {"sum", "sum", 348},          {"sumd", "sum_down", 350},         {"sumu", "sum^up", 349},
    {"sumud", "sum^up_down", 351}, {"sumsub", "sum_sub", 353},       {"sumsup", "sum^sup", 352},
    {"sumss", "sum^sup_sub", 354}, {"pie", "product", 383},          {"pied", "product_down", 385},
    {"pieu", "product^up", 384},  {"pieud", "product^up_down", 386}, {"piesub", "product_sub", 387},
    {"piesup", "product^sup", 388}, {"piess", "product^sup_sub", 389}, {"cup", "cup", 390},
    {"cupd", "cup_down", 392},    {"cupu", "cup^up", 391},           {"cupud", "cup^up_down", 393},
    {"cupsub", "cup_sub", 394},   {"cupsup", "cup^sup", 395},        {"cupss", "cup^sup_sub", 396},
    {"cap", "cap", 404},          {"capd", "cap_down", 406},         {"capu", "cap^up", 405},
    {"capud", "cap^up_down", 407}, {"capsub", "cap_sub", 408},       {"capsup", "cap^sup", 409},
    {"capss", "cap^sup_sub", 410}, {nullptr, "d_sumpie", 0},
};
// Four families of seven, starting at 355, 362, 369 and 376. Within each, the _down form is the
// base plus 2 and is listed before the ^up form at the base plus 1, so 2int_down is 364 and
// 2int^up is 363.
WpEqnIcon gIntegral[] = {
    {"1int", "int", 355},            {"1intd", "int_down", 357},        {"1intu", "int^up", 356},
    {"1intud", "int^up_down", 358},  {"1intsub", "int_sub", 359},       {"1intsup", "int^sup", 360},
    {"1intss", "int^sup_sub", 361},  {"2int", "2int", 362},             {"2intd", "2int_down", 364},
    {"2intu", "2int^up", 363},       {"2intud", "2int^up_down", 365},   {"2intsub", "2int_sub", 366},
    {"2intsup", "2int^sup", 367},    {"2intss", "2int^sup_sub", 368},   {"3int", "3int", 369},
    {"3intd", "3int_down", 371},     {"3intu", "3int^up", 370},         {"3intud", "3int^up_down", 372},
    {"3intsub", "3int_sub", 373},    {"3intsup", "3int^sup", 374},      {"3intss", "3int^sup_sub", 375},
    {"1sint", "Oint", 376},          {"1sintd", "Oint_down", 378},      {"1sintu", "Oint^up", 377},
    {"1sintud", "Oint^up_down", 379}, {"1sintsub", "Oint_sub", 380},    {"1sintsup", "Oint^sup", 381},
    {"1sintss", "Oint^sup_sub", 382}, {nullptr, "d_intgl", 0},
};
WpEqnIcon gOverbar[] = {
    {"obar1", "overbar", 330}, {"obar2", "dbl overbar", 331}, {"ubar1", "underbar", 332},
    {"ubar2", "dbl underbar", 333}, {nullptr, "d_bar", 0},
};
WpEqnIcon gLabelArrow[] = {
    {"rarowu", "right arrow^up", 416}, {"rarowd", "right arrow_down", 415}, {"larowu", "left arrow^up", 414},
    {"larowd", "left arrow_down", 413}, {"barowu", "ltrt arrow^up", 418},  {"barowd", "ltrt arrow_down", 417},
    {nullptr, "d_arrow", 0},
};
// Holds nothing but the end entry. A lookup of d_cupcap therefore succeeds with a non-null pointer
// whose first icon is null, meaning an empty palette rather than an unknown button.
WpEqnIcon gCupCap[] = {{nullptr, "d_cupcap", 0}};
WpEqnIcon gMatrix[] = {
    {"2matxh", "matrix 1 x 2", 419}, {"2matxv", "matrix 2 x 1", 420}, {"2x2matx", "matrix 2 x 2", 421},
    {"3matxh", "matrix 1 x 3", 422}, {"3matxv", "matrix 3 x 1", 423}, {"3x3matx", "matrix 3 x 3", 424},
    {nullptr, "d_matrix", 0},
};

// Symbol palettes: characters of the font "Symbol" (its own codes), ended by the
// button's name.
#define SYM(c) {"Symbol", c, 0}
// In the symbol palettes the icon field holds the font name, which also keeps it non-null for the
// scans, and the label holds the character. Macro is 0 throughout, so there is nothing for setUp
// to translate and the tables can be const.
const WpEqnIcon kLowerGreek[] = {
    SYM("a"), SYM("b"), SYM("c"), SYM("d"), SYM("e"), SYM("f"), SYM("g"), SYM("h"), SYM("i"),
    SYM("j"), SYM("k"), SYM("l"), SYM("m"), SYM("n"), SYM("o"), SYM("p"), SYM("q"), SYM("r"),
    SYM("s"), SYM("t"), SYM("u"), SYM("v"), SYM("w"), SYM("x"), SYM("y"), SYM("z"), {nullptr, "eq_logr", 0},
};
const WpEqnIcon kUpperGreek[] = {
    SYM("A"), SYM("B"), SYM("C"), SYM("D"), SYM("E"), SYM("F"), SYM("G"), SYM("H"), SYM("I"),
    SYM("J"), SYM("K"), SYM("L"), SYM("M"), SYM("N"), SYM("O"), SYM("P"), SYM("Q"), SYM("R"),
    SYM("S"), SYM("T"), SYM("U"), SYM("V"), SYM("W"), SYM("X"), SYM("Y"), SYM("Z"), {nullptr, "eq_upgr", 0},
};
// Codes above 0x7F are single bytes in the font's own encoding, not UTF-8, so they must not be
// handled as UTF-8 text.
const WpEqnIcon kRelations[] = {
    SYM("<"),    SYM("="),    SYM(">"),    SYM("\xA3"), SYM("\xB3"), SYM("\xB9"), SYM("\xBA"), SYM("\xBB"),
    SYM("\x40"), SYM("\x7E"), SYM("\xB5"), SYM("\x5E"), SYM("\x7C"), SYM(":"),    SYM("\xBD"), SYM("\xA2"),
    SYM("\xB2"), {nullptr, "eq_rel", 0},
};
// The order is that of the list, not of the codes: 0xC6 comes after 0xCF.
const WpEqnIcon kSets[] = {
    SYM("\xC7"), SYM("\xC8"), SYM("\xC9"), SYM("\xCA"), SYM("\xCB"),
    SYM("\xCC"), SYM("\xCD"), SYM("\xCE"), SYM("\xCF"), SYM("\xC6"), {nullptr, "eq_set", 0},
};
const WpEqnIcon kSpecial[] = {
    SYM("\x22"), SYM("\x24"), SYM("\x27"), SYM("\x5C"), SYM("\xD0"), SYM("\xD1"), SYM("\xB6"), SYM("\xC0"),
    {nullptr, "eq_spec", 0},
};
const WpEqnIcon kGeneral[] = {
    SYM("\xB1"), SYM("\xB4"), SYM("\xB8"), SYM("\xB7"), SYM("\xB0"), SYM("\xA5"), SYM("\xBC"), SYM("\xD8"),
    SYM("\xD9"), SYM("\xDA"), SYM("\xC4"), SYM("\xC5"), SYM("\xC1"), SYM("\xC2"), SYM("\xC3"), SYM("\xD6"),
    SYM("\xE5"), SYM("\xF2"), {nullptr, "eq_gen", 0},
};
const WpEqnIcon kArrows[] = {
    SYM("\xAB"), SYM("\xAC"), SYM("\xAD"), SYM("\xAE"), SYM("\xAF"), SYM("\xDB"),
    SYM("\xDC"), SYM("\xDD"), SYM("\xDE"), SYM("\xDF"), SYM("\xBF"), {nullptr, "eq_arr", 0},
};
#undef SYM

// Replaces the palette's built-in numbers by their macro ids, once.
void setUp(WpEqnIcon* palette, bool* done) {
  // A second pass would hand already translated ids back to WPKelMacroId as if they were built-in
  // numbers, so the flag must stay paired with its own palette.
  if (*done) return;
  *done = true;
  // Stops at the null icon, so the end entry is not touched. Entries with macro 0 run no built-in
  // and keep the 0.
  for (WpEqnIcon* e = palette; e->icon; ++e)
    if (e->macro) e->macro = WPKelMacroId(e->macro);
}

// One flag for each writable palette, false at start through static initialization.
bool gSpacesDone, gFencesDone, gFractionsDone, gSubSupDone, gSummationDone, gIntegralDone, gOverbarDone,
    gLabelArrowDone, gCupCapDone, gMatrixDone;

}  // namespace

// Each of these may run on its own before or after init_icon_labels; the palette's flag makes the
// later call do nothing.
void init_eqn_spaces() { setUp(gSpaces, &gSpacesDone); }
void init_eqn_fences() { setUp(gFences, &gFencesDone); }
void init_eqn_fractions() { setUp(gFractions, &gFractionsDone); }
void init_eqn_subsup() { setUp(gSubSup, &gSubSupDone); }
void init_eqn_summation() { setUp(gSummation, &gSummationDone); }
void init_eqn_integral() { setUp(gIntegral, &gIntegralDone); }
void init_eqn_overbar() { setUp(gOverbar, &gOverbarDone); }
void init_eqn_labelarrow() { setUp(gLabelArrow, &gLabelArrowDone); }
void init_eqn_cupcap() { setUp(gCupCap, &gCupCapDone); }
void init_eqn_matrix() { setUp(gMatrix, &gMatrixDone); }

// Translates all ten writable palettes in one go. A template palette added later needs its init
// call here as well as its place in WpEqnPalette's list.
void init_icon_labels() {
  static bool done = false;
  if (done) return;
  done = true;
  init_eqn_spaces();
  init_eqn_fences();
  init_eqn_fractions();
  init_eqn_subsup();
  init_eqn_summation();
  init_eqn_integral();
  init_eqn_overbar();
  init_eqn_labelarrow();
  init_eqn_cupcap();
  init_eqn_matrix();
}

// Finds a palette by its button name and returns its first entry, which the caller walks until the
// null icon. It translates nothing itself: before the matching init has run, the template entries
// still hold built-in numbers instead of macro ids.
const WpEqnIcon* WpEqnPalette(const char* button) {
  // Holds pointers to the tables, not copies, so macro ids written by setUp show through. A
  // palette absent from this list cannot be found.
  static const WpEqnIcon* const kPalettes[] = {gSpaces,     gFences,     gFractions, gSubSup,  gSummation,
                                               gIntegral,   gOverbar,    gLabelArrow, gCupCap, gMatrix,
                                               kLowerGreek, kUpperGreek, kRelations, kSets,    kSpecial,
                                               kGeneral,    kArrows};
  // strcmp needs a valid string, so a null name is answered before the search.
  if (!button) return nullptr;
  for (const WpEqnIcon* p : kPalettes) {
    // Only the end entry's label is compared, exactly and with case. For "d_frac" the scan passes
    // the eight entries of gFractions, matches there and returns the table's start; an entry label
    // such as "over" finds nothing.
    const WpEqnIcon* end = p;
    while (end->icon) ++end;
    if (std::strcmp(end->label, button) == 0) return p;
  }
  return nullptr;
}

// ---- callbacks with no work left --------------------------------------------------

void WpStyleMenuCallback(GtkWidget*, void*) {}
void WpRespondToStyle(GtkWidget*, void*) {}
void WpRulerButtonPushed(GtkWidget*, void*) {}
void WpRespondToButton(GtkWidget*, void*) {}
void DCTabButtonPushed(GtkWidget*, void*) {}
void RWGlyphCallback(GtkWidget*, void*) {}
void FixChoices(GtkWidget*, void*) {}
void WpFontCallback(GtkWidget*, void*) {}
void WpSizeCallback(GtkWidget*, void*) {}
void FixFace(GtkWidget*, void*) {}
void FixSize(GtkWidget*, void*) {}
void CreateEqnToolBarButtons(GtkWidget*, void*) {}
void EqnSpaceSymbolCallback(GtkWidget*, void*) {}
void EqnFenceCallback(GtkWidget*, void*) {}
void EqnFractionCallback(GtkWidget*, void*) {}
void EqnSubSupCallback(GtkWidget*, void*) {}
void EqnSummationCallback(GtkWidget*, void*) {}
void EqnIntegralCallback(GtkWidget*, void*) {}
void EqnOverbarCallback(GtkWidget*, void*) {}
void EqnLabelArrowCallback(GtkWidget*, void*) {}
void EqnCupCapCallback(GtkWidget*, void*) {}
void EqnMatrixCallback(GtkWidget*, void*) {}
void EqnLgreekSymbolCallback(GtkWidget*, void*) {}
void EqnUgreekSymbolCallback(GtkWidget*, void*) {}
void EqnRelSymbolCallback(GtkWidget*, void*) {}
void EqnSetSymbolCallback(GtkWidget*, void*) {}
void EqnArrowSymbolCallback(GtkWidget*, void*) {}
void EqnGeneralSymbolCallback(GtkWidget*, void*) {}
void EqnSpecialSymbolCallback(GtkWidget*, void*) {}
// Unlike the empty callbacks above, the last three must return something: here always 1, whatever
// the arguments.
int UpdateRowColChoice(GtkWidget*, void*) { return 1; }
int EqnPaintToolBarButtons(GtkWidget*, void*) { return 0; }
// Always null, so a caller has to test the name before using it as a string.
const char* WpGetRowColButtonName(GtkWidget*, void*) { return nullptr; }
