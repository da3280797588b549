// The reading engine of the Dedir reader: the revision-2 forms (read directly when
// a current body follows their old header, else converted by the upgrader), the
// initial statement with its plain-text fallback, the document-level statements,
// the style section with styles, series, glossaries and colours, and the hand-over
// of the main flow to the body reader. Reading errors unwind to here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errcodes.h"
#include "kvprocrun.h"
#include "ofruntime.h"
#include "revfilt.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpkeywords.h"
#include "wpnames.h"
#include "wpreadint.h"
#include "xlt.h"

namespace {

// Codes are looked up by keyword text. The statement readers below keep them in function-local
// statics, so the lookup runs once per process, on the first call of each reader.
int kw(const char* k) { return WpTokCode(k); }
constexpr int LT = 3, GT = 4, COLON = 5;


}  // namespace

// ---------------------------------------------------------------------------
// Beads.

WpHeldBead::~WpHeldBead() {
  // Runs on normal exit and when a reading error unwinds. After append the pointer is null and
  // there is nothing left to free.
  if (bead) EdReaderFreeBead(wp, bead);
}

int WpHeldBead::append() {
  // Lets go of the bead before the call. addBead frees the bead itself when memory runs out and
  // then throws, so a pointer still held here would be freed a second time by the destructor.
  EdBead* b = bead;
  bead = nullptr;
  return addBead(b, wp);
}

void wpOtherItem(WPX* wp, int c) {
  // A word that is no keyword goes on with a null message, while a known keyword in the wrong
  // place brings its own text.
  if (c == WP_TOK_UNKNOWN) wpHandleUnknownToken(wp, nullptr);
  else wpHandleUnknownToken(wp, XLT("Unexpected token"));
}

EdBead* wpReaderAlloc(WPX* wp, int beadClass) {
  EdBead* b = EDReaderBeadAlloc(wp, beadClass);
  // Stamps the reader's present position, table row and field depth, on the new bead. The bead
  // belongs to the caller until addBead takes it, so a caller that reads more tokens in between
  // keeps it in a WpHeldBead.
  if (WPREAD.inTableRow) b->flags |= ED_IN_TABLE;
  EdSetFieldLevel(b, WPREAD.fieldDepth);
  return b;
}

int addBead(EdBead* bead, WPX* wp) {
  WpReadState& r = WPREAD;
  // Grows while one slot is still free, which leaves room for the null that ends the array.
  if (wp->numBeads + 1 >= wp->beadCapacity) {
    // Grown by half again (at least 1000 slots): a long document is not moved
    // once for every thousand beads.
    int held = wp->beadCapacity > wp->numBeads ? wp->beadCapacity : wp->numBeads + 1;
    // A capacity of 4000 becomes 6000. With 1000 slots half would be 500, so the minimum applies
    // and gives 2000.
    int grown = held + std::max(1000, held / 2);
    auto* beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(grown) * sizeof(EdBead*)));
    if (!beads) {
      // The bead is owned here from the moment of the call, so it is freed before the error
      // leaves; wpReadError does not return.
      EdReaderFreeBead(wp, bead);
      wpReadError(wp, XLT("Not enough memory"));
    }
    wp->beads = beads;
    wp->beadCapacity = grown;
  }
  if (WpLineBeadTable* t = wp->lineBeadTable) {
    if (r.lineNo >= t->capacity) {
      int grown = r.lineNo + 100;
      t->lines = static_cast<int32_t*>(TaskRealloc(wp->task, t->lines, size_t(grown) * sizeof(int32_t)));
      // Zero marks a line that has no bead yet, so the new part of the table must be cleared
      // before the backward fill below looks at it.
      for (int i = t->capacity; i < grown; ++i) t->lines[i] = 0;
      t->capacity = grown;
    }
    for (int l = r.lineNo; l >= 1 && t->lines[l] == 0; --l) t->lines[l] = wp->numBeads;
    t->lastLine = r.lineNo;
  }
  // A null bead is allowed and still takes a slot: the engine reserves index 0 in this way.
  if (bead) {
    switch (bead->beadClass) {
      case ED_TEXT:
      case ED_PARAGRAPH:
      case ED_STYLE:
      case ED_ERROR:
      case ED_CELL_END:
        // The bead's attribute record is replaced by the one the pool returns, so the attributes
        // have to be complete before the bead is appended.
        EdSetBeadAttrs(bead, EdReaderAddPooledAttrs(wp, EdBeadAttrs(bead)));
        break;
      default:
        break;
    }
    // Remembers whether the last bead belonged to a table. Row starts and cell ends count as table
    // whatever inTableRow says, and a marker leaves the answer as it was.
    if (bead->beadClass == ED_CELL_END || bead->beadClass == ED_ROW_START) r.prevInTable = true;
    else if (bead->beadClass != ED_MARKER) r.prevInTable = r.inTableRow;
  }
  wp->beads[wp->numBeads] = bead;
  return wp->numBeads++;
}

void nullTerminateBeadArray(WPX* wp) {
  // With a full array, appending a null makes addBead grow it, and the count is then taken back.
  // The closing null is never counted in numBeads.
  if (wp->numBeads + 1 > wp->beadCapacity) addBead(nullptr, wp), --wp->numBeads;
  wp->beads[wp->numBeads] = nullptr;
}

// ---------------------------------------------------------------------------
// Colours.

void WpAddColorDefToTable(WPX* wp, const char* name, int c, int m, int y, int k) {
  // Grows by one entry per call, so pointers into the table do not survive the next addition.
  auto* table = static_cast<WpColorDef*>(TaskRealloc(wp->task, wp->colorTable,
                                                     size_t(wp->numColors + 1) * sizeof(WpColorDef)));
  wp->colorTable = table;
  table[wp->numColors++] = {WpColorName(wp, name ? name : ""), c, m, y, k};
}

void WpSetDefaultColors(WPX* wp) {
  // Drops the present table first, so calling this again gives the same list and no duplicates.
  TaskFree(wp->task, wp->colorTable);
  wp->colorTable = nullptr;
  wp->numColors = 0;
  static constexpr struct { const char* name; int c, m, y, k; } kDefaults[] = {
      {"White", 0, 0, 0, 0},         {"Black", 0, 0, 0, 255},      {"Dark Gray", 0, 0, 0, 127},
      {"Light Gray", 0, 0, 0, 63},   {"Red", 0, 221, 221, 0},      {"Dark Red", 0, 188, 207, 94},
      {"Orange", 0, 97, 176, 0},     {"Yellow", 0, 0, 255, 0},     {"Olive", 163, 127, 161, 0},
      {"Green", 188, 0, 161, 0},     {"Light Blue", 255, 0, 0, 0}, {"Blue", 255, 76, 0, 0},
      {"Dark Blue", 255, 184, 0, 28}, {"Purple", 112, 207, 0, 0}};
  for (const auto& d : kDefaults) WpAddColorDefToTable(wp, XLT(d.name), d.c, d.m, d.y, d.k);
}

namespace {

// Turns the collected table into colour beads and gives the table up. Without a table it does
// nothing, so a second call adds no beads.
void addColorBeadsFromTable(WPX* wp) {
  if (!wp->colorTable) return;
  for (int i = 0; i < wp->numColors; ++i) {
    auto* b = static_cast<EdColorBead*>(wpReaderAlloc(wp, ED_COLOR));
    b->def = wp->colorTable[i];
    addBead(b, wp);
  }
  TaskFree(wp->task, wp->colorTable);
  wp->colorTable = nullptr;
  wp->numColors = 0;
}

int colorValue(WPX* wp) {
  // Reads a colon and a number from 0 to 255. A definition has four of these in the order c, m, y,
  // k, such as :0:221:221:0.
  needTok(COLON, wp);
  int v = getNumTok(wp);
  if (v < 0) wpReadError(wp, XLT("Color value cannot be lesser than 0"));
  if (v > 255) wpReadError(wp, XLT("Color value cannot be greater than 255"));
  return v;
}

void readColorDefinition(WPX* wp) {
  const char* name = WpReadColor(wp);
  int v[4];
  for (int& x : v) x = colorValue(wp);
  skipToEndBrace(wp);
  // Allocated after all values and the end brace were read, so an error among them leaves no bead
  // to free.
  auto* b = static_cast<EdColorBead*>(wpReaderAlloc(wp, ED_COLOR));
  b->def = {name, v[0], v[1], v[2], v[3]};
  addBead(b, wp);
}

void WpReadColorTable(WPX* wp) {
  static const int endColors = kw("end_colors");
  for (;;) {
    needTok(LT, wp);
    if (getTok(wp) == endColors) {
      needTok(GT, wp);
      return;
    }
    // The token was not the end keyword, so it is the colour's name and is read again as a string.
    unGetTok();
    char name[31];
    // Copied out before the values are read, because the reader has one token buffer. The field
    // holds 30 characters and the terminator.
    wpCopyName(name, sizeof name, getStrTok(wp));
    int v[4];
    for (int& x : v) x = colorValue(wp);
    needTok(GT, wp);
    WpAddColorDefToTable(wp, name, v[0], v[1], v[2], v[3]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Document globals and styles.

void readGlobals(WPX* wp) {
  static const int levelIndent = kw("levelIndent"), headerMargin = kw("headerMargin"),
                   footerMargin = kw("footerMargin"), changeBarPos = kw("changeBarPos"),
                   hyphMethod = kw("hyphMethod"), dflt = kw("dfltUnitsPerInch"), language = kw("language"),
                   printIndex = kw("printIndex"), printTOC = kw("printTOC"),
                   widow = kw("allowWidowOrphan"), facing = kw("facingPages"),
                   pilcro = kw("ignoreLastPilcro"), lastSection = kw("ignoreLastSection");
  // Outside the document level (a saved field value) there is no document bead:
  // the items are read and dropped.
  EdDocumentStartBead scratch{};
  // The document bead sits at index 1, behind the reserved null slot. Both the count and the slot
  // are checked, because this can run on an instance that has no such bead.
  auto* d = wp->numBeads > 1 && wp->beads[1] && WpClassOf(wp, 1) == ED_DOCUMENT_START
                ? WpBead<EdDocumentStartBead>(wp, 1)
                : &scratch;
  // Cleared first, so a value from an earlier statement does not carry over when this one names
  // none.
  WPREAD.defaultUnitsPerInch = 0;
  for (;;) {
    int c = getTok(wp);
    if (c == GT) return;
    // The end of the input can also arrive as an integer code with an empty token text. Without
    // this second test the loop would not see that form as the end.
    if (c == WP_TOK_EOF || (c == WP_TOK_INT && !WPREAD.lastToken[0]))
      wpReadError(wp, XLT("Premature end of file... expected > char."));
    // Sorts the items by shape: a length takes a colon and a measure, a flag is set by its keyword
    // alone, and the group further down takes a colon and a plain number.
    int32_t* length = c == levelIndent ? &d->levelIndent : c == headerMargin ? &d->headerMargin
                    : c == footerMargin ? &d->footerMargin : nullptr;
    uint32_t* flag = c == printIndex ? &d->printIndex : c == printTOC ? &d->printTOC
                   : c == widow ? &d->allowWidowOrphan : c == facing ? &d->facingPages
                   : c == pilcro ? &d->ignoreLastPilcro : c == lastSection ? &d->ignoreLastSection : nullptr;
    if (length) {
      needTok(COLON, wp);
      *length = getMeasure(wp);
    } else if (flag) {
      *flag = 1;
    } else if (c == changeBarPos || c == hyphMethod || c == dflt || c == language) {
      needTok(COLON, wp);
      // The number after language is read too, to keep the token stream in step, but it is not
      // stored.
      int v = getNumTok(wp);
      if (c == changeBarPos) d->changeBarPos = v;
      else if (c == hyphMethod) d->hyphMethod = v;
      else if (c == dflt) WPREAD.defaultUnitsPerInch = v;
    } else if (c == WP_TOK_UNKNOWN) {
      wpHandleUnknownToken(wp, nullptr);
    } else {
      wpHandleUnknownToken(wp, XLT("Unexpected token"));
    }
  }
}

void WpLoadSaneStyleDefaults(WPX* wp, WpStyleRec* s) {
  s->styleName = WpStyleName(wp, XLT("Default"));
  WpTextAttrs& t = s->text.v;
  t.color = WpColorName(wp, XLT("Black"));
  t.face = WpFontName(wp, "Times");
  t.size = 12;
  t.textFlags = WP_TF_HYPHENATE;
  // All mask bits are set, so a style without a parent counts every item as its own, including
  // those it never names. readStyle clears the masks when a parent is given.
  s->text.textMask = 0xFFFFu;
  WpParaAttrs& p = s->para.v;
  p.paraFlags = WP_PF_INDENTTOLEVEL;
  p.level = 0;
  p.hyphZone = 750;
  p.hyphMinFrag = 2;
  p.lineSpacingMode2 = 6;
  p.lineSpacingCountHeight = 1000;
  p.lineSpacingSep = 0;
  s->para.paraMask = 0xFFFFFFFFu;
  WpBorderAttrs& b = s->border.v;
  for (WpBorderLine& l : b.lines) l.width = 0;
  b.shadingStyle = 18;
  b.horizontalMargin = b.verticalMargin = 0;
  b.dropShadow = 0;
  s->border.borderMask = 0xFFFFFFFFu;
}

const char* WpUpdateOldFootnoteGlossaryNamePtr(WPX*, const char* name) {
  // Returns the argument itself when nothing is renamed. The function below compares the two
  // pointers to learn whether it has to copy.
  if (!strcmp(name, "footnoteBar")) return "FootnoteBar@";
  if (!strcmp(name, "footnoteContBar")) return "FootnoteContBar@";
  if (!strcmp(name, "footnoteBarEndDoc")) return "EndnoteBar@";
  return name;
}

void WpUpdateOldFootnoteGlossaryName(WPX* wp, char* name, size_t size) {
  const char* renamed = WpUpdateOldFootnoteGlossaryNamePtr(wp, name);
  if (renamed != name) wpCopyName(name, size, renamed);
}

namespace {

void readStyle(WPX* wp) {
  static const int parent = kw("parent"), glossary = kw("glossary"), nextStyle = kw("nextStyle");
  WpReadState& r = WPREAD;
  // From here to the append, any reading error frees the bead through the holder.
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_STYLE)};
  auto* bead = static_cast<EdStyleBead*>(held.bead);
  WpStyleRec* s = bead->attrs;
  // The defaults come before the items, so whatever the statement names overwrites them.
  WpLoadSaneStyleDefaults(wp, s);
  const char* name = getStrTok(wp);
  if (!name[0]) {
    char generated[64];
    // Unnamed styles are numbered from 1, as the count is raised before it is printed, which keeps
    // their names apart.
    snprintf(generated, sizeof generated, "%s%d", XLT2("Unnamed WP style", "NoName"), ++r.unnamedStyleCount);
    s->styleName = WpStyleName(wp, generated);
  } else {
    s->styleName = WpStyleName(wp, name);
  }
  // The first style read becomes the top-level style. The engine refuses a document that reaches
  // its flow without one, and gives it to the paragraph of a style-guide read.
  if (!r.topStyle) r.topStyle = s->styleName;
  for (;;) {
    // The item readers get the first chance at the input and report whether they took something.
    // As long as one did, the loop starts over; a token is handled below when all three passed it
    // by.
    bool any = wpReadAttrs(&s->text.textMask, &s->text.v, wp);
    uint16_t frameType = s->frame.frameType;
    any |= wpReadParaAttrs(&s->para.paraMask, &s->para.v, &s->border.borderMask, &s->border.v, &frameType,
                           &s->frame.v, wp);
    s->frame.frameType = frameType;
    // The stops may move the record: the bead holds it at every moment, so that
    // a reading error frees the record that is current.
    any |= wpReadTabs(&bead->attrs, wp);
    s = bead->attrs;
    if (any) continue;
    int c = getTok(wp);
    if (c == GT) break;
    if (c == parent || c == glossary || c == nextStyle) {
      const char* v = getStrTok(wp);
      // An empty value changes nothing. In particular an empty parent leaves the masks full.
      if (!v[0]) continue;
      if (c == parent) {
        const char* p = WpStyleName(wp, v);
        // A style that names itself as parent is treated as having none, which prevents an endless
        // chain. Comparing pointers works if WpStyleName gives the same pointer for the same name.
        s->parentName = p == s->styleName ? nullptr : p;
        // The order of the items matters here. A size read before the parent stays in the record
        // but loses its mask bit and so is inherited; a size read after the parent sets the bit
        // again and counts as the style's own.
        if (s->parentName) {
          // Inherit everything from the parent but the items read after it.
          s->text.textMask = 0;
          s->para.paraMask = 0;
          s->border.borderMask = 0;
        }
      } else if (c == glossary) {
        s->glossaryName = WpGlossaryName(wp, WpUpdateOldFootnoteGlossaryNamePtr(wp, v));
      } else {
        s->nextStyleName = WpStyleName(wp, v);
      }
    } else if (c == WP_TOK_UNKNOWN) {
      wpHandleUnknownToken(wp, nullptr);
    } else if (c == WP_TOK_EOF || (c == WP_TOK_INT && !r.lastToken[0])) {
      wpReadError(wp, XLT("Premature end of file... expected > char."));
    } else {
      wpHandleUnknownToken(wp, XLT("Unexpected token"));
    }
  }
  held.append();
}

void readSeries(WPX* wp) {
  static const int number = kw("number"), multiLevel = kw("multiLevel"), leader = kw("leader"),
                   trailer = kw("trailer");
  // The keywords with a level digit: "from0" to "from9", and so on.
  struct Family { int codes[10]; };
  auto family = [](const char* base) {
    Family f{};
    // Slot d holds the code of the base word with digit d, so from3 lands in codes[3] and its
    // value goes to level 3.
    for (int d = 0; d < 10; ++d) f.codes[d] = kw((std::string(base) + char('0' + d)).c_str());
    return f;
  };
  static const Family from = family("from"), sep = family("sep"), leaders = family("leaders"),
                      trailers = family("trailers");
  // The word number before the name is optional; any other token is put back and read as the name.
  if (getTok(wp) != number) unGetTok();
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_SERIES)};
  auto* s = static_cast<EdSeriesBead*>(held.bead);
  const char* name = getStrTok(wp);
  // The older name of the endnote series is replaced here, before anything can refer to it by the
  // new one.
  wpCopyName(s->name, sizeof s->name, !strcmp(name, "FootnoteEndDoc$") ? "Endnote$" : name);
  int nextFormat = 0;
  auto digit = [](int c, const Family& f) {
    for (int d = 0; d < 10; ++d)
      if (f.codes[d] == c) return d;
    // Level 0 is a valid result, so a miss is -1 and the callers test for zero or more.
    return -1;
  };
  for (;;) {
    // Bare integers fill the formats in order of appearance, from level 0 up, while the keyword
    // items carry their level in the name and may come in any order.
    int c = getTok(wp);
    if (c == GT) break;
    if (c == WP_TOK_INT) {
      if (!WPREAD.lastToken[0]) wpReadError(wp, XLT("Premature end of file... expected > char."));
      // Ten levels; further bare numbers have no level to go to.
      if (nextFormat < 10) s->formats[nextFormat++] = WPREAD.intValue;
    } else if (int d = digit(c, from); d >= 0) {
      needTok(COLON, wp);
      s->from[d] = getNumTok(wp);
    } else if (int d2 = digit(c, sep); d2 >= 0) {
      needTok(COLON, wp);
      wpCopyName(s->seps[d2], sizeof s->seps[d2], getStrTok(wp));
    } else if (int d3 = digit(c, leaders); d3 >= 0) {
      needTok(COLON, wp);
      wpCopyName(s->leaders[d3], sizeof s->leaders[d3], getStrTok(wp));
    } else if (int d4 = digit(c, trailers); d4 >= 0) {
      needTok(COLON, wp);
      wpCopyName(s->trailers[d4], sizeof s->trailers[d4], getStrTok(wp));
    } else if (c == leader || c == trailer) {
      needTok(COLON, wp);
      char* field = c == leader ? s->leader : s->trailer;
      wpCopyName(field, sizeof s->leader, getStrTok(wp));
    } else if (c == multiLevel) {
      s->multiLevel = 1;
    } else if (c == WP_TOK_UNKNOWN) {
      wpHandleUnknownToken(wp, nullptr);
    } else if (c == WP_TOK_EOF) {
      wpReadError(wp, XLT("Premature end of file... expected > char."));
    } else {
      wpHandleUnknownToken(wp, XLT("Unexpected token"));
    }
  }
  held.append();
}

void readGlossaryStart(WPX* wp) {
  static const int live = kw("live"), customer = kw("customerEntity"), printer = kw("printerResource"),
                   endGlossary = kw("end_glossary");
  (void)endGlossary;
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_GLOSSARY_START)};
  auto* g = static_cast<EdGlossaryStartBead*>(held.bead);
  wpCopyName(g->name, sizeof g->name, getStrTok(wp));
  // Done on the bead's own field, so the glossary matches the style references, which pass through
  // the same renaming in readStyle.
  WpUpdateOldFootnoteGlossaryName(wp, g->name, sizeof g->name);
  for (;;) {
    // Works on the token text and not on codes. Words other than the three flags are passed over
    // without a message.
    const char* t = oldGetTok(wp);
    if (!t[0]) wpReadError(wp, XLT("Premature end of file... expected > char."));
    if (!strcmp(t, ">")) break;
    int c = wpKeywordCode(t);
    if (c == live) g->live = 1;
    else if (c == customer) g->customerEntity = 1;
    else if (c == printer) g->printerResource = 1;
  }
  // The start bead has to be in the array before the body is read, as the body adds its beads
  // behind it.
  held.append();
  // The body reader is shared with the main flow, so the state has to say that this is neither the
  // main flow nor an open paragraph.
  WPREAD.inMainFlow = WPREAD.paraOpen = false;
  readBodyMaterial(wp);
  addBead(wpReaderAlloc(wp, ED_GLOSSARY_END), wp);
}

void readStyleSection(WPX* wp) {
  static const int style = kw("style"), series = kw("series"), color = kw("color"),
                   startGlossary = kw("start_glossary"), variable = kw("variable"), endStyles = kw("end_styles");
  addBead(wpReaderAlloc(wp, ED_STYLE_START), wp);
  for (;;) {
    // Each round begins at an opening brace, so every branch must consume its statement through
    // the closing one.
    needTok(LT, wp);
    int c = getTok(wp);
    if (c == style) readStyle(wp);
    else if (c == series) readSeries(wp);
    else if (c == color) readColorDefinition(wp);
    else if (c == startGlossary) readGlossaryStart(wp);
    else if (c == variable) skipToEndBrace(wp);
    else if (c == endStyles) {
      // Colours from the earlier colour table become beads here, behind those of the section's own
      // colour statements and still in front of the section's end bead.
      addColorBeadsFromTable(wp);
      addBead(wpReaderAlloc(wp, ED_STYLE_END), wp);
      skipToEndBrace(wp);
      return;
    } else {
      if (c == WP_TOK_UNKNOWN) wpHandleUnknownToken(wp, nullptr);
      else wpHandleUnknownToken(wp, XLT("Only styles, glossaries, series, and colors can be within style section."));
      // After the message the rest of the unwelcome statement is skipped, so that the next round
      // finds an opening brace.
      skipToEndBrace(wp);
    }
  }
}

void wpInitDocVars(WPX* wp) {
  // Needs the document bead at index 1. The engine calls this before the globals are read, so
  // values in the document replace these.
  auto* d = WpBead<EdDocumentStartBead>(wp, 1);
  d->levelIndent = 500;
  d->hyphMethod = 4;
}

// Whether the line after the three lines of an old header opens a current body;
// the input is then set to go on from that line.
bool wpSkipRev3Header(WPX*) {
  WpReadState& r = WPREAD;
  char line[300];
  if (r.file) {
    // Remembered because the read-ahead buffer matches this position. When no current body
    // follows, the file goes back here and reading continues undisturbed.
    long start = ftell(r.file);
    rewind(r.file);
    for (int i = 0; i < 3; ++i)
      if (!fgets(line, sizeof line, r.file)) return fseek(r.file, start, SEEK_SET), false;
    // Taken before the fourth line is read, so that on a match the file can be set to the start of
    // that line.
    long at = ftell(r.file);
    bool body = fgets(line, sizeof line, r.file) && !strncmp(line, "<Corvex Dedir", 13);
    fseek(r.file, body ? at : start, SEEK_SET);
    if (body) {
      // Reading goes on from the fourth line: the rest of the first is given up.
      wpForgetReadAhead();
      // Marks the current line as used up, which makes wpNextChar fetch a new line from the new
      // position.
      r.linePos = r.lineLen;
    }
    return body;
  }
  if (r.bufBase) {
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
      const void* nl = memchr(r.bufBase + pos, '\n', size_t(r.bufSize - pos));
      if (!nl) return false;
      // One past the newline, the start of the next line. After three rounds this is the fourth
      // line.
      pos = int(static_cast<const char*>(nl) - r.bufBase) + 1;
    }
    // The remaining length is tested first, so the comparison of 13 characters stays within the
    // buffer. On a miss nothing in the reader has changed.
    if (r.bufSize - pos < 13 || strncmp(r.bufBase + pos, "<Corvex Dedir", 13) != 0) return false;
    r.bufPos = pos;
    r.linePos = r.lineLen;
    return true;
  }
  return false;
}

// Reads the document from its start again as plain text; a buffer stays installed.
int readAsPlainText(WPX* wp) {
  WpReadState& r = WPREAD;
  // Saved across the reset and put back afterwards, with the position at 0, so the text is read
  // from its first character and not from where the tokenizer stopped.
  const char* base = r.bufBase;
  int size = r.bufSize;
  resetReadState(wp);
  r.bufBase = base;
  r.bufSize = size;
  r.bufPos = 0;
  // Comment lines met on the way are lines of the text now, not kept apart.
  if (r.info) r.info->file.commentLines.clear();
  return WpReadAsciiDoc(wp, r.info);
}

bool plainTextAllowed() {
  WpReadState& r = WPREAD;
  return r.acceptPlainText || (r.info && r.info->file.macroMode);
}

}  // namespace

// ---------------------------------------------------------------------------
// The upgrader of revision-2 documents.

std::string WpRevUpProgram;
// The engine calls the converter through this pointer, so one with the same contract can be put in
// its place: 0 with the output path set, another status, or a WpReadFailure.
int (*WpRev2Converter)(WPX*, WpReadInfo*, const char*, std::string*) = WpConvertRev2File;

namespace {
std::string tempDir() { return RuveTempDir && *RuveTempDir ? RuveTempDir : "/tmp"; }

// A fresh empty file in the temporary directory, created exclusively.
std::string makeTemp(const char* pattern) {
  std::string path = tempDir() + "/" + pattern;
  // mkstemp writes the chosen name into the string itself, so the pattern has to end in six X
  // characters. The descriptor is closed because the name is all that gets passed on.
  int fd = mkstemp(path.data());
  if (fd < 0) return std::string();
  close(fd);
  return path;
}
}  // namespace

int WpConvertRev2File(WPX* wp, WpReadInfo* info, const char* input, std::string* output) {
  std::string program = !WpRevUpProgram.empty() ? WpRevUpProgram
                        : std::string(RuveCorvexDir ? RuveCorvexDir : "") + "/filters/docrevup";
  // Checked before any temporary file exists, so this exit has nothing to remove. The caller gets
  // a minimum document together with the status.
  if (access(program.c_str(), X_OK) != 0) {
    if (info) info->errorText = program + ": " + XLT("Filter not found.");
    WpMinimumDoc(wp, info);
    return WP_FILTER_NOT_FOUND;
  }
  std::string out = makeTemp("kvrevXXXXXX");
  std::string messages = makeTemp("kvrevmXXXXXX");
  if (out.empty() || messages.empty()) {
    // The status comes from errno, so it is taken before the unlink calls can change that.
    int status = ErrnoErr();
    if (!out.empty()) unlink(out.c_str());
    if (!messages.empty()) unlink(messages.c_str());
    return status;
  }
  // The document's path goes to the program as one argument: no shell reads it.
  std::vector<std::string> args = {program, input, out, "-f" + messages, "-t" + tempDir(), "-l", "-h"};
  static constexpr struct { int preference; const char* option; } kSwitches[] = {
      {7363, "-d"}, {7365, "-m"}, {7364, "-n"}, {7366, "-i"}};
  for (const auto& s : kSwitches)
    if (UPnumVal(s.preference)) args.emplace_back(s.option);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not be changed or extended from here
  // until the program has ended.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = KvRunProcess(getuid(), int(args.size()), argv.data(), nullptr, 1, 0, nullptr, nullptr);
  if (status == 0) {
    unlink(messages.c_str());
    *output = out;
    // On success the output file stays and the caller has to delete it; the engine notes its name
    // in convertedFile for that.
    return 0;
  }
  std::string message = XLT("Conversion failed.");
  if (status == 2) {
    message = XLT("Failure opening document.");
    // For status 2 the first line of the message file, trimmed at its end, replaces the general
    // text. If the file cannot be opened or is empty, the general text stays.
    if (FILE* f = fopen(messages.c_str(), "r")) {
      char line[100];
      if (fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        while (n && (line[n - 1] == '\n' || line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r')) --n;
        line[n] = 0;
        message = XLT(line);
      }
      fclose(f);
    }
  }
  // Both files go before the throw, since the engine has not learnt the output name yet and could
  // not delete it.
  unlink(messages.c_str());
  unlink(out.c_str());
  throw WpReadFailure{message, ""};
}

// ---------------------------------------------------------------------------
// The engine.

int wpReadEngine(bool styleGuideOnly, WPX* wp, const char* name) {
  static const int corvex = kw("Corvex"), dedir = kw("Dedir"), equations = kw("Equations"), asc = kw("asc"),
                   startVars = kw("start_vars"), endVars = kw("end_vars"), startColors = kw("start_colors"),
                   globals = kw("Globals"), startStyles = kw("start_styles"), startFlow = kw("start_flow");
  WpReadState& r = WPREAD;
  WpReadInfo* info = r.info;
  try {
    if (info) info->file.commentLines.clear();
    r.strictUnknown = UPnumVal(7414) != 0;

    // A reading error among the first tokens ends the read like any other: only
    // a text whose first tokens are no initial statement is plain text, and a
    // document damaged near its top would be saved back as text and lost.
    int c = getTok(wp);
    if (c == WP_TOK_REV2 || c == WP_TOK_REV2_CONTAINER) {
      // Tried first for both kinds of old header: when a current body follows, no conversion is
      // needed and the next token comes from that body.
      if (wpSkipRev3Header(wp)) {
        c = getTok(wp);
      } else if (c == WP_TOK_REV2_CONTAINER || !r.file) {
        // Containers of revision 2 hold their document in a member that only the
        // host's document store can open; and the upgrader converts files, so a
        // buffer would have it convert whatever file the instance names instead.
        throw WpReadFailure{XLT("Failure opening document."), ""};
      } else {
        resetReadState(wp);
        std::string converted;
        int status = (*WpRev2Converter)(wp, info, name, &converted);
        if (status) return status;
        // Noted before the file is opened, because the exits at the end of the engine delete the
        // file by this name.
        r.convertedFile = converted;
        r.file = fopen(converted.c_str(), "r");
        if (!r.file) return ErrnoErr();
        r.openedName = converted;
        // Line numbers from here on count the lines of the converted file.
        r.lineNo = 0;
        c = getTok(wp);
        if (info) info->fileVersion = info->fileWriterVersion = 210;
      }
    }
    // Accepts Corvex followed by Dedir or Equations after the opening brace. The second word stays
    // in c, as the choice of the equation reader below depends on it.
    bool initial = c == LT && getTok(wp) == corvex;
    if (initial) {
      c = getTok(wp);
      initial = c == dedir || c == equations;
    }
    if (!initial) {
      if (plainTextAllowed()) return readAsPlainText(wp);
      wpReadError(wp, XLT("Missing or improper initial 'Corvex' token."));
    }
    skipToEndBrace(wp);
    // An equation document always goes to the equation reader. A normal document goes there too
    // when the instance is in equation mode and either a style guide or a name was given, with the
    // flag for an empty one set.
    if (c == equations || (wp->eqnMode && (styleGuideOnly || (name && *name)))) {
      wpReadEqnDoc(wp, c != equations);
      resetReadState(wp);
      return 0;
    }

    // Slot 0 stays null, which puts the document bead at index 1, where wpInitDocVars and
    // readGlobals look for it.
    addBead(nullptr, wp);
    addBead(wpReaderAlloc(wp, ED_DOCUMENT_START), wp);
    wpInitDocVars(wp);
    if (info) info->file.docIdText.clear();

    // The statements before the styles are optional but have a fixed order. Each block that finds
    // its keyword in c reads its statement and then the next opening brace and keyword, so c is
    // ready for the following test.
    needTok(LT, wp);
    c = getTok(wp);
    if (c == asc) {
      for (;;) {
        int t = getTok(wp);
        if (t == GT) break;
        if (t == WP_TOK_FLOAT || (t == WP_TOK_INT && r.lastToken[0])) {
          // The first number becomes the id text. A fractional number is kept as written, since
          // formatting the value again could change its digits.
          if (info) info->file.docIdText = t == WP_TOK_FLOAT ? std::string(r.lastToken) : std::to_string(r.intValue);
          skipToEndBrace(wp);
          break;
        }
        if (t == WP_TOK_EOF || (t == WP_TOK_INT && !r.lastToken[0]))
          wpReadError(wp, XLT("Premature end of file... expected > char."));
      }
      needTok(LT, wp);
      c = getTok(wp);
    }
    if (c == startVars) {
      needTok(GT, wp);
      // The variables are passed over without being stored; an empty token text means the input
      // ended before the end keyword.
      for (;;) {
        int t = getTok(wp);
        if (t == endVars) break;
        if (!r.lastToken[0]) wpReadError(wp, XLT("Premature end of file... expected > char."));
      }
      needTok(GT, wp);
      needTok(LT, wp);
      c = getTok(wp);
    }
    if (c == startColors) {
      needTok(GT, wp);
      WpReadColorTable(wp);
      needTok(LT, wp);
      c = getTok(wp);
    }
    if (c == globals) {
      readGlobals(wp);
      needTok(LT, wp);
      c = getTok(wp);
    }
    // Unlike the statements before it, the style section is required.
    if (c != startStyles || getTok(wp) != GT) wpReadError(wp, XLT("Missing style section."));
    readStyleSection(wp);

    needTok(LT, wp);
    needTok(startFlow, wp);
    needTok(GT, wp);
    // Taken just before the append, so it is the index of the flow start bead itself.
    wp->flowStart = wp->numBeads;
    addBead(wpReaderAlloc(wp, ED_FLOW_START), wp);
    if (!r.topStyle) wpReadError(wp, XLT("Missing top-level style"));
    // A style guide needs no body: its flow is one empty paragraph in the top-level style and a
    // section with default settings. Of what follows, the document variables alone are read.
    if (styleGuideOnly) {
      auto* p = static_cast<EdParagraphBead*>(wpReaderAlloc(wp, ED_PARAGRAPH));
      p->attrs->styleName = r.topStyle;
      addBead(p, wp);
      auto* s = static_cast<EdSectionBead*>(wpReaderAlloc(wp, ED_SECTION));
      EdSetSectionDefaults(s, info);
      addBead(s, wp);
      wp->flowEnd = wp->numBeads;
      addBead(wpReaderAlloc(wp, ED_FLOW_END), wp);
      addBead(wpReaderAlloc(wp, ED_DOCVARS_START), wp);
      wpReadOnlyDocVars(wp);
      addBead(wpReaderAlloc(wp, ED_DOCVARS_END), wp);
    } else {
      // Set for the body reader, which has to clear inMainFlow when it meets the flow's end; the
      // test after the call relies on that.
      r.inMainFlow = r.paraOpen = true;
      readBodyMaterial(wp);
      // A document that ends inside its main flow has no flow end: nothing could
      // lay it out, edit or save it, so it is refused as a start of a note in the
      // flow is.
      if (r.inMainFlow) wpReadError(wp, XLT("Main Flow did not terminate (missing Flow End)"));
    }
    addBead(wpReaderAlloc(wp, ED_DOCUMENT_END), wp);
    // Comes after the last bead, because a later append would overwrite the null.
    nullTerminateBeadArray(wp);
    peekTok(wp);
    resetReadState(wp);
    // The name is tested after the reset, so resetReadState must leave convertedFile alone, or the
    // temporary file would stay behind.
    if (!r.convertedFile.empty()) {
      unlink(r.convertedFile.c_str());
      r.convertedFile.clear();
    }
    return 0;
  } catch (WpReadFailure& f) {
    // Built before the reset clears the reader. The file name is now part of the text, so the
    // failure goes on with an empty file field and the name is not put in front twice.
    std::string text = f.file.empty() ? f.text : f.file + ": " + f.text;
    resetReadState(wp);
    if (!r.convertedFile.empty()) {
      unlink(r.convertedFile.c_str());
      r.convertedFile.clear();
    }
    throw WpReadFailure{text, ""};
  }
}
