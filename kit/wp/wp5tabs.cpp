// The WordPerfect 5 writer's indents and tabs: each format's tab list, the
// line positions derived from its indents, the look-ahead that collects the stops
// a paragraph uses, the tab-set code, and the codes that move to a position.
#include <algorithm>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"

namespace {

constexpr int kScreenCol = 93;
// Indexed by VIF tab type - 0x70.
constexpr uint8_t kTabTypeArray[5] = {0, 2, 1, 0, 3};
// Indexed the same way; types 0x70 and 0x73 share code 0, so a plain tab adds no bits to the flags
// byte.
constexpr uint8_t kTabCodeTable[5] = {0x00, 0x48, 0xC8, 0x00, 0x40};

uint8_t tabCodeOf(int type) { return type >= 0x70 && type <= 0x74 ? kTabCodeTable[type - 0x70] : 0; }

int32_t leftMargin() { return g5.PageCurr.leftMargin; }
int32_t tol() { return g5.StateCurr.tabTolerance; }
// Clamping in 64 bits before narrowing keeps a sum of two large 32-bit values from overflowing on
// its way into a 16-bit field.
int32_t wpuField(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// A code of the form C1/C2 ..., position, position / 93, C1/C2.
void putPositionCode(int code, int flags, int zeros, int32_t pos) {
  // The code byte is written at both ends, so the length depends only on zeros: 9 bytes with two
  // of them, 11 with four. codeLength steps over box text by these same lengths, so a change here
  // has to be made there too.
  PutOutCh(code);
  PutOutCh(flags);
  PutOutZeros(zeros);
  PutOutShort(pos);
  PutOutShort(pos / kScreenCol);
  PutOutCh(code);
}

}  // namespace

// Turns a tab value into a position on the same scale as the tab list. Units 9 and 12 are taken as
// positions already and shift only inside a column: with columnLeft 5000 and a left margin of
// 1200, 5600 becomes 1800. Unit 0 loses one character width, never going below the margin; other
// units just add the margin.
int32_t FixTabVal(int32_t v) {
  switch (g5.TabUnits) {
    case 9:
    case 12:
      return g5.StateCurr.column ? v - g5.StateCurr.columnLeft + leftMargin() : v;
    case 0:
      return (v <= g5.StateCurr.charPosWidth ? 0 : v - g5.StateCurr.charPosWidth) + leftMargin();
    default:
      return v + leftMargin();
  }
}

// Derives the line positions that SetIndTabs and PutParaIndent read, so it has to run before them.
// All lines start from the left indent; a first-line indent then moves only the first line, and a
// hanging indent only the others. The first-line indent wins if both are set.
void SetIndents() {
  if (g5.InMicrodoc) return;
  Wp5Format& f = g5.FormatPend;
  Wp5State& s = g5.StateCurr;
  f.firstLinePos = f.otherLinesPos = f.leftIndentPos;
  // PutParaIndent can only move to stops in the list, so the left indent needs a stop of its own.
  if (f.leftIndent > 0) PutTabDef(0x70, f.leftIndentPos);
  if (f.firstIndent > 0)
    f.firstLinePos = f.firstIndentPos;
  else if (f.hangIndent > 0)
    f.otherLinesPos = f.hangIndentPos;
  // An outdent is used up by one call: it is cleared here so that the next paragraph doesn't
  // inherit it.
  if (s.outdent > 0) {
    f.firstLinePos = f.firstLinePos > s.outdent ? f.firstLinePos - s.outdent : 0;
    s.outdent = 0;
  }
  if (f.rightIndent > 0) {
    // Taken wide and kept to the format's 16-bit position field: a huge indent
    // gives the widest margin, never one that wraps round.
    f.rightIndentPos = wpuField(int64_t(f.rightIndent) + g5.PagePend.rightMargin);
    f.rightMarginAdd = int32_t(std::clamp<int64_t>(int64_t(f.rightIndentPos) - f.otherLinesPos, -0xFFFF, 0xFFFF));
    if (f.rightMarginAdd > 0) {
      // The indent codes reach only as far in as the left indent; the page margin takes the rest.
      // With a right margin of 1200, a right indent of 1800 and other lines at 1800, the sum is
      // 3000, so 1200 goes to the margin (now 2400) and rightIndentPos becomes 1800. The margin
      // grows in place, so a second call on the same pending page would widen it again.
      if (!g5.InFormat) g5.PagePend.rightMargin = wpuField(int64_t(g5.PagePend.rightMargin) + f.rightMarginAdd);
      f.rightIndentPos = f.otherLinesPos;
    }
  } else {
    f.rightIndentPos = f.rightMarginAdd = 0;
  }
}

// Gives each derived position a stop. Type 0 leaves a stop already there as it is and otherwise
// adds a plain one.
void SetIndTabs() {
  if (g5.InMicrodoc) return;
  Wp5Format& f = g5.FormatPend;
  PutTabDef(0, g5.PagePend.leftMargin);
  PutTabDef(0, f.rightIndentPos);
  PutTabDef(0, f.otherLinesPos);
  PutTabDef(0, f.firstLinePos);
}

void PutParaIndent(const Wp5Format& fin) {
  if (g5.InMicrodoc || (fin.align != 0 && fin.align != 3)) return;
  Wp5Format f = fin;
  Wp5State& s = g5.StateCurr;
  int32_t lm = leftMargin();
  // The right indent goes first because both passes advance linePos: after the pass for
  // otherLinesPos, the stops up to the right indent would already lie behind it and get no code.
  for (int kind = 1; kind >= 0; kind--) {
    int32_t target = kind ? f.rightIndentPos : f.otherLinesPos;
    if (target <= lm) continue;
    for (int i = 0; i < f.tabCount; i++) {
      if (f.tabs[i].pos > target + tol()) break;
      if (f.tabs[i].pos > s.linePos) {
        PutStartIndent(kind, f.tabs[i].pos);
        s.linePos = f.tabs[i].pos;
      }
    }
  }
  // A paragraph already under way only needs its indents again; the first-line position no longer
  // applies.
  if (s.paraOpen) return;
  int32_t first = f.firstLinePos ? f.firstLinePos : lm;
  if (s.linePos < first - tol()) {
    for (int i = 0; i < f.tabCount; i++) {
      const Wp5TabStop& t = f.tabs[i];
      if (t.pos > first + tol()) break;
      if (t.pos <= s.linePos) continue;
      PutTabCode(tabCodeOf(t.type), t.pos);
      // Left pending so that EndPendingTab can close the alignment once the text after the tab is
      // written.
      s.pendingTabType = uint8_t(t.type);
      s.linePos = s.pendingTabPos = t.pos;
    }
  } else if (s.linePos > first + tol()) {
    bool released = false;
    int remembered = 0x70, endedAt = -1;
    for (int i = f.tabCount - 1; i >= 0; i--) {
      const Wp5TabStop& t = f.tabs[i];
      if (t.pos < first - tol() && released) {
        endedAt = i;
        break;
      }
      if (t.pos < s.linePos) {
        PutTabCode(0x80, t.pos);
        released = true;
        s.linePos = t.pos;
        remembered = t.type;
      }
    }
    // A move back doesn't apply the alignment of the stop it lands on. For an aligned stop the
    // line goes back one stop further and then tabs forward: in the example above, back to 1200,
    // then a 0x71 tab to 1800.
    if (endedAt > 0 && remembered != 0x70) {
      PutTabCode(0x80, f.tabs[endedAt].pos);
      PutTabCode(tabCodeOf(remembered), s.linePos);
      s.pendingTabType = uint8_t(remembered);
      s.pendingTabPos = s.linePos;
    }
  }
}

void PutStartIndent(int kind, int32_t pos) {
  putPositionCode(0xC2, kind, 4, pos);
  g5.StateCurr.indentOpen = 1;
}

void PutEndIndent() {
  static constexpr uint8_t kEnd[6] = {0xC6, 0, 0, 0, 0, 0xC6};
  PutOutBlock(6, kEnd);
  g5.StateCurr.indentOpen = 0;
}

// A positive value in running text acts as a tab. At a paragraph start it writes nothing, since
// CheckTabUsage has already put it into the line positions. Zero or less ends the temporary indent
// and brings back the position CheckTabUsage saved.
void TextIndent(int32_t v) {
  Wp5State& s = g5.StateCurr;
  if (v > 0) {
    if (s.atParaStart || g5.InMicrodoc) return;
    int32_t p = FixTabVal(v);
    if (p > 0)
      PutTabStream(p);
    else
      PutSpace();
  } else if (s.leftIndentChanged) {
    g5.FormatPend.otherLinesPos = s.savedLeftIndent;
    s.leftIndentChanged = 0;
  }
}

void StartTabDef() {
  if (g5.InMicrodoc) return;
  g5.InTabDef = 1;
  PutTabDef(0x70, 0);
  PutTabDef(0x70, g5.PagePend.leftMargin);
}

// Keeps a copy of the finished list, because CheckTabUsage adds stops to the pending one for a
// single paragraph.
void EndTabDef() {
  g5.InTabDef = 0;
  memcpy(g5.StateCurr.savedTabs, g5.FormatPend.tabs, sizeof g5.FormatPend.tabs);
  g5.StateCurr.savedTabCount = g5.FormatPend.tabCount;
}

void ClearTabDef() {
  g5.FormatPend.tabCount = 0;
  g5.StateCurr.savedTabCount = 0;
}

// Inside a tab definition the value becomes a stop, zero included, and stops past the line end are
// dropped. In text a positive value moves to a stop, and zero or less closes the pending tab.
void SetTab() {
  int32_t v = SetWpuValue(g5.TabUnits);
  if (v > 0 || g5.InTabDef) {
    int32_t p = FixTabVal(v);
    if (g5.InTabDef) {
      if (p <= g5.StateCurr.lineEnd) PutTabDef(CCode1, p);
    } else {
      PutTabStream(p);
    }
  } else {
    EndPendingTab();
  }
}

// Inserts a stop or retypes the one within tolerance, keeping the list sorted by position; the
// loops that break at the first stop past a target rely on that order. A retyped stop keeps its
// old position.
void PutTabDef(int type, int32_t pos) {
  if (g5.InMicrodoc) return;
  Wp5Format& f = g5.FormatPend;
  // A full list turns away retyping as well as new stops. The bound leaves room for the memmove
  // below to shift the tail up by one.
  if (f.tabCount >= kWp5MaxTabs - 1 || f.tabCount < 0) return;
  int i = 0;
  while (i < f.tabCount && f.tabs[i].pos < pos - tol()) i++;
  bool replace = false;
  if (i < f.tabCount && f.tabs[i].pos <= pos + tol()) {
    if (type == 0) return;
    replace = true;
  } else {
    memmove(f.tabs + i + 1, f.tabs + i, sizeof(Wp5TabStop) * size_t(f.tabCount - i));
    f.tabs[i] = Wp5TabStop{};
    f.tabs[i].pos = pos;
  }
  Wp5TabStop& t = f.tabs[i];
  Wp5State& s = g5.StateCurr;
  t.decimalChar = 0;
  switch (type) {
    case 0x71:
    case 0x72:
      t.type = int16_t(type);
      break;
    case 0x74:
      t.type = 0x74;
      t.decimalChar = (Progname == 22 || Progname == 36) ? s.alignChar : '.';
      break;
    case 0x75:
      t.type = 0x74;
      // Read straight from the current record, so a 0x75 stop must be defined while that record is
      // still in Control.
      t.decimalChar = (g5.TabUnits == 0 || g5.TabUnits == 9) ? Control[3] : Control[4];
      break;
    case 0x7B:
      t.type = 0x74;
      t.decimalChar = s.alignChar;
      break;
    default:
      t.type = 0x70;
      break;
  }
  t.fill = s.tabFill;
  if (!replace) f.tabCount++;
}

// Writes a tab code for each stop between linePos and p, and only the last one crossed stays
// pending. Leading tabs are skipped because lookAheadTab has made them the first-line position.
void PutTabStream(int32_t p) {
  Wp5State& s = g5.StateCurr;
  if (s.atParaStart || g5.StartingMicrodoc) return;
  if (g5.InMicrodoc) {
    if (s.paraOpen) PutOutString("   ");
    return;
  }
  if (s.pendingTabType) EndPendingTab();
  bool wrote = false;
  for (int i = 0; i < g5.FormatPend.tabCount; i++) {
    const Wp5TabStop t = g5.FormatPend.tabs[i];
    if (t.pos > p + tol()) break;
    if (t.pos <= s.linePos) continue;
    StartText();
    int type = t.type > 0x74 ? 0x70 : t.type;
    s.pendingTabType = uint8_t(type);
    s.pendingTabChar = t.decimalChar;
    // A dot fill adds 0x10 to the type's code: a 0x72 stop gives 0xC8 + 0x10 = 0xD8.
    int flags = tabCodeOf(type) + (t.fill == '.' ? 0x10 : 0);
    s.pendingTabPos = t.pos;
    PutTabCode(flags, t.pos);
    s.linePos = t.pos;
    wrote = true;
  }
  if (wrote) {
    if (Progname != 22 && Progname != 36 && s.pendingTabType == 0x74) PutAlignSepCh(s.pendingTabChar, 0);
    return;
  }
  // With no stop to move to, something must still separate the words: a new line if the target
  // lies past the line end, a space otherwise.
  if (p > s.lineEnd) {
    if (Display > 1) printf("Tab at %ld replaced with hard return, after %ld.\n", long(p), long(s.lineEnd));
    PutHardReturn();
  } else {
    if (Display > 1) printf("Tab at %ld not found, replaced with space.\n", long(p));
    PutSpace();
  }
}

void PutTabCode(int flags, int32_t pos) { putPositionCode(0xC1, flags | (g5.ProgVer == 51 ? 0x02 : 0), 2, pos); }

// Closes an aligned tab and corrects linePos, which had advanced by the full text width. Text at
// 0x71 and 0x74 stops is taken to end at the stop; at a 0x72 stop half of it lies beyond, so a
// stop at 4000 with linePos at 4600 gives 4300.
void EndPendingTab() {
  if (g5.InMicrodoc) return;
  Wp5State& s = g5.StateCurr;
  if (s.pendingTabType == 0x71 || s.pendingTabType == 0x74) {
    s.linePos = s.pendingTabPos;
    PutEndAlign();
  } else if (s.pendingTabType == 0x72) {
    s.linePos = s.pendingTabPos + (s.linePos - s.pendingTabPos) / 2;
    PutEndAlign();
  }
  s.pendingTabType = s.pendingTabChar = 0;
}

namespace {

// A tab record seen by the look-ahead.
void lookAheadTab(int type, int32_t p, bool first) {
  Wp5Format& f = g5.FormatPend;
  int i = 0;
  while (i < f.tabCount && f.tabs[i].pos != p) i++;
  if (i < f.tabCount) {
    if (type > 0) {
      f.tabs[i].type = int16_t(type);
      f.tabs[i].fill = g5.StateCurr.tabFill;
    }
  } else {
    PutTabDef(type, p);
    g5.StateCurr.restoreTabs = 1;
  }
  // No text has come yet, so this tab sets where the first line starts.
  if (first) f.firstLinePos = p;
}

}  // namespace

// Reads ahead to the end of the paragraph so that its stops and first-line position are known
// before its text is written, then puts back the input position and the current record. The
// changes to the pending format, restoreTabs and the saved left indent are meant to remain.
void CheckTabUsage() {
  if (CCode1 == FRAMETYP || g5.InMicrodoc) return;
  Wp5State& s = g5.StateCurr;
  Wp5Format& f = g5.FormatPend;
  long start = Itell();
  // The scan reads records of its own: the current record's views are kept.
  uint8_t savedControl[kVifControlSize];
  memcpy(savedControl, Control, sizeof savedControl);
  uint8_t c1 = CCode1, c2 = CCode2, bc = BControl;
  uint16_t ic = IControl;
  int32_t lc = LControl, yc = YControl;
  uint8_t savedFill = s.tabFill;
  int leader = s.leaderChar;
  bool first = true;
  bool stop = false;
  // A paragraph that starts inside a Unicode run: the rest of the run is its
  // text, never records, and the run stays open for the text to read it.
  const int inRun = VdUnicodeIn;
  if (inRun && SkipUnicode() > 0) first = false;
  while (!stop && !Done && ErrType == 0) {
    // Text bytes are passed over in one step, as one by one below.
    if (IRead >= 0 && IRead < ILimit) {
      const uint8_t* text = InBuf + IRead;
      long k = 0, most = ILimit - IRead;
      while (k < most && text[k] != 0 && text[k] != VIF_PARAEND && text[k] != VIF_BACKSPACE) ++k;
      if (k > 0) {
        IRead += k;
        first = false;
        continue;
      }
    }
    int c = GetIn();
    if (Done) break;
    if (c == VIF_PARAEND) break;
    if (c == VIF_BACKSPACE) {
      int n = 1;
      for (;;) {
        int next = GetIn();
        if (next != VIF_BACKSPACE) {
          PutBackIn();
          break;
        }
        n++;
        if (Done) break;
      }
      if (first) {
        // Leading backspaces pull the first line back to a stop. With stops 1200, 1800 and 2400, a
        // start at 2400, five backspaces, digit width 120 and tolerance 20, the floor is 1780, so
        // 1800 is chosen.
        int32_t old = f.firstLinePos;
        int32_t floor = old - n * s.digitWidth - tol();
        // The nearest stop below, then down while the stops stay above the floor.
        int chosen = -1;
        for (int i = f.tabCount - 1; i >= 0; i--) {
          if (f.tabs[i].pos >= old) continue;
          if (chosen >= 0 && f.tabs[i].pos < floor) break;
          chosen = i;
        }
        if (chosen >= 0) f.firstLinePos = f.tabs[chosen].pos;
      }
      continue;
    }
    if (c != 0) {
      first = false;
      continue;
    }
    GetControl();
    switch (CCode1) {
      case COLCONT:
      case PAGBREAK:
      case PARSTART:
      case FORMCALL:
        stop = true;
        break;
      // The contents are skipped so that tabs inside them don't count as this paragraph's.
      case HIDE_BLK:
      case TABDEF:
      case HOFCONT:
      case FORMDEF:
      case MACRODEF:
      case PROGBLK:
        SkipControl();
        break;
      case FRAMETYP:
      case FTNCONT:
        first = false;
        SkipControl();
        break;
      case VDUNICOD:
        first = false;
        SkipUnicode();
        break;
      case ANUMBER:
      case MERGTYPE:
      case SPECIALC:
        first = false;
        break;
      case TABFILL:
        s.tabFill = BControl;
        break;
      case ALEADER:
        leader = BControl;
        break;
      case ALIGNTYP:
        if (BControl == 7 || BControl == 1) {
          uint8_t fill = s.tabFill;
          // PutTabDef takes the fill from tabFill, so the leader is swapped in for this one stop.
          s.tabFill = uint8_t(BControl == 7 ? leader : ' ');
          PutTabDef(0x71, s.lineEnd);
          s.tabFill = fill;
          s.rightTabPos = s.lineEnd;
          s.restoreTabs = 1;
        }
        break;
      case LTXTIND: {
        int32_t v = SetWpuValue(g5.TabUnits);
        if (v == 0) break;
        int32_t p = FixTabVal(v);
        if (p < s.lineEnd - 500) {
          // Saved only once, so several indents in one paragraph still return to the position
          // before the first.
          if (!s.leftIndentChanged) {
            s.savedLeftIndent = f.otherLinesPos;
            s.leftIndentChanged = 1;
          }
          f.otherLinesPos = p;
          if (first) f.firstLinePos = p;
        }
        lookAheadTab(0, p, first);
        break;
      }
      case TABLEFT:
      case TABJUST:
      case TABRIGHT:
      case TABCENTR:
      case TABDECIM:
      case TABSPECL:
      case TABALIGN:
      case TABCOMMA: {
        int type = CCode1 == TABRIGHT ? 0x71 : CCode1 == TABCENTR ? 0x72
                   : (CCode1 == TABLEFT || CCode1 == TABJUST) ? 0x70 : 0x74;
        int32_t v = SetWpuValue(g5.TabUnits);
        if (v == 0) break;
        lookAheadTab(type, FixTabVal(v), first);
        break;
      }
      default:
        break;
    }
  }
  // The scan may have reached the end of the input; left set, the flag would end the real reading
  // early.
  Done = 0;
  Iseek(start);
  VdUnicodeIn = inRun;
  s.tabFill = savedFill;
  memcpy(Control, savedControl, sizeof savedControl);
  CCode1 = c1;
  CCode2 = c2;
  BControl = bc;
  IControl = ic;
  LControl = lc;
  YControl = yc;
  // SControl points into Control, past a header that is one byte longer for extended records, so
  // it is worked out again from the restored code.
  SControl = reinterpret_cast<const char*>(Control + (c1 == VIF_EXTENDED ? 3 : 2));
}

// The starting image has 29 stops from 0 to 16800 in steps of 600, with 0xFFFF in the 11 unused
// places. DescribeTabs compares against it, so a document with the same stops needs no tab-set
// code.
void InitTabArrays() {
  uint8_t* t = g5.Tab1Array;
  for (int i = 0; i < 40; i++) PutWp5Short(t + 2 * i, i < 29 ? 600 * i : 0xFFFF);
  memset(t + 80, 0, 20);
  g5.TabOldArray = g5.Tab1Array;
  g5.TabSetArray = g5.Tab2Array;
  g5.TabNextArray = g5.Tab1Array;
}

// Builds a 100-byte image, 40 positions and then 40 half-byte types, and writes the old and new
// images only if they differ or a format is being described.
void DescribeTabs(const Wp5Format& f) {
  if (g5.InMicrodoc) return;
  uint8_t* img = g5.TabSetArray;
  memset(img, 0, 100);
  int32_t limit = g5.PageCurr.width - g5.PageCurr.rightMargin;
  int32_t cell = g5.InTable ? Owp5tblGetCellPosition() : 0;
  for (int i = 0; i < 40; i++) {
    if (i < f.tabCount && f.tabs[i].pos + cell <= limit) {
      const Wp5TabStop& t = f.tabs[i];
      PutWp5Short(img + 2 * i, t.pos);
      int nib = (t.type >= 0x70 && t.type <= 0x74 ? kTabTypeArray[t.type - 0x70] : 0) + (t.fill == '.' ? 4 : 0);
      // Even stops take the high half of the byte. A 0x72 stop with dots is 1 + 4 = 5, giving 0x50
      // at an even index.
      img[80 + i / 2] |= uint8_t(i % 2 == 0 ? nib << 4 : nib);
    } else {
      PutWp5Short(img + 2 * i, 0xFFFF);
    }
  }
  if (memcmp(img, g5.TabOldArray, 100) == 0 && !g5.DescribingFormat) return;
  bool v51 = g5.ProgVer == 51;
  // Counts what follows the length word: two images, the four extra bytes of version 51, and the
  // closing length and two code bytes.
  int len = v51 ? 208 : 204;
  PutOutCh(0xD0);
  PutOutCh(0x04);
  PutOutShort(len);
  PutOutBlock(100, g5.TabOldArray);
  PutOutBlock(100, img);
  if (v51) {
    static constexpr uint8_t kFirst[4] = {0xB0, 0x04, 0xFF, 0xFF};
    static constexpr uint8_t kLater[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    PutOutBlock(4, g5.FirstTabs ? kFirst : kLater);
    g5.FirstTabs = 0;
  }
  PutOutShort(len);
  PutOutCh(0x04);
  PutOutCh(0xD0);
  // The buffers trade places, so the image just written becomes the one to compare with and the
  // next call clears the other.
  uint8_t* old = g5.TabOldArray;
  g5.TabOldArray = img;
  g5.TabSetArray = old;
  g5.TabNextArray = old;
}
