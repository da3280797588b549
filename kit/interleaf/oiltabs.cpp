// Tabs of the Interleaf writers: a look-ahead over each paragraph turns the tab
// positions it uses into the component's stops, tab records become Tab stream
// commands (or a space, or a hard return), and components list their stops in
// the compressed form of the Tab properties.
#include <cstdio>
#include <cstring>

#include "oil.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

// Sorts tab records by alignment: 1 right, 2 centre, 3 decimal, 0 left. The same numbers serve as
// tabKind and TabPending and select the property in PutTabPropLines.
int kindOf(int code) {
  switch (code) {
    case 0x71: return 1;
    case 0x72: return 2;
    case 0x74: case 0x75: case 0x7B: case 0x7C: return 3;
    default: return 0;
  }
}

// Looks for an exact position and returns its index, or -1 when there is none.
int findStop(const OilComp& c, int32_t pos) {
  for (int i = 0; i < c.tabCount; ++i)
    if (c.tabPos[i] == pos) return i;
  return -1;
}

// Keeps the stops in rising order with no position twice; an existing position just takes the new
// kind and fill. PutTabStream and PutTabLine rely on that order. With 500 and 1500 present, 1000
// goes in at index 1 and 1500 moves up.
void insertStop(OilComp& c, int32_t pos, int kind, uint8_t fill) {
  int i = findStop(c, pos);
  if (i >= 0) {
    c.tabKind[i] = uint8_t(kind);
    c.tabFill[i] = fill;
    return;
  }
  int at = 0;
  while (at < c.tabCount && c.tabPos[at] < pos) ++at;
  if (at >= kOilMaxTabs) return;
  // In a full list the last stop falls off the end to make room; a position beyond the last stop
  // was turned away above.
  int n = c.tabCount < kOilMaxTabs ? c.tabCount : kOilMaxTabs - 1;
  for (int j = n; j > at; --j) {
    c.tabPos[j] = c.tabPos[j - 1];
    c.tabKind[j] = c.tabKind[j - 1];
    c.tabFill[j] = c.tabFill[j - 1];
  }
  c.tabPos[at] = pos;
  c.tabKind[at] = uint8_t(kind);
  c.tabFill[at] = fill;
  c.tabCount = n + 1;
}

// Drops the stops strictly between two positions, so that one tab gets from the first to the
// second. With 500, 1000, 1500, 2000 and the range 500 to 2000, 500 and 2000 remain. A from of 0,
// or one that is no stop, clears everything before to; if to is no stop, nothing changes.
void removeBetween(OilComp& c, int32_t from, int32_t to) {
  if (to == 0 || c.tabCount < 2) return;
  int a = from ? findStop(c, from) : -1;
  int b = findStop(c, to);
  if (b < 0) return;
  int first = a >= 0 ? a + 1 : 0;
  if (first >= b) return;
  int gone = b - first;
  for (int j = b; j < c.tabCount; ++j) {
    c.tabPos[j - gone] = c.tabPos[j];
    c.tabKind[j - gone] = c.tabKind[j];
    c.tabFill[j - gone] = c.tabFill[j];
  }
  c.tabCount -= gone;
}

void PutTabNum(int32_t v) {
  // Thousandths as a decimal number without the fraction's trailing zeros.
  char b[32];
  size_t n = 0;
  if (v < 0) b[n++] = '-';
  // Negating in unsigned arithmetic also works for the smallest int32_t, whose positive value does
  // not fit the signed type.
  const uint32_t u = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
  n += OilDecimal(b + n, long(u / 1000));
  if (const uint32_t frac = u % 1000) {
    const char digits[3] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
    // Counts the digits to keep: 1500 gives 1.5, 1250 gives 1.25 and 1005 gives 1.005.
    const size_t kept = frac % 100 == 0 ? 1 : frac % 10 == 0 ? 2 : 3;
    b[n++] = '.';
    for (size_t i = 0; i < kept; ++i) b[n++] = digits[i];
    b[n] = 0;
  }
  PutOutString(b);
}

// Writes at least one position, in rising order, in short form: the first one, then runs of equal
// steps as spacing*count, single steps as the position itself. 500, 1000, 1500, 2000, 3000 becomes
// 0.5/0.5*3/3 inches.
void PutTabLine(const int32_t* pos, int n) {
  PutTabNum(pos[0]);
  if (n == 1) {
    PutOutString(" inches");
    return;
  }
  PutOutCh('/');
  int32_t prev = pos[0], spacing = -1;
  int count = 0;
  auto flush = [&](int32_t last, bool more) {
    if (count >= 2) {
      PutTabNum(spacing);
      PutOutCh('*');
      PutNumOut(count);
    } else {
      PutTabNum(last);
    }
    if (more) PutOutCh('/');
  };
  for (int i = 1; i < n; ++i) {
    int32_t d = pos[i] - prev;
    if (d == 0) continue;
    if (count == 0) {
      spacing = d;
      count = 1;
    } else if (d == spacing) {
      count++;
    } else {
      // The step changed, so the run up to the previous position is written before the new one
      // starts with the current step.
      flush(prev, true);
      spacing = d;
      count = 1;
    }
    prev = pos[i];
  }
  if (count) flush(prev, false);
  PutOutString(" inches");
}

}  // namespace

// Turns a position from a tab or indent record into one that counts from the component's text
// edge. The unit decides what is taken off: page margin, column start or a fixed 100, and in
// several cases the indent too. Unit 0 with position 1100 and indent 500 gives 1000, then 500.
int32_t FixTabVal(int32_t pos) {
  const OilProps& p = oil.Prop;
  int unit = p.tabUnit;
  int32_t left = oil.PagePropCurr.left, indent = oil.CompPropPend.leftIndent;
  if (unit == 9) return oil.Early ? pos - left : pos - left - indent;
  if (unit == 12) {
    if (oil.InMicrodocument) return pos - oil.MPage.left;
    if (!oil.Early && oil.PagePropCurr.columns > 1 && oil.ColumnMax) {
      // Finds the first column whose right edge lies beyond the position and measures from that
      // column's left edge; past the last column the current column's start serves.
      for (int i = 0; i < oil.ColumnMax && i < 20; ++i)
        if (oil.ilCols[i][1] > pos) return pos - oil.ilCols[i][0];
      return pos - oil.ColumnStart;
    }
    if (oil.Early && oil.ColumnNumber) return pos - oil.ColumnStart;
    return oil.Early ? pos - left : pos - left - indent;
  }
  if (unit == 0) pos = pos <= 100 ? 0 : pos - 100;
  if (Progname == 21 || Progname == 24) return pos;
  return pos - indent;
}

// A tab record means two things: inside a tab definition it adds a stop to the pending component,
// outside it is a tab in the text and goes to PutTabStream. Stops beyond the right limit are not
// added.
void SetTab(int code) {
  int32_t pos = SetThousValue(oil.Prop.tabUnit);
  if (pos <= 0 && !oil.InTabDef) {
    EndPendingTab();
    return;
  }
  pos = FixTabVal(pos);
  if (!oil.InTabDef) {
    PutTabStream(pos);
  } else if (pos <= oil.Prop.rightLimit) {
    uint8_t fill = oil.Prop.leader;
    if (code == 0x75) {
      // The alignment character sits behind the position, whose length in the record depends on
      // the unit.
      int idx = (oil.Prop.tabUnit == 0 || oil.Prop.tabUnit == 9) ? 3 : 6;
      oil.Prop.tabChar = Control[idx];
    } else if (code == 0x74) {
      oil.Prop.tabChar = '.';
    }
    insertStop(oil.CompPropPend, pos, kindOf(code), fill);
    oil.TabsModified = 1;
  }
}

// Works out where the text stands after a right or centre tab. Right text ends at the stop;
// centred text passes it by half its length: stop 3000, text from 1000 to 1800, gives 3000 + 400 =
// 3400. Kind 3 stays pending here and is settled by PutTabStream.
void EndPendingTab() {
  switch (oil.TabPending) {
    case 1: oil.XPos = oil.EndTabPos; oil.TabPending = 0; break;
    case 2: oil.XPos = oil.EndTabPos + (oil.XPos - oil.StartTabPos) / 2; oil.TabPending = 0; break;
    default: break;
  }
}

// Writes one Tab for each stop between the current place and the target, since each Tab moves on
// by one stop. With stops at 500, 1000 and 1500, going from 0 to 1000 takes two. It reads the
// stops of the current component, not the pending one.
void PutTabStream(int32_t pos) {
  if (oil.TabPending == 3) {
    oil.XPos = oil.EndTabPos;
    oil.TabPending = 0;
  } else {
    EndPendingTab();
  }
  // A target past the right limit cannot be reached on this line. Progname 26 is allowed up to the
  // page width.
  if (pos > oil.Prop.rightLimit && (Progname != 26 || pos > oil.PagePropCurr.width)) {
    if (Display >= 2) printf("Tab at %d replaced with hard return, after %d.\n", int(pos), int(oil.Prop.rightLimit));
    PutHardReturn();
    return;
  }
  const OilComp& c = oil.CompPropCurr;
  int written = 0, last = -1;
  for (int i = 0; i < c.tabCount && c.tabPos[i] <= pos; ++i) {
    if (c.tabPos[i] <= oil.XPos) continue;
    if (!oil.TextStarted) StartText();
    uint8_t lead = c.tabFill[i];
    if (lead) oil.Prop.leader = (lead == ' ' || lead == '-' || lead == '.' || lead == '_') ? lead : '.';
    uint8_t cur = oil.Prop.leader;
    // Just the Tab that lands on the target carries the leader character; those on the way there
    // stay plain.
    if (cur == 0 || cur == ' ' || c.tabPos[i] < pos) {
      PutStreamString("Tab");
    } else {
      char b[8] = {'T', 'a', 'b', char(cur), 0};
      PutStreamString(b);
    }
    written++;
    last = i;
  }
  if (written) {
    // After a right, centre or decimal stop the place depends on text still to come, so the start
    // and the stop are kept until the next tab. A left stop is final at once.
    int kind = c.tabKind[last];
    if (kind >= 1 && kind <= 3) {
      oil.TabPending = kind;
      oil.StartTabPos = oil.XPos;
      oil.EndTabPos = c.tabPos[last];
    } else {
      oil.XPos = c.tabPos[last];
    }
  } else {
    // With no stop ahead a Tab would have nowhere to go, so a space keeps the words apart.
    PutSpace();
    if (Display >= 2) printf("Tab at %d replaced with space at %d.\n", int(pos), int(oil.XPos));
  }
}

// The saved stops are cleared as well, or RestoreTabs would bring the old ones back.
void ClearTabDef() {
  oil.CompPropPend.tabCount = 0;
  oil.TabPropComp.tabCount = 0;
  if (!oil.Early) oil.CompPropPend.tabsRelative = oil.TabPropComp.tabsRelative = 0;
}

void StartTabDef() { oil.InTabDef = 1; }

void EndTabDef() {
  oil.InTabDef = 0;
  SaveTabs();
}

// Copies the whole component, but RestoreTabs takes back its tab fields alone, so indents and
// alignment set since then survive.
void SaveTabs() {
  oil.TabPropComp = oil.CompPropPend;
  oil.TabsModified = 0;
}

void RestoreTabs() {
  OilComp& p = oil.CompPropPend;
  const OilComp& s = oil.TabPropComp;
  p.tabCount = s.tabCount;
  memcpy(p.tabKind, s.tabKind, sizeof p.tabKind);
  memcpy(p.tabFill, s.tabFill, sizeof p.tabFill);
  memcpy(p.tabPos, s.tabPos, sizeof p.tabPos);
  p.tabsRelative = s.tabsRelative;
}

// Returns 1 when both components have the same stops on the page. Positions count from the indent,
// so the indent is added: 500 at indent 1000 equals 1000 at indent 500.
int CompTabDefs(const OilComp& c) {
  const OilComp& p = oil.CompPropPend;
  if (p.tabCount != c.tabCount) return 0;
  for (int i = 0; i < p.tabCount; ++i)
    if (p.tabKind[i] != c.tabKind[i] || p.tabFill[i] != c.tabFill[i] ||
        p.tabPos[i] + p.leftIndent != c.tabPos[i] + c.leftIndent)
      return 0;
  return 1;
}

// Reads ahead to the paragraph's end and sets up the pending component's stops, indents and
// alignment from the tabs and indents found there. The reading position, Done, the Unicode run and
// the leader end up as they were, so the text can then be read from the same place.
void CheckTabUsage() {
  long keep = Itell();
  int keepDone = Done;
  OilComp& c = oil.CompPropPend;
  oil.xRefStr[0] = 0;
  std::string look;
  uint8_t decimal = '.';
  bool decimalSet = false;
  uint8_t savedLeader = oil.Prop.leader, alignLeader = ' ';
  int32_t lastStop = 0, leftmost = -1;
  bool sawTab = false, sawRightStop = false;
  int firstTab = 1;
  // A paragraph that starts inside a Unicode run: the rest of the run is its
  // text, never records, and the run stays open for the text to read it.
  const int inRun = VdUnicodeIn;
  if (inRun) SkipUnicode();
  while (!Done && !ErrType) {
    // Text is passed over in one step up to the next record or paragraph end.
    if (IRead >= 0 && IRead < ILimit) {
      const void* from = InBuf + IRead;
      size_t n = size_t(ILimit - IRead);
      if (const void* zero = memchr(from, 0, n)) n = size_t(static_cast<const uint8_t*>(zero) - InBuf - IRead);
      const void* cr = memchr(from, 13, n);
      IRead += long(cr ? size_t(static_cast<const uint8_t*>(cr) - InBuf - IRead) : n);
    }
    int ch = GetIn();
    if (ch == 13) break;
    if (ch != 0 || Done) continue;
    GetControl();
    int code = Control[0];
    if (code == 0xD5 || code == 0xD6 || code == 0xE1) break;
    switch (code) {
      case 0x16: SkipUnicode(); continue;
      case 0x2D:
        if (oil.Early) continue;
        [[fallthrough]];
      case 0x50: case 0x78: case 0x91: case 0xA1: case 0xE0: case 0xE2: case 0xF2:
        if (!VifIsZeroRecord()) SkipControl();
        continue;
      case 0x44: {
        int32_t p = FixTabVal(SetThousValue(oil.Prop.indUnit));
        if (p && p < oil.Prop.rightLimit - 500) {
          if (!oil.TextIndentSet) {
            oil.LeftMargPos = c.leftIndent;
            oil.FirstLinePos = c.leftIndent + c.firstIndent;
            oil.TextIndentSet = 1;
          }
          // The first line stays where it was while the later lines move: left 500, first 0 and an
          // indent to 1000 give first -500 and left 1000. The old left indent is needed here, so
          // it is replaced afterwards.
          c.firstIndent = c.leftIndent + c.firstIndent - p;
          c.leftIndent = p;
        }
        if (p) {
          // The first line gets to the indent by a tab, which needs a stop there.
          insertStop(c, p, 0, oil.Prop.leader);
          lastStop = p;
          sawTab = true;
        }
        continue;
      }
      case 0x49: case 0x4B:
        if (oil.Early) continue;
        if ((Control[1] > 2) || BControl > (code == 0x49 ? 35 : 30)) {
          // The latest string waits here until a record with value 1 takes it over; the first one
          // taken in the paragraph is kept in xRefStr.
          look = SControl;
          if (look.size() > 1023) look.resize(1023);
        } else if (BControl == 1) {
          if (!oil.xRefStr[0]) snprintf(oil.xRefStr, sizeof oil.xRefStr, "%s", look.c_str());
        } else if (BControl == 0) {
          look.clear();
        }
        continue;
      case 0x4E: alignLeader = BControl; continue;
      case 0x4F:
        if (BControl == 7 || (BControl == 1 && c.align != 1)) {
          oil.LeaderPos = oil.Prop.rightLimit;
          // Flush right text is made with a right stop at the right limit. The stops between it
          // and the last one used go, so a single tab reaches it.
          insertStop(c, oil.LeaderPos, 1, BControl == 7 ? alignLeader : ' ');
          removeBetween(c, lastStop, oil.LeaderPos);
          lastStop = oil.LeaderPos;
          sawRightStop = true;
        }
        continue;
      case 0x7A:
        if (!oil.Early && !decimalSet) {
          decimal = BControl;
          decimalSet = true;
        }
        continue;
      case 0x77: oil.Prop.leader = BControl; continue;
      case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C: {
        int kind = kindOf(code);
        if (code == 0x74 || code == 0x75 || code == 0x7C) {
          uint8_t d = code == 0x74 ? '.' : code == 0x7C ? ',' : Control[(oil.Prop.tabUnit == 0 || oil.Prop.tabUnit == 9) ? 3 : 6];
          // Early takes the character of the last decimal tab, the others that of the first one
          // found.
          if (oil.Early || !decimalSet) {
            decimal = d;
            decimalSet = true;
          }
        }
        int32_t p = SetThousValue(oil.Prop.tabUnit);
        if (p <= 0) continue;
        p = FixTabVal(p);
        if (!p) continue;
        // The first tab used, or one further left than those before, drops the older stops so that
        // unused ones do not catch a Tab. If the list already starts with this position it is
        // kept.
        if (!oil.Early && (firstTab || p < leftmost) && (c.tabCount == 0 || c.tabPos[0] != p)) ClearTabDef();
        firstTab = 0;
        if (leftmost < 0 || p < leftmost) leftmost = p;
        insertStop(c, p, kind, oil.Prop.leader);
        // An aligned tab should be reached in one step from the last stop used.
        if (kind > 0) removeBetween(c, lastStop, p);
        lastStop = p;
        sawTab = true;
        continue;
      }
      default: continue;
    }
  }
  Done = keepDone;
  Iseek(keep);
  VdUnicodeIn = inRun;
  oil.Prop.tabChar = decimal;
  // A centred paragraph with tabs cannot stay centred as a whole, so it becomes left aligned with
  // a centre stop halfway: left 0, first 0 and limit 6500 give 3250.
  if ((sawTab || sawRightStop) && c.align == 2) {
    oil.CenterWithTab = 1;
    oil.CenterPos = (c.leftIndent + oil.Prop.rightLimit + c.firstIndent) / 2;
    insertStop(c, oil.CenterPos, 2, ' ');
    c.align = 0;
    if (leftmost < 0 || oil.CenterPos < leftmost) {
      int i = findStop(c, oil.CenterPos);
      if (i > 0) removeBetween(c, 0, oil.CenterPos);
    }
  } else {
    oil.CenterWithTab = 0;
  }
  oil.Prop.leader = savedLeader;
}

// Writes one property line per kind that has stops, and an empty one for kind 0 when there are
// none. Picking by kind keeps the rising order PutTabLine needs.
void PutTabPropLines() {
  const OilComp& c = oil.CompPropPend;
  if (c.tabCount == 0) {
    PutCompProp(11);
    return;
  }
  static const int kProp[4] = {11, 12, 13, 14};
  for (int kind = 0; kind < 4; ++kind) {
    int32_t pos[kOilTabSlots];
    int n = 0;
    for (int i = 0; i < c.tabCount; ++i)
      if (c.tabKind[i] == kind) pos[n++] = c.tabPos[i];
    if (!n) continue;
    // One character serves all decimal stops of the component, so it is written once, ahead of
    // their positions.
    if (kind == 3 && !oil.Early) {
      PutCompProp(37);
      char d[2] = {char(oil.Prop.tabChar ? oil.Prop.tabChar : '.'), 0};
      PutStrOperand(d);
    }
    PutCompProp(kProp[kind]);
    PutTabLine(pos, n);
  }
}

}  // namespace oilw
