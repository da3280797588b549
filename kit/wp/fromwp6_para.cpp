// fromwp6: the writers of the paragraph formatting that the format codes only
// noted in the reader state: the paragraph start, line and page ends, margins,
// tab settings, fonts and attributes, column layouts, headers, footers, notes
// and table-of-contents marks.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

namespace {

// Turns the paragraph formatting gathered in pgData into control records, at the moment a
// paragraph, line, page, column, header or note begins or ends. Format codes change the state and
// Iwp6sInitParagraph later writes it out in one go; a hard return sets paraPending, which asks for
// that. Constructs that interrupt the body (headers, footers, notes) save the state, note a stop
// position with the place to resume, and jump to their text; the matching end routine jumps back
// and restores. Positions are tracked twice, as cpCurrent in characters and as curIndentPos in
// margin units, so a change to one usually needs the other.
int32_t leftEdge() { return pgData.leftMargin + pgData.leftAdjust; }
// Falls back to 1 so that the divisions by the character width below can't divide by zero.
int32_t cw() { return pgData.charWidthWpu > 0 ? pgData.charWidthWpu : 1; }

// A value out of range becomes 0, not the nearest bound: 2000 stays 2000, while 2001 and -40 both
// give 0.
int32_t clampSpacing(int64_t v) { return v > 2000 || v < 0 ? 0 : int32_t(v); }

// A table rule block of the parallel-column table.
void ruleBlock(int side) {
  Iwp6sPutBControl(TBLRULE, 1);
  Iwp6sPutBControl(RULETYPE, side);
  Iwp6sPutIControl(RULEDRAW, 0);
  Iwp6sPutBControl(RULETYPE, 6);
  Iwp6sPutLControl(COLOR, 0x82FFFFFFu);
  Iwp6sPutBControl(PATTERN, 0);
  Iwp6sPutExtBControl(XLPATTRN, 13);
  Iwp6sPutBControl(TBLRULE, 0);
}

// Reads a three-byte item, a type byte and a little-endian 16-bit value. An item that doesn't fit
// in the function gives 0, so a short function yields zero widths and no read past its end.
int32_t item3(const uint8_t* fn, int size, int at) {
  KvByteReader f(fn, size_t(size));
  if (at < 0 || !f.fits(size_t(at), 3)) return 0;
  int32_t v = f.le16At(size_t(at) + 1);
  // Type 0 is scaled by 25/256, for example 1024 becomes 100; other types are returned as stored.
  if (f.u8At(size_t(at)) == 0) v = (v * 25) >> 8;
  return v;
}

// The first prefix ID of a function, or -1 when its size leaves it out.
int firstPrefixId(const uint8_t* fn, int size) {
  // A negative size is taken as 0, so the fit test fails and the answer is -1.
  KvByteReader f(fn, size_t(std::max(size, 0)));
  return f.fits(wp6::kFnIds, 2) ? f.le16At(wp6::kFnIds) : -1;
}

// Packet descriptions of a sub-document packet (type 8) at the read position: the
// text's offset from the data start and its length.
bool subDocSpan(const Wp6Packet* p, uint32_t* from, uint32_t* length) {
  // Moves the read position and doesn't put it back, so callers must seek afterwards. The two
  // results are set only when true is returned.
  if (!p) return false;
  long size = Iwp6FileSize();
  if (p->offset >= uint32_t(size)) return false;
  // An end-of-file mark left by an earlier read would stop the loops below at once.
  Done = 0;
  Iseek(long(p->offset));
  // Flag 1 means a counted list of 16-bit values stands before the descriptions; it is read only
  // to get past it.
  if (p->flags & 1) {
    int n = Iwp6sReadDosUInt();
    for (int i = 0; i < n && !Done; i++) Iwp6sReadDosUInt();
  }
  if (!(p->flags & 2)) return false;
  int n = Iwp6sReadDosUInt();
  // At most 64 lengths are added up, whatever count the packet gives.
  if (n > 64) n = 64;
  uint32_t v = Iwp6sReadDosULong();
  // Summed in 64 bits so that large 32-bit lengths can't wrap round and pass the size test below.
  uint64_t sum = 0;
  for (int i = 0; i < n && !Done; i++) sum += Iwp6sReadDosULong();
  // A span that ends exactly at the file's end still passes here; lostText decides on that case.
  if (Done || uint64_t(p->offset) + v + sum > uint64_t(size)) return false;
  *from = p->offset + v;
  *length = uint32_t(sum);
  return true;
}

// The byte at a file position (the position is put back).
int byteAt(long pos) {
  // Done is cleared after the read because pos may lie at the end of the file, and the caller's
  // own reading must go on.
  long here = Itell();
  Iseek(pos);
  int c = GetIn();
  Done = 0;
  Iseek(here);
  return c;
}

}  // namespace

// ---- Paragraph start ----
void Iwp6sInitParagraph() {
  // Order matters here: margins and line spacing are settled first, because the indents, block
  // spacing and tabs are computed from them, and PARSTART comes after the records that describe
  // the paragraph.
  Wp6State& s = pgData;
  bool boost = false;
  if (s.modeFlags & WP6M_BOXTEXT) Iwp6gStartTextContent(0x400);
  else if (s.modeFlags & WP6M_CAPTION) Iwp6gStartTextContent(0x800);
  // The boost is taken off while the ordinary records are written, so that Iwp6sUpdateFont gives
  // the plain size, and is put back at the end. Box and caption text keep the flag as it is.
  if (!(s.modeFlags & (WP6M_BOXTEXT | WP6M_CAPTION)) && s.sizeBoost) {
    s.sizeBoost = 0;
    boost = true;
  }
  if (!s.defaultStyleName) Iwp6_WriteDefaultStyle();
  Iwp6aSetActualMargin();
  s.paraPending = 0;
  s.cpCurrent = s.cpLeft;
  s.cpRight = s.cpRightMargin;
  s.curIndentPos = s.leftIndent ? s.leftIndent + s.firstIndent : s.actualLeft;
  Iwp6sWriteLineSpacing();
  // Column type 3 is built as a table, so the paragraph itself counts as one column.
  Iwp6sPutBControl(PCOLUMN, s.colType == 3 ? 1 : s.layoutColCount);
  Iwp6sPutIControl(PGUTTER, unsigned(s.layoutColCount > 1 ? s.colGutter : 0));
  Iwp6sPutBControl(ALIGNTYP, s.alignmentReq);
  Iwp6sPutBControl(HYPHMODE, s.hyphenate);
  if (s.modeFlags & WP6M_TABLE) {
    Iwp6sPutIControl(BEGBLSPC, 0);
    Iwp6sPutIControl(ENDBLSPC, 0);
  } else {
    // Spacings are 16.16 factors of the line height, and the line's own leading is taken off. With
    // lineHeight 200, single line spacing and no adjustment, lead is 200: a paraSpacing of 131072
    // gives 400 - 200 = 200, and a paraSpacing of 0 gives -200, which is clamped to 0.
    int64_t lead = int64_t(s.normalLeading) + s.leadingAdjust;
    Iwp6sPutIControl(BEGBLSPC, unsigned(clampSpacing(int64_t(s.lineHeight) * s.paraSpacingDiff / 65536 - lead)));
    Iwp6sPutIControl(ENDBLSPC, unsigned(clampSpacing(int64_t(s.lineHeight) * s.paraSpacing / 65536 - lead)));
  }
  // Inside a column layout the margins in the state are those of the current column, so they
  // aren't written as paragraph margins.
  if (!(s.modeFlags & WP6M_COLUMNS)) {
    Iwp6sPutIControl(LMARGIN, unsigned(s.actualLeft));
    Iwp6sWriteMargin(RMARGIN, s.rightMargin);
  }
  // The space before holds for one paragraph only.
  s.paraSpacingDiff = 0;
  s.indentFlags = 0;
  int32_t h = s.hangIndent, l = s.leftIndent;
  // A hanging indent larger than the left one moves the margin itself. With a left edge of 1440,
  // hang 720 and left 0, the margin and leftIndent become 720 and hangIndent is cleared, so d is
  // 720 and both positions move on by it. From here on leftIndent holds the new margin.
  if (h > l) {
    int32_t m = leftEdge() - h + l;
    Iwp6sPutIControl(LMARGIN, unsigned(m));
    Iwp6sPutIControl(LBLKIND, 0);
    s.leftIndent = m;
    if (l == 0) s.hangIndent = 0;
    int32_t d = s.leftIndent - s.hangIndent;
    s.cpCurrent += d / cw();
    s.curIndentPos += d;
  } else {
    // The left indent is written only when it lies beyond the current position. With leftIndent
    // 2160 and firstIndent -720 the position is 1440, so 2160 is written; without a first-line
    // indent both are 2160 and the record is 0.
    int32_t d = l - h;
    if (d <= s.curIndentPos) {
      Iwp6sPutIControl(LBLKIND, 0);
    } else {
      Iwp6sPutIControl(LBLKIND, unsigned(Iwp6aWriteTabInd(d, 0)));
      // Bits of indentFlags record which indents were written: 1 left, 2 right, 4 hanging, 8 first
      // line, and 0x10 for the one Iwp6sIndentOrNot adds within a paragraph.
      s.indentFlags |= 1;
      s.cpCurrent = d / cw();
      s.curIndentPos = d;
    }
  }
  if (s.hangIndent) {
    Iwp6sPutIControl(HANGIND, unsigned(Iwp6aWriteTabInd(s.leftIndent, 0)));
    s.indentFlags |= 4;
  } else {
    Iwp6sPutIControl(HANGIND, 0);
  }
  int32_t f = s.firstIndent;
  if (f) {
    // The first-line indent counts from the left indent, or from the left edge if there is none:
    // 2160 and -720 give 1440.
    int32_t p = (s.leftIndent ? s.leftIndent : leftEdge()) + f;
    Iwp6sPutIControl(PARAIND, unsigned(Iwp6aWriteTabInd(p, 0)));
    s.indentFlags |= 8;
    s.cpCurrent = (leftEdge() + f) / cw();
    s.curIndentPos = p;
    // HANGIND was already written above without regard to the first line; it is written again here
    // with firstIndent taken into account.
    if (s.hangIndent) {
      Iwp6sPutIControl(HANGIND, unsigned(Iwp6aWriteTabInd(f + s.leftIndent, 1)));
      s.indentFlags |= 4;
    } else if (s.actualLeft != leftEdge()) {
      Iwp6sPutIControl(HANGIND, unsigned(Iwp6aWriteTabInd(s.actualLeft - f, 1)));
      s.indentFlags |= 4;
    } else {
      Iwp6sPutIControl(HANGIND, 0);
    }
  } else {
    Iwp6sPutIControl(PARAIND, 0);
  }
  if (s.rightIndent) {
    Iwp6sPutIControl(RBLKIND, unsigned(Iwp6aWriteTabInd(s.rightIndent, 0)));
    s.indentFlags |= 2;
    // The right indent shortens the line's character count too; cpRight was reset from
    // cpRightMargin above, so the shortening doesn't add up over paragraphs.
    s.cpRight -= s.rightIndent / cw();
  } else {
    Iwp6sPutIControl(RBLKIND, 0);
  }
  if (s.defaultTabs) {
    // The remainder places the 720 grid so that a stop falls on the left edge: an edge of 1500
    // starts at 60 and gives 60, 780, 1500, 2220.
    int32_t L = leftEdge();
    Iwp6sSetDefaultTabs(L % 720, 720);
  }
  Iwp6sWriteTabSettings();
  Iwp6sUpdateFont();
  // The border record belongs to the state. It stays for the following paragraphs unless it is
  // empty; an empty one is written once, then freed and its pointer cleared so that it isn't used
  // again.
  if (Wp6BorderRecord* b = s.objBorderRecord) {
    Iwp6bWriteBorder(b->kind);
    if (Iwp6bBorderIsEmpty(b)) {
      delete b;
      s.objBorderRecord = nullptr;
    }
  }
  Iwp6sPutBControl(PARSTART, 0);
  s.paraPending = 0;
  cellHasContents = 1;
  // Now the boosted size is written, after PARSTART and between INT_CTRL 101 and 0. The flag must
  // be set before Iwp6sUpdateFont, which reads it.
  if (boost) {
    s.sizeBoost = 1;
    Iwp6sPutIControl(INT_CTRL, 101);
    Iwp6aSetChWidth();
    Iwp6sUpdateFont();
    Iwp6sPutIControl(INT_CTRL, 0);
  }
}

// ---- Line and page ends ----
void Iwp6sWriteHardCR() {
  // Ends the paragraph but writes nothing for the next one; paraPending leaves that to
  // Iwp6sInitParagraph once its formatting is known.
  Wp6State& s = pgData;
  if (s.modeFlags & WP6M_BOXTEXT) Iwp6gStartTextContent(0x400);
  if (s.modeFlags & WP6M_CAPTION) Iwp6gStartTextContent(0x800);
  bool under = s.attrs[0] & WP6A_UNDERLINE, dbl = s.attrs[0] & WP6A_DBLUNDER;
  // Underlining is switched off across the paragraph end and then on again. The attribute bits
  // stay unchanged, so the state still matches the output.
  if (under || dbl) Iwp6sPutBControl(UNDERSCR, 0);
  PutOut(VIF_PARAEND);
  if (under) Iwp6sPutBControl(UNDERSCR, 1);
  else if (dbl) Iwp6sPutBControl(UNDERSCR, 2);
  s.cpCurrent = s.cpLeft;
  s.curIndentPos = leftEdge() + s.firstIndent;
  s.paraPending = 1;
  // Left, right and hanging indents end with the paragraph; firstIndent is kept and applies to the
  // next one.
  Iwp6sKillIndents();
}

void Iwp6sWriteSoftCR(int mode) {
  // No break record is written: the paragraph flows on, and only the tracked position returns to
  // the line start. Mode 1 puts a space where the line ended, so the words on either side stay
  // apart.
  Wp6State& s = pgData;
  if (mode == 1) PutOut(' ');
  s.cpCurrent = s.leftIndent ? s.leftIndent / cw() : s.cpLeft;
  s.curIndentPos = (s.leftIndent ? s.leftIndent : leftEdge()) + s.hangIndent;
}

void Iwp6sWriteHardPage() {
  Wp6State& s = pgData;
  // The paragraph is closed first, so the page break stands between paragraphs and the next text
  // starts with its formatting written anew.
  Iwp6sWriteHardCR();
  Iwp6sPutBControl(PAGBREAK, 0);
  s.cpCurrent = s.cpLeft;
  s.curIndentPos = (s.leftIndent ? s.leftIndent : leftEdge()) + s.firstIndent;
}

void Iwp6sWriteSoftPage() {
  Wp6State& s = pgData;
  // The paragraph goes on over the page end, so paraPending and the indents are left alone.
  Iwp6sPutBControl(PAGSOFT, 0);
  s.cpCurrent = s.leftIndent ? s.leftIndent / cw() : s.cpLeft;
  s.curIndentPos = s.leftIndent ? s.leftIndent : leftEdge();
}

void Iwp6sWriteNormalChar(int c) {
  PutOut(c);
  // Text at a right tab grows leftwards from the stop, so the position isn't advanced for it.
  if (pgData.tabKind != TABRIGHT) {
    Iwp6aAdvanceCP(c);
    pgData.cpCurrent++;
  }
}

void Iwp6sWriteLineSpacing() {
  Wp6State& s = pgData;
  // lineSpacing is 16.16: 98304 (1.5) at a lineHeight of 200 gives 300. The adjustment is added
  // only in the record, since Iwp6sInitParagraph adds it again to the stored value.
  s.normalLeading = int32_t(int64_t(s.lineHeight) * s.lineSpacing / 65536);
  Iwp6sPutIControl(NORMLSPC, unsigned(s.normalLeading + s.leadingAdjust));
}

void Iwp6sWriteMargin(int code, int32_t v) {
  // The adjustments move the side margins inwards: the left one is added and the right one
  // subtracted. Other codes write nothing.
  switch (code) {
    case TMARGIN:
    case BMARGIN: Iwp6sPutIControl(code, unsigned(v)); break;
    case LMARGIN: Iwp6sPutIControl(code, unsigned(v + pgData.leftAdjust)); break;
    case RMARGIN: Iwp6sPutIControl(code, unsigned(v - pgData.rightAdjust)); break;
    default: break;
  }
}

// ---- Tabs ----
void Iwp6sWriteTabSettings() {
  // Writes the stops between the left margin and the right limit, in slot order. It also changes
  // the table: a stop at or beyond the limit is pulled back to it as a right tab and ends the
  // list.
  Wp6State& s = pgData;
  int32_t limit = s.rightMargin - s.rightAdjust;
  Iwp6sPutBControl(TABCLR, 0);
  Iwp6sPutBControl(TABDEF, 1);
  int last = -1;
  for (int i = 0; i < kWp6MaxTabs; i++) {
    Wp6Tab& t = s.tabs[i];
    if (!t.used) continue;
    if (t.position <= s.actualLeft) continue;
    if (t.position >= limit) {
      t.position = limit;
      t.type = 2;
      t.leader = 0;
      Iwp6sPutBControl(TABFILL, t.leader ? s.leaderChar : 0);
      Iwp6sPutIControl(TABRIGHT, unsigned(Iwp6aWriteTabInd(limit, 0)));
      if (i + 1 < kWp6MaxTabs) s.tabs[i + 1].used = 0;
      // The definition must be closed on this early way out as well.
      Iwp6sPutBControl(TABDEF, 0);
      return;
    }
    Iwp6sPutBControl(TABFILL, t.leader ? s.leaderChar : 0);
    unsigned v = unsigned(Iwp6aWriteTabInd(t.position, 0));
    switch (t.type) {
      case 0: Iwp6sPutIControl(TABLEFT, v); break;
      case 1: Iwp6sPutIControl(TABCENTR, v); break;
      case 2: Iwp6sPutIControl(TABRIGHT, v); break;
      case 3: Iwp6sPutIControl(TABDECIM, v); break;
      default:
        Iwp6sPutBControl(TABCHAR, '.');
        Iwp6sPutIControl(TABALIGN, v);
        break;
    }
    last = i;
  }
  // No stop reached the limit, so a right tab is added there. The slot is looked for after the
  // last one written because Iwp6sGetNextTab relies on slot order. When no stop was written at
  // all, none is added.
  if (last >= 0 && s.tabs[last].position < limit) {
    int free = -1;
    for (int i = last + 1; i < kWp6MaxTabs; i++)
      if (!s.tabs[i].used) {
        free = i;
        break;
      }
    if (free >= 0) {
      s.tabs[free] = Wp6Tab{limit, 1, 2, 0};
      Iwp6sPutBControl(TABFILL, 0);
      Iwp6sPutIControl(TABRIGHT, unsigned(Iwp6aWriteTabInd(limit, 0)));
    }
  }
  Iwp6sPutBControl(TABDEF, 0);
}

int32_t Iwp6sGetNextTab() {
  // Takes the first match in slot order, so the stops must be stored in ascending order. When none
  // lies ahead the current position comes back, and the caller sees no movement.
  for (const Wp6Tab& t : pgData.tabs)
    if (t.used && t.position > pgData.curIndentPos) return t.position;
  return pgData.curIndentPos;
}

int32_t Iwp6sGetPrevTab() {
  // A stop less than 50 units back counts as the current one. From 1440, a stop at 1400 is passed
  // over and one at 720 is taken; with no such stop the answer is 1390.
  int32_t found = pgData.curIndentPos - 50;
  bool any = false;
  for (const Wp6Tab& t : pgData.tabs)
    if (t.used && t.position < pgData.curIndentPos - 50) {
      found = t.position;
      any = true;
    }
  return any ? found : pgData.curIndentPos - 50;
}

// ---- Fonts and attributes ----
void Iwp6sUpdateFont() {
  Wp6State& s = pgData;
  if (s.fontNamePtr) Iwp6sPutSControl(FONTNAME, s.fontNamePtr);
  // Rewrites name, size and attributes from the state, so that it can be called after any change
  // without knowing what went before.
  int64_t size = Iwp6aWrittenSize(s.fontSize);
  Iwp6sPutIControl(FONTSIZE, unsigned(size));
  // The boosted size follows the plain one as a second record, at 2.7 times: 240 becomes 648.
  if (s.sizeBoost) Iwp6sPutIControl(FONTSIZE, unsigned(size * 2700 / 1000));
  uint32_t a = s.attrs[0];
  // FONTATTR holds a single value, so the order of tests is a ranking: bold and italic together,
  // then either alone, then shadow, then outline.
  if ((a & WP6A_ITALIC) && (a & WP6A_BOLD)) Iwp6sPutBControl(FONTATTR, 3);
  else if (a & WP6A_ITALIC) Iwp6sPutBControl(FONTATTR, 1);
  else if (a & WP6A_BOLD) Iwp6sPutBControl(FONTATTR, 2);
  else if (a & WP6A_SHADOW) Iwp6sPutBControl(FONTATTR, 4);
  else if (a & WP6A_OUTLINE) Iwp6sPutBControl(FONTATTR, 5);
  else Iwp6sPutBControl(FONTATTR, 0);
  Iwp6sPutBControl(SUPERSUB, a & WP6A_SUPER ? 2 : a & WP6A_SUB ? 3 : 0);
  Iwp6sPutBControl(UNDERSCR, a & WP6A_UNDERLINE ? 1 : a & WP6A_DBLUNDER ? 2 : 0);
  Iwp6sPutBControl(STRIKOUT, a & WP6A_STRIKE ? '-' : 0);
}

void Iwp6sFontAttribOn(int number, int byCode) {
  Wp6State& s = pgData;
  uint32_t& a = s.attrs[0];
  // attrs[0] is what is in effect; attrs[1] holds bold and italic set by codes and attrs[2] those
  // set otherwise. Keeping them apart lets one source end without ending the other's.
  uint32_t& set = s.attrs[byCode ? 1 : 2];
  switch (number) {
    case 0: case 1: case 2: case 3: case 4:
      s.sizeAttr = uint8_t(number);
      Iwp6aAdjustSizes();
      break;
    // Superscript and subscript exclude each other, so setting one clears the other; single and
    // double underline work likewise.
    case 5: a = (a & ~uint32_t(WP6A_SUB)) | WP6A_SUPER; Iwp6sPutBControl(SUPERSUB, 2); break;
    case 6: a = (a & ~uint32_t(WP6A_SUPER)) | WP6A_SUB; Iwp6sPutBControl(SUPERSUB, 3); break;
    case 7:
      // Outline and shadow displace bold and italic in the set in effect, but the per-source sets
      // keep their bits.
      a = (a & ~uint32_t(WP6A_BOLD | WP6A_ITALIC)) | WP6A_OUTLINE;
      Iwp6sPutBControl(FONTATTR, 5);
      break;
    case 8:
      Iwp6sPutBControl(FONTATTR, a & WP6A_BOLD ? 3 : 1);
      a |= WP6A_ITALIC;
      set |= WP6A_ITALIC;
      break;
    case 9:
      a = (a & ~uint32_t(WP6A_BOLD | WP6A_ITALIC)) | WP6A_SHADOW;
      Iwp6sPutBControl(FONTATTR, 4);
      break;
    case 10:
      Iwp6sPutBControl(MARKINS, 1);
      // The text colour is kept only when the redline colour isn't already in force, since a
      // second start would otherwise save the redline colour itself and the end couldn't bring the
      // old one back.
      if (!(s.redlineOn && (s.colour & 0xFFFFFF) == 0xAA)) {
        s.keptColour = s.colour;
        s.colour = (s.colour & 0xFF000000u) | 0xAA;
        // The sum is 170, which Iwp6sGetMonochrome turns into pattern 20.
        s.colourPattern = uint8_t(Iwp6sGetMonochrome(0xAA, 0, 0, 0));
      }
      s.redlineOn = 1;
      break;
    case 11: a = (a & ~uint32_t(WP6A_UNDERLINE)) | WP6A_DBLUNDER; Iwp6sPutBControl(UNDERSCR, 2); break;
    case 12:
      Iwp6sPutBControl(FONTATTR, a & WP6A_ITALIC ? 3 : 2);
      a |= WP6A_BOLD;
      set |= WP6A_BOLD;
      break;
    case 13: a |= WP6A_STRIKE; Iwp6sPutBControl(STRIKOUT, '-'); break;
    case 14: a = (a & ~uint32_t(WP6A_DBLUNDER)) | WP6A_UNDERLINE; Iwp6sPutBControl(UNDERSCR, 1); break;
    case 15: s.smallCaps = 1; Iwp6aSetChWidth(); break;
    default: break;
  }
}

void Iwp6sFontAttribOff(int number, int byCode) {
  Wp6State& s = pgData;
  uint32_t& a = s.attrs[0];
  uint32_t& set = s.attrs[byCode ? 1 : 2];
  uint32_t& other = s.attrs[byCode ? 2 : 1];
  switch (number) {
    case 0: case 1: case 2: case 3: case 4:
      s.sizeAttr = 5;
      Iwp6aAdjustSizes();
      break;
    case 5: case 6: a &= ~uint32_t(WP6A_SUPER | WP6A_SUB); Iwp6sPutBControl(SUPERSUB, 0); break;
    case 7:
      a &= ~uint32_t(WP6A_OUTLINE);
      // The record is reset only when no other font attribute remains that it would wipe out.
      if (!(a & (WP6A_BOLD | WP6A_ITALIC | WP6A_SHADOW))) Iwp6sPutBControl(FONTATTR, 0);
      break;
    case 9:
      a &= ~uint32_t(WP6A_SHADOW);
      if (!(a & (WP6A_BOLD | WP6A_ITALIC | WP6A_OUTLINE))) Iwp6sPutBControl(FONTATTR, 0);
      break;
    case 8:
    case 12: {
      uint32_t bit = number == 12 ? WP6A_BOLD : WP6A_ITALIC;
      uint32_t keep = number == 12 ? WP6A_ITALIC : WP6A_BOLD;
      // Nothing is written while the other source still holds the attribute. Otherwise the value
      // left over is written: ending bold under italic gives 1, ending italic under bold gives 2.
      if (!(other & bit) && !(a & (WP6A_SHADOW | WP6A_OUTLINE)))
        Iwp6sPutBControl(FONTATTR, a & keep ? (number == 12 ? 1 : 2) : 0);
      a &= ~bit;
      set &= ~bit;
      if (other & bit) a |= bit;  // the other set still holds it
      break;
    }
    case 10:
      Iwp6sPutBControl(MARKINS, 0);
      // An end without a start leaves the colour alone, as keptColour would then be out of date.
      if (s.redlineOn) {
        s.colour = s.keptColour;
        s.colourPattern = uint8_t(Iwp6sGetMonochrome(s.colour & 0xFF, s.colour >> 8 & 0xFF, s.colour >> 16 & 0xFF, 0));
      }
      s.redlineOn = 0;
      break;
    case 11: case 14: a &= ~uint32_t(WP6A_UNDERLINE | WP6A_DBLUNDER); Iwp6sPutBControl(UNDERSCR, 0); break;
    case 13: a &= ~uint32_t(WP6A_STRIKE); Iwp6sPutBControl(STRIKOUT, 0); break;
    case 15: s.smallCaps = 0; Iwp6aSetChWidth(); break;
    case 31: a &= ~uint32_t(0x0F); Iwp6sPutBControl(FONTATTR, 0); break;
    default: break;
  }
}

void Iwp6sStartAttr(int number) {
  // Numbers 0 to 4 are sizes, of which one holds at a time; 5 to 14 go to the code-set attributes.
  // Small caps (15) also need the sizes worked out again, and higher numbers are ignored.
  if (number <= 4) {
    pgData.sizeAttr = uint8_t(number);
    Iwp6aAdjustSizes();
  } else if (number <= 14) {
    Iwp6sFontAttribOn(number, 1);
  } else if (number == 15) {
    Iwp6sFontAttribOn(number, 1);
    Iwp6aAdjustSizes();
  }
}

void Iwp6sEndAttr(int number) {
  if (number <= 4) {
    // 5 stands for no size attribute.
    pgData.sizeAttr = 5;
    Iwp6aAdjustSizes();
  } else if (number <= 14) {
    Iwp6sFontAttribOff(number, 1);
  } else if (number == 15) {
    Iwp6sFontAttribOff(number, 1);
    Iwp6aAdjustSizes();
  }
}

// ---- Columns ----
void Iwp6sDefineColumns(const uint8_t* fn, int size) {
  Wp6State& s = pgData;
  // An open layout is closed first, which also frees its column buffer before a new one is
  // allocated.
  Iwp6sEndColumnLayout();
  Iwp6sPutBControl(COLCLR, 0);
  s.layoutColCount = size > 12 ? fn[12] : 0;
  // Fewer than two columns means no layout: colBuf stays null, so Iwp6sBeginColumnLayout will do
  // nothing.
  if (s.layoutColCount < 2) {
    s.layoutColCount = 1;
    return;
  }
  s.colType = size > 7 ? fn[7] & 3 : 0;
  Iwp6sPutBControl(COLALIGN, s.colType == 2 ? 1 : 0);
  if (s.colType == 3) {
    // A pending paragraph is started now, so that its records come before the table and not inside
    // it.
    if (s.paraPending) Iwp6sInitParagraph();
    Iwp6sPutBControl(TBLOBJ, 1);
    for (int side : {2, 3, 5, 4}) ruleBlock(side);
  }
  // Owned by the state until Iwp6sEndColumnLayout frees it.
  s.colBuf = static_cast<Wp6ColPos*>(calloc(size_t(s.layoutColCount), sizeof(Wp6ColPos)));
  if (!s.colBuf) {
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  // Three-byte items alternate from byte 13: width, gutter, width and so on, with no gutter after
  // the last column. The second width is therefore at 19.
  int at = 13;
  int32_t left = s.leftMargin;
  int n = s.layoutColCount;
  for (int c = 0; c < n; c++) {
    int32_t width = wp6::ToTwips(item3(fn, size, at));
    at += 3;
    int32_t gutter = 0;
    if (c + 1 < n) {
      gutter = wp6::ToTwips(item3(fn, size, at));
      at += 3;
      // PGUTTER takes one value, so the first gutter stands for them all.
      if (c == 0) s.colGutter = gutter;
    }
    s.colBuf[c] = Wp6ColPos{left, width};
    if (s.colType == 3) {
      Iwp6sPutBControl(TBLCOL, c + 1);
      // Table columns touch one another, so those after the first take the gutter into their
      // width.
      Iwp6sPutIControl(TBLWIDE, unsigned(width + (c > 0 ? s.colGutter : 0)));
      Iwp6sPutBControl(TBLCOL, 0);
    } else {
      Iwp6sPutBControl(COLDEF, c + 1);
      Iwp6sPutIControl(COLPOSIT, unsigned(left));
      Iwp6sPutIControl(COLWIDTH, unsigned(width));
    }
    // From 1440, a width of 4320 and a gutter of 720 put the next column at 6480.
    left += width + gutter;
  }
  if (s.colType == 3) {
    Iwp6sPutBControl(TBLPROP, 7);
  } else {
    Iwp6sPutBControl(COLDEF, 0);
    Iwp6sPutBControl(PCOLUMN, s.layoutColCount);
    Iwp6sPutIControl(PGUTTER, unsigned(s.colGutter));
  }
}

void Iwp6sBeginColumnLayout() {
  Wp6State& s = pgData;
  if (!s.colBuf) return;
  s.modeFlags |= WP6M_COLUMNS;
  s.colIndex = 0;
  s.colFirstRound = true;
  // The page margins are put aside here because the margin fields will describe the current column
  // until the layout ends.
  s.colsLeftMarg = s.leftMargin;
  s.colsRightMarg = s.rightMargin;
  s.leftMargin = s.colBuf[0].left;
  s.rightMargin = s.colBuf[0].left + s.colBuf[0].width;
  // Raises colIndex from 0 to 1 and opens the first column; mode 2 avoids the early return for
  // mode 1.
  Iwp6sGetNextColumn(2);
}

void Iwp6sGetNextColumn(int mode) {
  Wp6State& s = pgData;
  if (!s.colBuf || s.layoutColCount < 1) return;
  if (mode == 1 && s.colType == 0) return;
  s.colIndex++;
  // After the last column the count goes back to the first: with three columns it runs 1, 2, 3, 1.
  // Clearing colFirstRound tells the table branch that a row is open and must be closed.
  if (s.colIndex > s.layoutColCount) {
    s.colIndex = 1;
    s.colFirstRound = false;
  }
  const Wp6ColPos& c = s.colBuf[s.colIndex - 1];
  if (s.colType == 3) {
    // A return to the first column closes cell and row and opens a new row; the very first column
    // has nothing to close; other columns close only the cell before them.
    if (s.colIndex == 1 && !s.colFirstRound) {
      Iwp6sPutBControl(TBLCELL, 0);
      Iwp6sPutBControl(TBLROW, 0);
      Iwp6sPutBControl(TBLROW, 1);
    } else if (s.colIndex == 1) {
      Iwp6sPutBControl(TBLROW, 1);
    } else {
      Iwp6sPutBControl(TBLCELL, 0);
    }
    s.leftMargin = c.left;
    s.rightMargin = c.left + c.width;
    Iwp6sPutBControl(TBLCELL, 1);
    ruleBlock(2);
    ruleBlock(3);
    Iwp6sPutBControl(TBLFILL, 1);
    Iwp6sPutBControl(PATTERN, 0);
    Iwp6sPutExtBControl(XFPATTRN, 13);
    Iwp6sPutLControl(COLOR, 0x81FFFFFFu);
    Iwp6sPutLControl(COLOR, 0x88FFFFFFu);
    Iwp6sPutBControl(TBLFILL, 0);
    Iwp6sPutBControl(STRADCOL, 0);
    Iwp6sPutBControl(HORSTRAD, 1);
    Iwp6sPutBControl(VERSTRAD, 1);
    Iwp6sPutBControl(ALIGNTYP, 4);
    Iwp6sPutBControl(ALIGNTYP, 0);
  } else {
    Iwp6sPutBControl(COLCONT, s.colIndex);
  }
  s.cpLeft = s.cpCurrent = c.left / cw();
  s.cpRight = (c.left + c.width) / cw() - 1;
  s.curIndentPos = c.left;
}

void Iwp6sEndColumnLayout() {
  Wp6State& s = pgData;
  if (s.modeFlags & WP6M_COLUMNS) {
    if (s.colType == 3) {
      // The row is filled up to its full count. Ending in column 1 of 3 closes cell 1, then opens
      // and closes 2 and opens 3, which the lines after the loop close. PARSTART gives each of
      // these cells a paragraph.
      for (int c = s.colIndex; c < s.layoutColCount; c++) {
        Iwp6sPutBControl(PARSTART, 0);
        Iwp6sPutBControl(TBLCELL, 0);
        Iwp6sPutBControl(TBLCELL, 1);
      }
      Iwp6sPutBControl(PARSTART, 0);
      Iwp6sPutBControl(TBLCELL, 0);
      Iwp6sPutBControl(TBLROW, 0);
      Iwp6sPutBControl(TBLPROP, 0);
      Iwp6sPutBControl(TBLOBJ, 0);
      Iwp6sWriteHardCR();
    } else {
      Iwp6sPutBControl(COLCONT, 0);
    }
    s.colGutter = 0;
    s.colIndex = 0;
    s.layoutColCount = 1;
    s.modeFlags &= ~uint32_t(WP6M_COLUMNS);
    // The margins must be back before curIndentPos is computed, because leftEdge reads them.
    s.leftMargin = s.colsLeftMarg;
    s.rightMargin = s.colsRightMarg;
    s.cpLeft = s.cpCurrent = s.cpLeftMargin;
    s.curIndentPos = (s.leftIndent ? s.leftIndent : leftEdge()) + s.firstIndent;
    s.cpRight = s.cpRightMargin;
    s.paraPending = 1;
    s.colType = 0;
  }
  // Also done when the columns were defined but never begun.
  free(s.colBuf);
  s.colBuf = nullptr;
}

// ---- Headers and footers ----

namespace {

// Whether the text packet p of a header, footer or note (what names it in the
// note) cannot be read: no packet, another kind of packet, or a text that runs
// to the file's end; such a text is left out with a note. Otherwise its span.
bool lostText(Wp6Packet* p, uint32_t* from, uint32_t* length, const char* what) {
  // An empty text counts as readable. Any other needs at least one byte after it, as the stop is
  // set there: in a file of 5000 bytes a text may end at 4999 but not at 5000.
  if (p && p->type == wp6::PKT_SUBDOC && subDocSpan(p, from, length) &&
      (*length == 0 || long(*from + *length) < Iwp6FileSize()))
    return false;
  char note[160];
  snprintf(note, sizeof note, "%s text is missing or damaged in the document: it was left out.\n", what);
  ReportLoss(note);
  return true;
}

}  // namespace

bool Iwp6sStartHdrFtr(int sub, const uint8_t* fn, int size, long end) {
  Wp6State& s = pgData;
  int occurrence = 0;
  bool hasIds = size > wp6::kFnFlags && (fn[wp6::kFnFlags] & wp6::kFnHasIds);
  uint32_t from = 0, length = 0;
  if (hasIds) {
    int n = size > wp6::kFnIdCount ? fn[wp6::kFnIdCount] : 0;
    int id = firstPrefixId(fn, size);
    int data = wp6::FnDataOffset(true, n);
    // The occurrence byte follows the prefix IDs; only its two low bits are used, and 0 opens
    // nothing.
    occurrence = data < size ? fn[data] : 0;
    // A text that cannot be found, or that ends the file (no stop after it),
    // opens nothing: a damaged document, the rest of which is read on.
    Wp6Packet* p = Iwp6_RetrievePacketByID(id, s.packets);
    if (!lostText(p, &from, &length, "A header's or footer's")) {
      // An empty text opens nothing either, but without a loss note.
      if (length == 0) occurrence = 0;
    } else {
      occurrence = 0;
    }
  }
  // Saved in every case: when nothing opens, the caller undoes the saves.
  Iwp6_SaveFont();
  Iwp6sSaveDocDescriptors();
  if (!(occurrence & 3)) {
    Done = 0;
    Iseek(end);
    return false;
  }
  // The stop is the byte just after the text, remembered by position and value.
  s.hdrFtr.position = long(from + length);
  s.hdrFtr.code = byteAt(s.hdrFtr.position);
  Iseek(long(from));
  // Indexed by the occurrence bits: 3 gives 1 for a header and 2 for a footer, bit 1 alone gives 5
  // or 6, bit 2 alone 3 or 4.
  static const int kHeader[4] = {0, 5, 3, 1}, kFooter[4] = {0, 6, 4, 2};
  int kind = sub < 2 ? kHeader[occurrence & 3] : kFooter[occurrence & 3];
  Iwp6sPutBControl(HOFDEF, kind);
  Iwp6sPutBControl(HOFCONT, kind);
  s.modeFlags |= sub < 2 ? WP6M_HEADER : WP6M_FOOTER;
  s.hdrFtr.resume = end;
  Iwp6ReArmStop();
  return true;
}

void Iwp6sEndHdrFtr() {
  Wp6State& s = pgData;
  // Does nothing unless a header or footer is open, so a stray end can't pop saves that belong to
  // something else.
  if (!(s.modeFlags & (WP6M_HEADER | WP6M_FOOTER))) return;
  Done = 0;
  Iseek(s.hdrFtr.resume);
  s.hdrFtr = Wp6Stop{0, 0, 0};
  Iwp6sPutBControl(HOFCONT, 0);
  // Undone in the reverse order of the start: document descriptors first, then the font.
  Iwp6sRestoreDocDescriptors();
  Iwp6_RestoreFont();
  s.modeFlags &= ~uint32_t(WP6M_HEADER | WP6M_FOOTER);
  s.inOnStyle = s.inOffStyle = false;
}

// ---- Notes ----
void Iwp6sStartFootnote(int sub, const uint8_t* fn, int size, long end) {
  Wp6State& s = pgData;
  bool hasIds = size > wp6::kFnFlags && (fn[wp6::kFnFlags] & wp6::kFnHasIds);
  // Without prefix IDs the text is the rest of the function, up to the size
  // word that repeats before the closing code.
  long start = end - (size > 0 ? size : 0);
  long readFrom = start + 6, stopAt = end - 3;
  int stopCode = size >= 3 ? fn[size - 3] : 0xD7;
  if (hasIds) {
    int id = firstPrefixId(fn, size);
    Wp6Packet* p = Iwp6_RetrievePacketByID(id, s.packets);
    uint32_t from = 0, length = 0;
    // Left before anything is saved or numbered, so there is nothing to undo and the next note
    // gets this number.
    if (lostText(p, &from, &length, "A note's") || length == 0) {
      Iseek(end);
      return;
    }
    readFrom = long(from);
    stopAt = long(from + length);
    stopCode = byteAt(stopAt);
  }
  Iwp6sPutIControl(FTNREFER, unsigned(s.noteNumber));
  Iwp6sPutIControl(FTNCONT, unsigned(s.noteNumber));
  if (sub == 2) {
    s.modeFlags |= WP6M_ENDNOTE;
    Iwp6sPutBControl(FTNPOSIT, 2);
  } else {
    Iwp6sPutBControl(FTNPOSIT, 0);
  }
  s.modeFlags |= WP6M_NOTE;
  Iwp6_SaveFont();
  Iwp6sSaveDocDescriptors();
  s.noteNumber++;
  // The resume position is the end of the function in the main text, for either source of the
  // note's text.
  s.note = Wp6Stop{stopCode, stopAt, end};
  Iwp6ReArmStop();
  // Reading the packet moved the position, so the seek to the text comes last.
  Iseek(readFrom);
}

void Iwp6sEndFootnote() {
  Wp6State& s = pgData;
  if (!(s.modeFlags & WP6M_NOTE)) return;
  Iwp6sPutBControl(FTNCONT, 0);
  Iwp6sRestoreDocDescriptors();
  Iwp6_RestoreFont();
  Done = 0;
  // Taken out before the stop is cleared, as it is needed again below; the endnote flag is read
  // before its bit goes for the same reason.
  long resume = s.note.resume;
  Iseek(resume);
  s.note = Wp6Stop{0, 0, 0};
  bool endnote = s.modeFlags & WP6M_ENDNOTE;
  s.modeFlags &= ~uint32_t(WP6M_NOTE | WP6M_ENDNOTE);
  Iwp6sSkipAhead(0xD7, endnote ? 3 : 1, 0, resume);
}

// ---- Indents and tables of contents ----
void Iwp6sIndentOrNot() {
  Wp6State& s = pgData;
  s.cpCurrent = s.leftIndent / cw();
  s.curIndentPos = s.leftIndent;
  // A pending paragraph will get its indent from Iwp6sInitParagraph; only within a running one is
  // a record needed here.
  if (!s.paraPending) {
    Iwp6sPutIControl(LTXTIND, unsigned(Iwp6aWriteTabInd(s.leftIndent, 0)));
    s.indentFlags |= 0x10;
  }
}

void Iwp6sStartTableOfCont(const uint8_t* fn, int size, int level) {
  Wp6State& s = pgData;
  s.tocOpen = true;
  Iwp6sPutIControl(TOC_MARK, 1);
  // The level is stored from 1 in the low four bits: level 0 gives 0xB001.
  Iwp6sPutIControl(TOC_MARK, 0xB000u | unsigned((level + 1) & 15));
  // The subgroup is at 1: four bytes further on a 16-bit value, then a word string.
  int at = 5;
  if (KvByteReader(fn, size_t(std::max(size, 0))).le16AtOr(size_t(at), 0) > 3) {
    char name[18];
    int i = 0;
    // Characters take two bytes, of which the low one is kept. The name ends at a zero, at the
    // function's end or after 17 characters, leaving room for the terminator.
    for (int p = at + 2; p + 1 < size && i < 17; p += 2) {
      uint8_t c = fn[p];
      if (!c) break;
      name[i++] = char(c);
    }
    name[i] = 0;
    if (name[0]) {
      int index = -1;
      // A name seen before keeps its index, so its entries stay in one list. New names are taken
      // up to 26, one per letter: index 2 gives 99, 'c', and the record 0x4063. Beyond that a new
      // name writes no list record.
      for (int k = 0; k < s.tocCount; k++)
        if (strcmp(s.tocNames[k], name) == 0) index = k;
      if (index < 0 && s.tocCount < 26) {
        snprintf(s.tocNames[s.tocCount], sizeof s.tocNames[0], "%s", name);
        index = s.tocCount++;
      }
      if (index >= 0) Iwp6sPutIControl(TOC_MARK, 0x4000u | unsigned((index + 97) & 127));
    }
  }
  Iwp6sPutIControl(TOC_MARK, 128);
}

void Iwp6sEndTableOfCont() {
  // The flag keeps an end without a start from writing a record.
  if (pgData.tocOpen) Iwp6sPutIControl(TOC_MARK, 0);
  pgData.tocOpen = false;
}

void Iwp6sReadWordString(char* buffer, int size, int n) {
  if (size <= 0) return;
  // Limits the bytes read as well as those stored: size 18 and n 40 read 34 bytes, so a longer
  // string leaves the read position before its end.
  if (n > 2 * (size - 1)) n = 2 * (size - 1);  // at most size - 1 characters
  int i = 0;
  while (n >= 2 && !Done) {
    int lo = GetIn();
    if (Done) break;  // half a character at the end of the file
    GetIn();
    n -= 2;
    buffer[i++] = char(lo);
    // The zero is already stored, so the buffer is terminated.
    if (lo == 0) return;
  }
  buffer[i] = 0;
}
