// fromwp6: tabs and tab sets, extended characters, font sizes, the line
// position, dates, bookmarks, cross-references and hypertext links.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "fromwp6.h"
#include "fromwp6_charsets.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"

namespace {

// Relative widths (1/72 of the character width) of the codes 32 to 126.
const uint8_t kCharWidth[95] = {
    48, 28, 33, 56, 56, 89, 67, 22, 33, 33, 39, 58, 28, 33, 28, 28, 56, 38, 56, 56, 56, 56, 56, 56,
    56, 56, 28, 28, 58, 58, 58, 56, 92, 67, 67, 72, 72, 67, 61, 78, 72, 28, 50, 67, 56, 83, 72, 78,
    67, 78, 72, 67, 61, 72, 67, 84, 67, 67, 61, 28, 28, 28, 33, 56, 22, 56, 56, 50, 56, 56, 28, 56,
    56, 22, 22, 50, 22, 83, 56, 56, 56, 56, 33, 50, 28, 56, 50, 72, 50, 50, 50, 33, 26, 33, 58};

bool inStyleDef() { return pgData.modeFlags & WP6M_STYLEDEF; }
// Where lines start before indents, in twips: the page's left margin plus the paragraph's own
// adjustment, which may be negative.
int32_t leftEdge() { return pgData.leftMargin + pgData.leftAdjust; }
// Used as a divisor when positions are turned into columns, so a width that is still 0 counts as
// 1.
int32_t cw() { return pgData.charWidthWpu > 0 ? pgData.charWidthWpu : 1; }
// 80 percent of the size, rounded up to a multiple of 100: 1200 gives 960 and then 1000, while
// 1000 gives exactly 800.
int32_t roundedSmallCaps(int64_t s) { return int32_t((s * 8 / 10 + 99) / 100 * 100); }

// Moves the read position to the packet's first byte. With an unknown ID, or an offset past the
// end of the file, it returns null and does not seek. Callers note their position first and hand
// it to putBack afterwards, whether or not the packet was found.
Wp6Packet* seekPacket(int id) {
  Wp6Packet* p = Iwp6_RetrievePacketByID(id, pgData.packets);
  if (!p || p->offset >= uint32_t(Iwp6FileSize())) return nullptr;
  Done = 0;
  Iseek(long(p->offset));
  return p;
}

void putBack(long pos) {
  Done = 0;
  Iseek(pos);
}

// Reads a word string of at most `max` characters at the read position.
void readName(char* out, int size, int max) { Iwp6sReadWordString(out, size, 2 * max + 2); }

}  // namespace

// ---- Characters ----
const char* Iwp6aCharName(int number, int set) {
  // The first table with this set number decides. A number outside its range gives null and no
  // other table is tried.
  for (int i = 0; i < kWp6CharSetCount; i++)
    if (kWp6CharSets[i].set == set)
      return number >= 0 && number < kWp6CharSets[i].count ? kWp6CharSets[i].names[number] : nullptr;
  return nullptr;
}

// Moves the estimated line position by the character's share of the character width. 'A' has the
// entry 67, so with a width of 200 it adds 67 * 200 / 72 = 186. Codes outside 32 to 126 have no
// entry and move nothing.
void Iwp6aAdvanceCP(int c) {
  if (c >= 32 && c < 127) pgData.curIndentPos += kCharWidth[c - 32] * pgData.charWidthWpu / 72;
}

// A named glyph has no entry in the width table, so it counts as one column with the width of '#'.
void Iwp6aWriteSpecialChar(const char* name) {
  Iwp6sPutSControl(SPECIALC, name);
  pgData.cpCurrent++;
  Iwp6aAdvanceCP('#');
}

void Iwp6aWriteExtChar(int number, int set) {
  // Set 0 holds plain codes, and what is not printable ASCII becomes '?'. The other sets go
  // through the name tables.
  if (set == 0) {
    int c = number & 0xFF;
    if (c >= 0x20 && c < 0x7F) Iwp6sWriteNormalChar(c);
    else Iwp6sWriteNormalChar('?');
    return;
  }
  // An unknown character and one named "?" both come out as '?'. An empty name stands for a blank.
  // So each character of the source still takes a place in the line.
  const char* name = Iwp6aCharName(number, set);
  if (!name || strcmp(name, "?") == 0) Iwp6sWriteNormalChar('?');
  else if (!*name) Iwp6sWriteNormalChar(' ');
  else Iwp6aWriteSpecialChar(name);
}

// ---- Sizes ----
void Iwp6aSetChWidth() {
  Wp6State& s = pgData;
  int64_t size = s.fontSize;
  // Without a size the previous widths stay in force.
  if (size == 0) return;
  if (s.smallCaps) size = roundedSmallCaps(size);
  // Small caps come first and the boost works on the reduced size. A plain size of 1200 gives a
  // width of 200 units or 240 twips; boosted it becomes 3240, which gives 540 units or 648 twips.
  if (s.sizeBoost) size = size * 2700 / 1000;
  s.charWidthWpu = int32_t(size / 6);
  // Sizes below 6 would divide down to 0, and the width must stay positive.
  if (s.charWidthWpu <= 0) s.charWidthWpu = 1;
  s.charWidthTwips = wp6::ToTwips(s.charWidthWpu);
}

// Applies the relative size attribute to a base size. Attributes 0 and 1 add more from 1200
// upward: attribute 0 turns 1200 into 3600 but 1000 into 2400. Values other than 0 to 4 leave the
// size alone.
int32_t Iwp6aSizeFor(int64_t r) {
  switch (pgData.sizeAttr) {
    case 0: r += r >= 1200 ? 2400 : 1400; break;
    case 1: r += r >= 1200 ? 1200 : 800; break;
    case 2: r += 200; break;
    case 3: r -= 200; break;
    case 4: r -= 400; break;
    default: break;
  }
  // Attribute 4 would take 300 down to -100, which becomes 0. The upper bound keeps the size
  // within 16 bits.
  return int32_t(std::clamp<int64_t>(r, 0, 0xFFFF));
}

int64_t Iwp6aWrittenSize(int64_t size) {
  // Text inside a picture is drawn at the picture's scale.
  if (pgData.modeFlags & WP6M_BOXTEXT) size = Iwp6gScaleValue(uint32_t(size));
  // The picture's scale is applied before the small caps reduction, so the rounding to hundreds
  // works on the size that is really written.
  return pgData.smallCaps ? roundedSmallCaps(size) : size;
}

void Iwp6aAdjustSizes() {
  Wp6State& s = pgData;
  // Starts from the requested size each time and leaves fontSizeReq untouched, so that repeated
  // attribute changes do not add up.
  int64_t r = Iwp6aSizeFor(s.fontSizeReq);
  // The state keeps the size before picture scale and small caps; those two go into the written
  // value below.
  s.fontSize = int32_t(r);
  Iwp6aSetChWidth();
  int64_t written = Iwp6aWrittenSize(r);
  Iwp6sPutIControl(FONTSIZE, unsigned(written));
  // The boosted size follows as a second record after the plain one.
  if (s.sizeBoost) Iwp6sPutIControl(FONTSIZE, unsigned(written * 2700 / 1000));
  // An automatic height follows the font: a written size of 1200 gives 240 twips. A height set
  // explicitly by the source is left as it is.
  if (s.autoLineHeight) {
    s.lineHeight = int32_t(written / 5);
    Iwp6sWriteLineSpacing();
  }
  Iwp6aSetChWidth();
}

// ---- Alignment, margins, tabs ----
void Iwp6aRestorePermAlign() {
  Wp6State& s = pgData;
  // Tab indents last for one paragraph and are dropped here. The alignment record is written just
  // when the alignment in force differs from the one the source last asked for.
  s.leftIndent = s.rightIndent = 0;
  if (s.alignment != s.alignmentReq) {
    s.alignment = s.alignmentReq;
    Iwp6sPutBControl(ALIGNTYP, s.alignment);
  }
}

void Iwp6aSetActualMargin() {
  Wp6State& s = pgData;
  // Finds the leftmost position of the paragraph's lines, which tab positions are later measured
  // from. With an edge of 1440 and a first indent of -360 it is 1080; a left indent of 2160 with a
  // hang of 1440 then moves it to 720.
  s.actualLeft = leftEdge();
  if (s.firstIndent < 0) s.actualLeft += s.firstIndent;
  if (s.leftIndent) {
    if (s.leftIndent - s.hangIndent < s.actualLeft) s.actualLeft = s.leftIndent - s.hangIndent;
  } else if (s.hangIndent) {
    s.actualLeft -= s.hangIndent;
  }
}

int32_t Iwp6aWriteTabInd(int32_t p, int mode) {
  // A paragraph not yet begun is measured from the left edge, a running one from the leftmost
  // position set by Iwp6aSetActualMargin.
  int32_t ref = pgData.paraPending ? leftEdge() : pgData.actualLeft;
  // A position left of the reference gives 0 unless mode is 1, which lets the negative distance
  // through. With a reference of 1440, position 1000 gives 0 or, in mode 1, -440.
  if (p < ref && mode != 1) return 0;
  return p - ref;
}

void Iwp6aSetTabs(const uint8_t* fn, int size) {
  Wp6State& s = pgData;
  for (Wp6Tab& t : s.tabs) t = Wp6Tab{0, 0, 0, 0};
  // Byte 7 holds the relative flag, byte 10 the number of entries, and three-byte entries follow
  // from byte 11. A function too short for a field counts as absolute or as having no entries.
  bool relative = size > 7 && (fn[7] & 1);
  s.tabsRelative = relative;
  s.tabOrigin = relative ? s.leftMargin : 0;
  int n = size > 10 ? fn[10] : 0;
  if (n > kWp6MaxTabs) n = kWp6MaxTabs;
  s.defaultTabs = 0;
  int made = 0, lastType = 0, lastLeader = 0;
  KvByteReader f(fn, size_t(std::max(size, 0)));
  for (int i = 0; i < n && made < kWp6MaxTabs; i++) {
    size_t at = size_t(11 + 3 * i);
    if (!f.fits(at, 3)) break;
    uint8_t b = f.u8At(at);
    int32_t value = wp6::ToTwips(f.le16At(at + 1));
    // With bit 7 set the entry repeats the tab before it: the low seven bits are a count and the
    // value is a step. After a tab at 720, a count of 3 with step 720 adds 1440, 2160 and 2880.
    // Without an earlier tab, or with step 0, it adds nothing.
    if (b & 0x80) {
      int count = b & 0x7F;
      int32_t step = value;
      if (step != 0 && made > 0 && made < kWp6MaxTabs &&
          s.tabs[made - 1].position + step < s.rightMargin - s.rightAdjust)
        for (int k = 0; k < count && made < kWp6MaxTabs; k++, made++)
          s.tabs[made] = Wp6Tab{s.tabs[made - 1].position + step, 1, lastType, lastLeader};
    } else {
      // Remembered because a repeat entry carries no type or leader of its own.
      lastType = b & 7;
      lastLeader = (b & 16) ? 1 : 0;
      s.tabs[made++] = Wp6Tab{value, 1, lastType, lastLeader};
    }
  }
  // If there is room, the list is closed by a tab at the right text edge.
  if (made < kWp6MaxTabs) s.tabs[made] = Wp6Tab{s.rightMargin - s.rightAdjust, 1, 2, 0};
  if (inStyleDef()) Iwp6sWriteTabSettings();
}

void Iwp6aWriteTab(int t, int flags) {
  Wp6State& s = pgData;
  if (inStyleDef()) return;
  // The caller splits the subgroup: t holds the upper five bits, flags the lower three. Subgroup
  // 0x12 gives kind 2 with flag 2, a left tab filled with dots.
  int k = t / 8;
  int32_t p0 = s.curIndentPos;
  // Kinds 0, 6, 7, 8 and 16 must find the paragraph still pending, since they change its indents
  // or alignment before it begins.
  if (s.paraPending && t > 7 && k != 6 && k != 7 && k != 8 && k != 16) Iwp6sInitParagraph();
  int32_t e = (s.leftIndent ? s.leftIndent : leftEdge()) + s.hangIndent;
  Iwp6sPutBControl(TABFILL, flags & 2 ? '.' : ' ');
  int32_t target = p0;
  // True for kinds with one of their two low bits set. Kinds 0, 4, 8 and 16 do not search for the
  // next tab, so kind 4 indents to the current position.
  if (t & 24) {
    target = Iwp6sGetNextTab();
    if (target < p0) Iwp6sWriteHardCR();
  }
  switch (k) {
    case 0: {
      target = Iwp6sGetPrevTab();
      int32_t distance = p0 - target;
      if (s.paraPending) {
        // Before the paragraph starts, moving back widens the hanging indent instead of writing a
        // record.
        s.hangIndent += distance;
      } else if (target < p0 && p0 == e) {
        Iwp6sPutIControl(LNEGIND, unsigned(Iwp6aWriteTabInd(target, 0)));
        s.cpCurrent -= distance / cw();
      }
      if (target < e) target = e;
      break;
    }
    case 2:
      Iwp6sPutIControl(TABLEFT, unsigned(Iwp6aWriteTabInd(target, 0)));
      s.tabKind = TABLEFT;
      break;
    case 4:
    case 6:
      s.leftIndent = target;
      Iwp6sIndentOrNot();
      break;
    case 7:
      s.leftIndent = target;
      Iwp6sIndentOrNot();
      s.rightIndent = s.leftIndent;
      s.indentFlags |= 2;
      if (!s.paraPending) Iwp6sPutIControl(RTXTIND, unsigned(Iwp6aWriteTabInd(s.rightIndent, 0)));
      break;
    case 8:
      if (s.paraPending) {
        // The paragraph is opened under a borrowed centre alignment. The request is put back at
        // once, so Iwp6aRestorePermAlign can later return to it.
        uint8_t req = s.alignmentReq;
        s.alignmentReq = 2;
        Iwp6sInitParagraph();
        s.alignmentReq = req;
      } else if (s.tabKind != TABCENTR) {
        // Inside a running line a centre tab halfway between the edges does the job: 1440 and
        // 10800 give 6120.
        target = (leftEdge() + s.rightMargin) / 2;
        Iwp6sPutIControl(TABCENTR, unsigned(Iwp6aWriteTabInd(target, 0)));
        s.tabKind = TABCENTR;
      }
      break;
    case 9:
    case 10:
      Iwp6sPutIControl(TABCENTR, unsigned(Iwp6aWriteTabInd(target, 0)));
      break;
    case 16:
      if (s.paraPending) {
        Iwp6sPutBControl(ALEADER, ' ');
        uint8_t req = s.alignmentReq;
        s.alignmentReq = 1;
        Iwp6sInitParagraph();
        s.alignmentReq = req;
      } else {
        target = s.rightMargin - s.rightAdjust;
        Iwp6sPutIControl(TABRIGHT, unsigned(Iwp6aWriteTabInd(target, 0)));
        s.tabKind = TABRIGHT;
      }
      break;
    case 18:
      Iwp6sPutIControl(TABRIGHT, unsigned(Iwp6aWriteTabInd(target, 0)));
      s.tabKind = TABRIGHT;
      break;
    case 26:
      Iwp6sPutIControl(TABDECIM, unsigned(Iwp6aWriteTabInd(target, 0)));
      s.tabKind = TABDECIM;
      break;
    default:
      break;
  }
  // Both line positions are set from the target, for unknown kinds too, so that later tabs and
  // text count from the same place.
  s.cpCurrent = target / cw();
  s.curIndentPos = target;
}

// ---- Dates ----
void Iwp6aSetDateDefault(const char* lang) {
  Wp6State& s = pgData;
  if (!strcmp(lang, "CZ") || !strcmp(lang, "HR") || !strcmp(lang, "SU")) {
    s.dateFmt = 7;
    s.dateSep = '.';
  } else if (!strcmp(lang, "SV")) {
    s.dateFmt = 7;
    s.dateSep = '-';
  } else {
    s.dateFmt = 3;
    s.dateSep = 0;
  }
  // 1 marks a date and 2 a time; 3 is set when time codes follow a date. Iwp6aWriteDateCode picks
  // its records by this value.
  s.vifMerge = 1;
}

void Iwp6aProcessDateFmt() {
  Wp6State& s = pgData;
  if (!s.dateFmt) Iwp6aSetDateDefault("US");
  long here = Itell();
  // The first format code picks the base form and clears the separator; later ones refine it. For
  // 64004, '.', 64008 the form goes from 7 to 11 and the separator becomes '.'. The list ends at a
  // zero word, and the read position is restored.
  bool first = true;
  for (int guard = 0; guard < 4096 && !Done; guard++) {
    int c = Iwp6sReadDosUInt();
    if (Done || c == 0) break;
    int& f = s.dateFmt;
    bool code = true;
    if (c >= 64000 && c <= 64003) {
      f = 2;
      s.vifMerge = 1;
    } else if (c >= 64004 && c <= 64007) {
      if (first) f = 7, s.vifMerge = 1, s.dateSep = 0;
    } else if (c == 64008 || c == 64010) {
      if (first) f = 3, s.vifMerge = 1;
      else if (f == 7 || f == 8) f = 11;
      else if (f == 9 || f == 10) f = 3;
    } else if (c == 64009 || c == 64011) {
      if (first) f = 4, s.vifMerge = 1;
      else if (f == 7 || f == 8) f = 12;
      else if (f == 9 || f == 10) f = 4;
    } else if (c >= 64012 && c <= 64015) {
      if (first && !(f >= 5 && f <= 10)) f = 6, s.vifMerge = 1, s.dateSep = 0;
    } else if (c == 64016 || c == 64017) {
      if (f == 6) f = 5;
      else if (f == 8) f = 7;
      else if (f == 2) f = 1;
      else if (first) f = 9, s.vifMerge = 1, s.dateSep = 0;
    } else if (c >= 64018 && c <= 64021) {
      if (f == 5) f = 6;
      else if (f == 7) f = 8;
      else if (first) f = 10, s.vifMerge = 1, s.dateSep = 0;
    } else if ((c >= 64023 && c <= 64025) || (c >= 64029 && c <= 64031)) {
      if (first) s.vifMerge = 2, f = 4, s.dateSep = 0;
      else s.vifMerge = 3;
    } else if (c >= 64026 && c <= 64028) {
      if (first) s.vifMerge = 2, f = 2, s.dateSep = 0;
      else s.vifMerge = 3;
    } else if (c >= 64032 && c <= 64034) {
      code = false;
      continue;
    } else if (c >= 64035 && c <= 64037) {
      if (f == 6) f = 5;
      else if (f == 4) f = 3;
      if (f == 2) f = 1;
    } else if (c >= 64038 && c <= 64041) {
      if (f == 5) f = 3;
      else if (f == 6) f = 4;
    } else {
      code = false;
      // Just the first plain character after a format code becomes the separator. In a time format
      // a letter there counts as '.'.
      if (!first && !s.dateSep) {
        if (c < 128 && !isalpha(c)) s.dateSep = c;
        else if (c < 128 && isalpha(c) && s.vifMerge == 2) s.dateSep = '.';
      }
    }
    if (code) first = false;
  }
  putBack(here);
}

void Iwp6aWriteDateCode() {
  Wp6State& s = pgData;
  if (!s.dateFmt) Iwp6aSetDateDefault("US");
  if (s.vifMerge == 2) {
    Iwp6sPutBControl(TIMEFORM, s.dateFmt);
    Iwp6sPutBControl(TIMESEP, s.dateSep);
  } else {
    Iwp6sPutBControl(DATEFORM, s.dateFmt);
    Iwp6sPutBControl(DATESEP, s.dateSep);
  }
  Iwp6sPutBControl(MERGTYPE, s.vifMerge);
  // The date's own text is skipped by the caller, so a nominal ten columns stand in for it.
  s.cpCurrent += 10;
  for (int i = 0; i < 10; i++) Iwp6aAdvanceCP('n');
}

// ---- Names of links ----
void Iwp6aLinkName(char* name, size_t size) {
  // A name that starts with a small number from 1 to 9 is rewritten as text: the bytes 1, 2 become
  // "num12". Only the first five bytes are converted. A name starting with an ASCII letter is left
  // unchanged.
  if (!name[0] || int8_t(name[0]) > 9) return;
  char out[1100];
  size_t n = strlen(name);
  out[0] = 'n', out[1] = 'u', out[2] = 'm';
  size_t o = 3;
  for (size_t i = 0; i < n && o + 1 < sizeof out; i++) {
    char c = name[i];
    if (i <= 4 && c != 0 && int8_t(c) <= 9) c = char(c + 0x30);
    out[o++] = c;
  }
  out[o] = 0;
  snprintf(name, size, "%s", out);
}

void Iwp6ProcBookmark(int id) {
  long here = Itell();
  if (seekPacket(id)) {
    // Four bytes stand before the name in this kind of packet.
    for (int i = 0; i < 4; i++) GetIn();
    char name[64];
    readName(name, 38, 37);
    Iwp6aLinkName(name, 39);
    name[38] = 0;
    Iwp6sPutSControl(HYPERTXT, name);
    // Start and end follow each other directly, so the name marks a point and not a stretch of
    // text.
    Iwp6sPutBControl(HYPERTXT, 1);
    Iwp6sPutBControl(HYPERTXT, 0);
  }
  putBack(here);
}

void Iwp6ProcXRefTag(int id) {
  long here = Itell();
  if (seekPacket(id)) {
    char name[151];
    readName(name, 150, 149);
    Iwp6sPutSControl(X_REF, name);
    Iwp6sPutBControl(X_REF, 1);
    Iwp6sPutBControl(X_REF, 0);
  }
  putBack(here);
}

void Iwp6XRefContents() {
  // Opening a cross-reference leaves its contents pending until something is written. Code that
  // writes text calls this first; clearing the flag makes the record appear once.
  if (!(pgData.modeFlags & WP6M_XREFPENDING)) return;
  pgData.modeFlags &= ~uint32_t(WP6M_XREFPENDING);
  Iwp6sPutBControl(XREFCONT, 1);
}

void Iwp6ProcXRef(int sub, const uint8_t* fn, int size) {
  Wp6State& s = pgData;
  // Even subgroups up to 16 open a reference, and the odd one after each closes it.
  if (sub % 2 == 0) {
    if (sub > 16) return;
    bool ids = size > wp6::kFnFlags && (fn[wp6::kFnFlags] & wp6::kFnHasIds);
    int n = ids && size > wp6::kFnIdCount ? fn[wp6::kFnIdCount] : 0;
    int at = wp6::FnDataOffset(ids, n);
    char name[1100];
    int i = 0;
    for (; at + 1 < size && i < 1023; at += 2) {
      uint8_t c = fn[at];
      if (!c) break;
      // Each character is a word, of which the low byte is kept. A zero low byte ends the name.
      name[i++] = char(c);
    }
    name[i] = 0;
    Iwp6aLinkName(name, 1024);
    name[255] = 0;  // a record holds at most 255 bytes
    if (!name[0]) return;
    static const uint8_t kKinds[9] = {12, 15, 13, 13, 14, 16, 8, 10, 11};
    Iwp6sPutSControl(X_REF, name);
    Iwp6sPutBControl(X_REF, kKinds[sub / 2]);
    Iwp6sPutBControl(X_REF, 3);
    Iwp6sPutBControl(X_REF, 29);
    Iwp6sPutBControl(X_REF, 30);
    s.modeFlags |= WP6M_XREFPENDING | WP6M_INXREF;
  } else if (sub <= 17) {
    // A reference that had no text still gets its contents opened, so that the closing records
    // have a partner.
    Iwp6XRefContents();
    if (s.modeFlags & WP6M_INXREF) {
      Iwp6sPutBControl(XREFCONT, 0);
      Iwp6sPutBControl(X_REF, 0);
      s.modeFlags &= ~uint32_t(WP6M_INXREF);
    }
  }
}

void Iwp6ProcHyperText(int sub, int id1, int id2) {
  Wp6State& s = pgData;
  long here = Itell();
  bool inXRef = s.modeFlags & WP6M_INXREF;
  if (sub == 0x34) {
    if (inXRef) {
      // A hypertext start inside a cross-reference opens no link of its own. It adds kind 2 to the
      // reference, provided its contents have not begun.
      if (s.modeFlags & WP6M_XREFPENDING) Iwp6sPutBControl(X_REF, 2);
      Iwp6XRefContents();
    } else {
      char target[1100] = "", name[151] = "";
      if (Wp6Packet* p = seekPacket(id1)) {
        // With this flag the packet begins with a counted list of words, which must be stepped
        // over to reach the target string.
        if (p->flags & 1) {
          int n = Iwp6sReadDosUInt();
          for (int i = 0; i < n && !Done; i++) Iwp6sReadDosUInt();
        }
        readName(target, 1024, 1023);
        target[255] = 0;
      }
      if (seekPacket(id2)) {
        readName(name, 150, 149);
        Iwp6aLinkName(name, 151);
      }
      if (target[0]) Iwp6sPutSControl(HYPERTXT, target);
      if (name[0]) Iwp6sPutSControl(HYPERTXT, name);
      Iwp6sPutBControl(HYPERTXT, 2);
      if (target[0]) Iwp6sPutBControl(HYPERTXT, 3);
      Iwp6sPutBControl(HYPERTXT, 12);
      Iwp6sPutBControl(HYPTCONT, 1);
    }
  } else if (sub == 0x37 && !inXRef) {
    // Inside a cross-reference this end is ignored, because no link was opened there.
    Iwp6sPutBControl(HYPTCONT, 0);
    Iwp6sPutBControl(HYPERTXT, 0);
  }
  putBack(here);
}
