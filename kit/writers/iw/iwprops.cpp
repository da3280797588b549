// Paragraph and character properties inside the text stream: each is written
// either as an explicit stream command or, when it equals the value of the
// resource in use, as the revert command that names the property. Record 0 of
// each resource table always holds what the stream has in effect.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "iw.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

namespace iw {

namespace {

ParaRes& cur() { return S.ParaResList[0]; }
TypeRes& curT() { return S.TypeResList[0]; }
// The record whose values the revert commands bring back. The put functions below compare with it
// to choose the form of a command, while their callers mostly compare with cur() to decide whether
// a command is needed at all.
const ParaRes& inUse() { return S.ParaResList[S.ParaResPtr]; }
const TypeRes& inUseT() { return S.TypeResList[S.TypeResPtr]; }

// Operands go before the operator: 12 with mode ABSLEAD and op cl gives the number, then the mode,
// then cl. A null mode leaves that operand out.
[[gnu::always_inline]] inline void numCommand(long v, const char* mode, std::string_view op) {
  StartStreamCommand();
  PutNumOperand(v);
  if (mode) PutOperator(mode);
  EndStreamCommand(op);
}

void blankLine() {
  if (S.IWrite) {
    PutCommand("eop");
    PutLineEnd(1);
  } else {
    PutLineEnd(2);
  }
}

// A space above 72 points is written as blank lines of the current line
// spacing and the remainder; a line spacing of 0 ends the blank lines at once.
int32_t largeSpace(int32_t v) {
  // Up to 72 nothing is written, which also ends the recursion: the two calls below come back here
  // with 0.
  if (v <= 72) return v;
  // Both spacings are set to 0 first, so that they do not add to the height of the blank lines,
  // which are counted at cur().lead alone.
  if (cur().before > 0) PutBegSpacingCode(0);
  if (cur().after > 0) PutEndSpacingCode(0);
  // With v = 200 and a lead of 12, eleven blank lines take 132 and 68 is returned. With a lead of
  // 0 no line is written and the result is cut to 72.
  while (v > 72 && cur().lead > 0) {
    blankLine();
    v -= cur().lead;
  }
  return v > 72 ? 72 : v;
}

// The entries of a tab array that may differ from a default one.
void copyTabs(IwTab* to, const IwTab* from) { memcpy(to, from, sizeof(IwTab) * size_t(S.TabsUsed)); }

// A tab's decimal character counts only where the dialect writes it.
bool sameTabs(const ParaRes& a, const ParaRes& b) {
  // The stops can be compared index by index because PutTabDef keeps them sorted by position,
  // without duplicates.
  if (a.tabCount != b.tabCount) return false;
  for (int i = 0; i < a.tabCount; ++i) {
    const IwTab &x = a.tabs[i], &y = b.tabs[i];
    if (x.pos != y.pos || x.kind != y.kind || x.leader != y.leader || (S.TabDec && x.decimal != y.decimal))
      return false;
  }
  return true;
}

// Like its siblings below, this writes the command unconditionally and then records v in cur().
// Leaving out that last step would make the next comparison with cur() work from a stale value.
void putAlignCode(int v) {
  if (v == inUse().align)
    PutCommand("ALIGN para_rev");
  else {
    StartStreamCommand();
    PutOperator(v == 3 ? "JUSTIFYLEFT" : LiteralName(AlignLiterals, v));
    EndStreamCommand("align");
  }
  cur().align = v;
}

void putLeaderCh(int v) {
  if (v == inUse().leaderCh)
    PutCommand("LEADERCH para_rev");
  else
    numCommand(v, nullptr, "LeaderChar");
  cur().leaderCh = v;
}

// The column width is derived from the size in effect, so SetColTwips has to follow once cur type
// holds the new size.
void putSizeCode(int v) {
  if (v == inUseT().size)
    PutCommand("SIZE type_rev");
  else
    numCommand(v, nullptr, "cs");
  curT().size = v;
  SetColTwips();
}

void putFaceCode(const char* f) {
  if (strcmp(f, inUseT().face) == 0)
    PutCommand("FAMILY type_rev");
  else {
    StartStreamCommand();
    PutStrOperand(f);
    EndStreamCommand("cf");
  }
  // The whole array is copied, not just the string, so f must point to a buffer at least as large
  // as face. The pending record's face, which putTypeDiff passes, is one.
  memcpy(curT().face, f, sizeof curT().face);
  // Comparing from the second letter on accepts both Courier and courier. The test of f[0] keeps f
  // + 1 inside the string when the name is empty.
  S.Monospaced = f[0] && strcmp(f + 1, "ourier") == 0;
  SetColTwips();
}

void putAttrCode(int v) {
  const int was = inUseT().attr;
  if (S.IWrite) {
    // In this dialect bold and italic are two commands: bit 1 of v is bold and bit 0 italic, so 3
    // gives 1 bo and 1 it, while 2 gives 1 bo and 0 it. A value above 3 writes nothing but is
    // still recorded below.
    if (v <= 3) {
      if (v == was)
        PutCommand("BO type_rev"), PutCommand("IT type_rev");
      else
        numCommand(v >= 2, nullptr, "bo"), numCommand(v & 1, nullptr, "it");
    }
  } else if (v == was) {
    PutCommand("FAMATTR type_rev");
  } else if (v >= 0 && v <= 3) {
    // The command whole, as its literal and name would make it.
    static constexpr Literal kAttr[] = {{"medium cfa", 0}, {"italic cfa", 1}, {"bold cfa", 2}, {"bolditalic cfa", 3}};
    // The index is within the table only because of the range test above. Other values go through
    // PutLiteral, which writes a plain number when it finds no name.
    PutCommandLiteral(kAttr[v]);
  } else {
    StartStreamCommand();
    PutLiteral(StreamAttrLits, v);
    EndStreamCommand("cfa");
  }
  curT().attr = v;
}

// The results are the values of ScriptLiterals. When both flags are set, super wins.
int scriptOf(const TypeRes& t) { return t.super ? 2 : t.sub ? 3 : 0; }
int underOf(const TypeRes& t) { return t.dunder ? 2 : t.under ? 1 : 0; }

void putScriptCode(int v) {
  if (v == scriptOf(inUseT()))
    PutCommand("SCRIPT type_rev");
  else {
    StartStreamCommand();
    PutLiteral(ScriptLiterals, v);
    EndStreamCommand("script");
  }
  // The flags are rebuilt from the mode, so at most one of them is set afterwards, even if the
  // pending record had both.
  curT().super = v == 2, curT().sub = v == 3;
}

void putUSCode(int v) {
  if (v == underOf(inUseT()))
    PutCommand("UNDERLINE type_rev");
  else {
    StartStreamCommand();
    PutLiteral(UnderScoreLits, v);
    EndStreamCommand("underline");
  }
  // Double underline sets both flags; underOf tests dunder first and so reads them back as 2.
  curT().under = v >= 1, curT().dunder = v == 2;
}

void putSOCode(int v) {
  if (v == inUseT().strike)
    PutCommand("STRIKE type_rev");
  else {
    StartStreamCommand();
    PutLiteral(MiscLiterals, v);
    EndStreamCommand("st");
  }
  curT().strike = v;
}

void putTabs(int32_t target);

// Tab look-ahead over the first line of a paragraph: tab records that come
// before any text decide the paragraph's stops.
void CheckTabUsage() {
  // The look-ahead consumes records that must be processed again later, so the position and the
  // fill character are kept here and put back at the end.
  long start = Itell();
  int savedFill = S.TabFillCh;
  int firstLine = 1;
  // Where the count saw this look-ahead go: up to its end with nothing to
  // find, or over text and special characters alone to the first record that
  // matters, where it starts, and on to the end of its last tab record, where
  // nothing is left to find.
  long last = -1;
  const std::vector<IwState::ParaAhead>& ahead = S.ParaAheads;
  while (S.ParaAheadNext < ahead.size() && ahead[S.ParaAheadNext].start < start) ++S.ParaAheadNext;
  if (S.ParaAheadNext < ahead.size() && ahead[S.ParaAheadNext].start == start) {
    const IwState::ParaAhead& a = ahead[S.ParaAheadNext];
    // Nothing has been moved or changed yet, so this exit needs no restoring.
    if (a.matter < 0) return;
    if (a.textBefore) firstLine = 0;
    last = a.last;
    Iseek(a.matter);
  }
  static constexpr RecordCodes kLooked = RecordCodes{SPECIALC} | kTabLookEnds | kTabLookMatters;
  while (!ErrType && (last < 0 || Itell() < last)) {
    bool text = false;
    bool more = SkipToRecordOf(kLooked, &text);
    if (text) firstLine = 0;
    if (!more) break;
    GetIn();
    GetControl();
    int code = CCode1;
    if (code == PAGBREAK || code == PARSTART || code == FORMCALL) break;
    switch (code) {
      case SPECIALC: firstLine = 0; break;
      case FRAMETYP:
      case FTNCONT:
        firstLine = 0;
        SkipControl();
        break;
      case TABDEF:
      case HOFCONT:
      case FORMDEF:
      case MACRODEF:
      case PROGBLK: SkipControl(); break;
      // The fill character applies to the stops found after it, since PutTabDef stores S.TabFillCh
      // with each one.
      case TABFILL: S.TabFillCh = BControl; break;
      default: {
        // A left text indent counts as a tab here; PutTabDef gives its code the default kind 0.
        if (!IsTabRecord(code) && code != LTXTIND) break;
        int32_t v = SetTwipsValue(S.TabUnits);
        if (v == 0) break;
        v = FixTabVal(v);
        ParaRes& p = S.ParaResPend;
        // A position left of the margin makes no stop, but on the first line it can push the first
        // indent to the right. With left 1440 and first 720, a tab at 1000 makes first 1000.
        if (v < p.left) {
          if (firstLine && v > p.first) p.first = v;
          break;
        }
        PutTabDef(code, v);
        // Tells the next StartPara to go back to the saved stops, so that those found here serve
        // this paragraph only.
        S.misc.savedTabsChanged = 1;
        break;
      }
    }
  }
  // The stream is read again from start, so an end met while looking ahead must not remain noted.
  Done = 0;
  S.TabFillCh = savedFill;
  Iseek(start);
}

// Stops are stored relative to lOff while hpos includes it, hence the addition. Without a stop to
// the right the position stays as it is.
int FindNextTab() {
  for (int i = 0; i < cur().tabCount; ++i)
    if (cur().tabs[i].pos + S.misc.lOff > S.misc.hpos) return cur().tabs[i].pos + S.misc.lOff;
  return S.misc.hpos;
}

void putTabs(int32_t target) {
  // An open right, centred or decimal tab has to be settled first, because the loop compares the
  // stops with the true hpos.
  EndPendingTab();
  const IwTab* last = nullptr;
  for (int i = 0; i < cur().tabCount; ++i) {
    const IwTab& t = cur().tabs[i];
    int32_t pos = t.pos + S.misc.lOff;
    if (pos > target) break;
    // Each stop passed on the way gets its own tab, as the reader of the stream advances one stop
    // at a time. Stops beyond the target are not used, even if none lies before it.
    if (pos > S.misc.hpos) {
      PutStreamString("tab");
      last = &t;
      S.misc.hpos = pos;
    }
  }
  if (last) {
    int32_t pos = last->pos + S.misc.lOff;
    // For these kinds the text that follows does not simply begin at the stop. Its extent is
    // measured from StartTabPos, and EndPendingTab works out the final position.
    if (last->kind == 1 || last->kind == 2 || last->kind == 4) {
      S.TabPending = last->kind;
      S.StartTabPos = S.misc.hpos;
      S.EndTabPos = pos;
    }
    S.misc.hpos = pos;
  } else if (!S.IndentHere) {
    PutSpace();
    if (Display >= 2) {
      printf("Tab at %d replaced with space at %d.\n", int(target), int(S.misc.hpos));
      PutStreamString("questiondown");
    }
  }
}

}  // namespace

int32_t SetTwipsValue(int unit) {
  // The product is formed in 64 bits, so a large measure does not overflow before BoundedMeasure
  // sees it. For example, 500 in unit 2 becomes 720 twips and 1200 in unit 12 becomes 1440. An
  // unknown unit gives 0, which CheckTabUsage skips.
  const int64_t v = LControl;
  switch (unit) {
    case 0:
    case 9: return BoundedMeasure(int64_t(BControl) * S.ColSize);
    case 1: return BoundedMeasure(v * 12 / 5);
    case 2: return BoundedMeasure(v * 1440 / 1000);
    case 7: return BoundedMeasure(v);
    case 12: return BoundedMeasure(v * 6 / 5);
    default: return 0;
  }
}

int32_t FixTabVal(int32_t v) {
  switch (S.TabUnits) {
    // Columns are counted from 1: with a ColSize of 120, column 11 arrives as 1320 and becomes
    // 1200, and column 1 becomes 0.
    case 0: v -= S.ColSize; break;
    case 12:
      // Inside a column the position is relative to the column's start and is returned without the
      // lower limit of 0 applied below.
      if (S.ColumnNumber > 0) return v - S.ColumnStart;
      v -= 1440;
      break;
    case 9: v -= 1440; break;
    default: return v;
  }
  return v < 0 ? 0 : v;
}

void SetColTwips() {
  int32_t size = curT().size;
  // There are 20 twips to a point, so a monospaced character is taken as 0.6 of the size and
  // others as half of it: 120 or 100 twips at 10 points.
  S.misc.charWidth = (S.TabUnits == 9 || S.Monospaced) ? size * 12 : size * 10;
  if (S.InProg != 3) S.ColSize = S.misc.charWidth;
}

// Twips become points, rounded to the nearest: 229 gives 11 and 230 gives 12. Only the pending
// record changes; the command is written when a paragraph or type change compares it with cur().
// Mode 1 is absolute leading.
void PutOutSpacing(int32_t t) { S.ParaResPend.lead = (t + 10) / 20, S.ParaResPend.leadMode = 1; }
void PutOutBegSpacing(int32_t t) { S.ParaResPend.before = (t + 10) / 20, S.ParaResPend.beforeMode = 1; }
void PutOutEndSpacing(int32_t t) { S.ParaResPend.after = (t + 10) / 20, S.ParaResPend.afterMode = 1; }

void PutSpacingCode(int32_t v) {
  if (v == inUse().lead && inUse().leadMode == 1)
    PutCommand("LEAD para_rev");
  else
    numCommand(v, "ABSLEAD", "cl");
  cur().lead = v, cur().leadMode = 1;
}

void PutBegSpacingCode(int32_t v) {
  // Blank lines may be written here, before the command itself. From here on v is the remainder,
  // at most 72, and that is what cur() records.
  v = largeSpace(v);
  // A space of 0 is written out explicitly even when the resource has 0 as well, unlike in
  // PutEndSpacingCode.
  if (v > 0 && v == inUse().before)
    PutCommand("BEGINPARALEAD para_rev");
  else
    numCommand(v, "ABSLEAD", "bpl");
  cur().before = v, cur().beforeMode = 1;
}

void PutEndSpacingCode(int32_t v) {
  v = largeSpace(v);
  if (v == inUse().after)
    PutCommand("PARALEAD para_rev");
  else
    numCommand(v, "ABSLEAD", "epl");
  cur().after = v, cur().afterMode = 1;
}

void PutOutFirstIndCode(int32_t v) {
  // The page offset is added only in the output. cur() keeps the bare value so that it can be
  // compared with the pending one.
  numCommand(S.misc.lOff + v, nullptr, "FirstIndent");
  cur().first = v;
}
void PutOutLeftIndCode(int32_t v) {
  numCommand(S.misc.lOff + v, nullptr, "LeftIndent");
  cur().left = v;
}
void PutOutRightIndCode(int32_t v) {
  numCommand(S.misc.rOff + v, nullptr, "RightIndent");
  cur().right = v;
}

void PutOutAlign(int type) {
  int fill = S.AlignFillCh;
  // Type 7 is right alignment with dots as fill; the other types above 3 fall back to left.
  if (type == 7) type = 1, fill = '.';
  else if (type > 3) type = 0;
  // Outside a paragraph the alignment waits for StartPara. Right alignment inside one is written
  // into the text at once, and the pending alignment stays untouched.
  if (!S.InParagraph || type != 1) {
    S.ParaResPend.align = type;
    return;
  }
  if (fill == ' ') {
    PutStreamString("is");
    return;
  }
  // The leader character must be in effect before li is written.
  if (fill != cur().leaderCh) putLeaderCh(fill);
  PutStreamString("li");
}

void PutOutFace(const char* name) {
  struct FaceLit {
    const char* name;
    int index;
  };
  static const FaceLit sw[] = {
      {"Times", 0},  {"timsps", 0},  {"Classic", 0}, {"Thames", 0}, {"Dutch", 0}, {"Helvetica", 1},
      {"helvps", 1}, {"HelveticaNarrow", 1}, {"Helvetica Narrow", 1}, {"Modern", 1}, {"Swiss", 1},
      {"Courier", 2}, {"Typewriter", 2}, {"New Century Schoolbook", 3}, {"Baskerville", 7},
      {"Avant Garde Gothic", 8}, {"Avant Garde", 8}, {"Bookman", 9}, {"Zapf Chancery", 10},
      {"Zapf Dingbats", 12}, {"ZapfDingbats", 12}, {"Symbol", 11}, {"Symbol_A", 11}, {"Greek", 11},
      {"Symbol_B", 11}, {nullptr, 4}};
  static const FaceLit iwl[] = {
      {"Times", 0}, {"timsps", 0}, {"Classic", 0}, {"Thames", 0}, {"Dutch", 0}, {"Helvetica", 1},
      {"helvps", 1}, {"Modern", 1}, {"Swiss", 1}, {"Courier", 2}, {"Typewriter", 2},
      {"New Century Schoolbook", 3}, {"Avant Garde Gothic", 5}, {"Avant Garde", 5}, {"HelveticaNarrow", 7},
      {"Helvetica Narrow", 7}, {"Zapf Chancery", 8}, {"Zapf Dingbats", 10}, {"Symbol", 9}, {"Symbol_A", 9},
      {"Greek", 9}, {"Symbol_B", 10}, {nullptr, 4}};
  char* face = S.TypeResPend.face;
  NoteTypeChange();
  auto set = [&](const char* f) { snprintf(face, kNameMax + 1, "%.40s", f); };
  // A name of one character is a number into FaceList: code 12 selects entry 4 of 8, or entry 2 of
  // 10. The unsigned cast keeps codes above 127 from giving a negative index.
  if (name[0] && !name[1]) return set(S.FaceList[(unsigned char)name[0] % (S.IWrite ? 8 : 10)]);
  for (int i = 0; i < 11; ++i)
    if (strcmp(name, S.FaceList[i]) == 0) return set(name);
  // The prefix is dropped only after the exact comparison, so a listed name that contains it is
  // still found. The table lookup and the comparison of first letters use the shortened name.
  if (strncmp(name, "ITC ", 4) == 0) name += 4;
  const FaceLit* l = S.IWrite ? iwl : sw;
  for (; l->name; ++l)
    if (strcmp(l->name, name) == 0) break;
  if (l->name) return set(S.FaceList[l->index]);
  char first = name[0];
  // The first letter is put into the case that is looked for in this dialect's list; the next two
  // must match as they are. A name shorter than three letters, or without a match, ends at entry
  // 4.
  if (S.IWrite && first >= 'a' && first <= 'z') first = char(first - 32);
  if (!S.IWrite && first >= 'A' && first <= 'Z') first = char(first + 32);
  for (int i = 0; i < 11 && first; ++i) {
    const char* f = S.FaceList[i];
    if (f[0] == first && strlen(name) >= 3 && strncmp(f + 1, name + 1, 2) == 0) return set(f);
  }
  set(S.FaceList[4]);
}

void PutOutScript(int v) {
  // Values 1 and 2 both mean superscript, and anything but 1, 2 and 3 clears both flags.
  S.TypeResPend.super = v == 1 || v == 2, S.TypeResPend.sub = v == 3;
  NoteTypeChange(false);
}
void PutUnderscore(int v) {
  if (v > 2) v = 2;
  S.TypeResPend.under = v > 0, S.TypeResPend.dunder = v > 1;
  NoteTypeChange(false);
}
void PutStrikeout(int v) { S.TypeResPend.strike = v > 0, NoteTypeChange(false); }

void SetLeftIndents() {
  ParaRes& p = S.ParaResPend;
  p.left = S.HangInd > S.LeftInd ? S.HangInd : S.LeftInd;
  // A negative indent starts the first line left of the margin offset, but not left of 0: with
  // lOff 1440 and NegInd 720 the line starts at 720, while with lOff 500 first becomes 0.
  if (S.NegInd)
    p.first = S.misc.lOff < S.NegInd ? 0 : -S.NegInd;
  else
    p.first = S.ParaInd > S.LeftInd ? S.ParaInd : S.LeftInd;
}

void PutMoveRightCode(int32_t t) {
  numCommand(t, nullptr, "fs");
  MoveHpos(t);
}

void PutTabDef(int code, int32_t pos) {
  int kind = 0, dec = '.';
  switch (code) {
    case TABLEFT: kind = 0; break;
    case TABRIGHT: kind = 1; break;
    case TABCENTR: kind = 2; break;
    case TABDECIM: kind = 4; break;
    // The decimal character is taken from the record itself, at a place that depends on the unit
    // of the position.
    case TABSPECL: kind = 4, dec = Control[(S.TabUnits == 0 || S.TabUnits == 9) ? 5 : 6]; break;
    case TABALIGN: kind = 4, dec = S.TabAlignCh; break;
    default: break;
  }
  ParaRes& p = S.ParaResPend;
  int at = 0;
  while (at < p.tabCount && p.tabs[at].pos < pos) ++at;
  // The first definition at a position stays; a later one does not change its kind or leader.
  if (at < p.tabCount && p.tabs[at].pos == pos) return;
  if (at >= S.MaxTabs) return;
  // When the array is full the last stop gives way: with MaxTabs 10 and a new stop at index 3,
  // entries 3 to 8 move up one and the old entry 9 is lost.
  int n = p.tabCount < S.MaxTabs ? p.tabCount : S.MaxTabs - 1;
  memmove(&p.tabs[at + 1], &p.tabs[at], sizeof(IwTab) * size_t(n - at));
  p.tabs[at] = IwTab{pos, kind, S.TabFillCh, S.TabDec ? dec : '.'};
  p.tabCount = n + 1;
  // copyTabs and StartPara copy only this many entries, so the count must be raised with any
  // longer array and is never lowered here.
  S.TabsUsed = std::max(S.TabsUsed, p.tabCount);
}

void EndPendingTab() {
  if (!S.TabPending) return;
  // For a centred stop at 3000 whose text has taken hpos to 3600, the text ends at 3300. Right and
  // decimal tabs leave hpos at the stop, however wide the text was.
  if (S.TabPending == 2)
    S.misc.hpos = S.EndTabPos + (S.misc.hpos - S.StartTabPos) / 2;
  else
    S.misc.hpos = S.EndTabPos;
  S.TabPending = 0;
}

void PutTabStream(int32_t t) {
  if (t < 1) return EndPendingTab();
  // The first indent has already brought the line this far.
  if (S.StartingPara && t <= cur().first) return;
  putTabs(t);
}

void PutOutLTextInd(int32_t t) {
  if (t == 0) return;
  // Once the line has reached the last stop of the ruler, no indent is written.
  if (S.misc.hpos >= S.LastTabSet.pos + S.misc.lOff && S.LastTabSet.pos) return;
  int32_t v = FixTabVal(t);
  if (v < 1) return PutSpace();
  S.IndentHere = 1;
  // The target is one column short, so that the stop meant for the indent is left to inp. With
  // lOff 1440, ColSize 120 and v 1440, tabs go up to 2760 and a stop at 2880 is then found by
  // FindNextTab.
  putTabs(v - S.ColSize + S.misc.lOff);
  S.IndentHere = 0;
  PutStreamString("inp");
  S.misc.hpos = FindNextTab();
}

void SetCurrentTabs() {
  cur().tabCount = S.ParaResPend.tabCount;
  copyTabs(cur().tabs, S.ParaResPend.tabs);
}

void PutRulerCode() {
  const ParaRes& p = S.ParaResPend;
  const ParaRes& r = inUse();
  int32_t L = S.misc.lOff, R = S.misc.rOff;
  // The indents count only where the ruler command carries them; with IWrite they have commands of
  // their own.
  bool same = sameTabs(p, r) && (S.IWrite || (p.right == r.right && p.left == r.left && p.first == r.first));
  if (same) {
    PutCommand("RULER para_rev");
    if (Display >= 2) {
      printf("  Currently %d tabs starting at %d.\n", int(cur().tabCount), int(cur().tabs[0].pos));
      printf("  Requested %d tabs starting at %d.\n", int(p.tabCount), int(p.tabs[0].pos));
    }
    if (p.tabCount) S.LastTabSet = p.tabs[p.tabCount - 1];
  } else {
    StartStreamCommand();
    if (!S.IWrite) PutNumOperand(R + p.right), PutNumOperand(L + p.left), PutNumOperand(L + p.first);
    int n = 0;
    bool onlyAtZero = false;
    auto entry = [&](int leader, int dec, int kind, long pos, int active) {
      PutNumOperand(leader);
      if (S.TabDec) PutNumOperand(dec);
      PutLiteral(TabLiterals, kind);
      PutNumOperand(pos);
      PutNumOperand(active);
      ++n;
    };
    for (int i = 0; i < p.tabCount && n < S.MaxTabs; ++i) {
      const IwTab& t = p.tabs[i];
      if (t.pos < L + p.left) continue;
      // A blank leader is written as 0, and kinds other than decimal get 46, the code of a full
      // stop. Positions go out relative to L + p.left, and stops short of it are left out above.
      entry(t.leader == ' ' ? 0 : t.leader, t.kind == 4 && t.decimal ? t.decimal : 46, t.kind, t.pos - L - p.left, 1);
      onlyAtZero = n == 1 && t.pos - L - p.left == 0;
      S.LastTabSet = t;
    }
    // A ruler with no stop, or only one at 0, gets an active stop half an inch past L. The rest is
    // filled up with inactive entries to MaxTabs.
    if (n == 0 || (n == 1 && onlyAtZero)) entry(0, 46, 0, L + 720, 1);
    while (n < S.MaxTabs) entry(0, 46, 0, S.InactiveTabPos, 0);
    PutNumOperand(n);
    PutNumOperand(n + 3);
    EndStreamCommand("ruler");
  }
  if (!S.IWrite) cur().right = p.right, cur().left = p.left, cur().first = p.first;
  SetCurrentTabs();
}

namespace {

// The commands for a pending type that differs from the one in effect in more
// than its attributes, or whose spacing is to be written with it.
[[gnu::noinline]] void putTypeDiff(bool face, bool sizeOrAttrOnly) {
  TypeRes& p = S.TypeResPend;
  TypeRes& c = curT();
  // The put functions bring c up to p one property at a time, so after the short exit below the
  // two already agree in size and attributes, the only properties that were set.
  if (p.size != c.size) putSizeCode(p.size);
  if (S.ParaResPend.lead != cur().lead || S.ParaResPend.leadMode != cur().leadMode)
    PutSpacingCode(S.ParaResPend.lead);
  if (sizeOrAttrOnly) {
    if (p.attr != c.attr) putAttrCode(p.attr);
    return;
  }
  if (face && strcmp(p.face, c.face) != 0) putFaceCode(p.face);
  if (p.attr != c.attr) putAttrCode(p.attr);
  // Equal flags give equal modes: those are only told apart when a flag differs.
  if ((p.super != c.super || p.sub != c.sub) && scriptOf(p) != scriptOf(c)) putScriptCode(scriptOf(p));
  if ((p.under != c.under || p.dunder != c.dunder) && underOf(p) != underOf(c)) putUSCode(underOf(p));
  if (p.strike != c.strike) putSOCode(p.strike);
  // Flags can differ while the modes agree, as when super and sub are both pending over super
  // alone. Nothing is written then, and this copy makes the records equal for the memcmp in
  // PutTypeChange.
  p = c;
}

}  // namespace

void PutTypeChange() {
  // Read before the next line clears it.
  const bool face = S.FaceMayDiffer, sizeOrAttrOnly = S.SizeOrAttrOnly;
  S.TypeMayDiffer = S.FaceMayDiffer = false;  // equal on the way out
  const TypeRes& p = S.TypeResPend;
  const TypeRes& c = curT();
  // The size and the attributes are what changes most often: a change in
  // them answers without comparing all the bytes, and when nothing else was
  // set, the commands for them make the two equal. The attributes alone,
  // the most frequent change of all, are written here, the rest apart.
  if (p.size == c.size && p.attr == c.attr && (sizeOrAttrOnly || memcmp(&p, &c, sizeof p) == 0)) return;
  // A pending change of spacing sends even an attribute change to putTypeDiff, where the spacing
  // is written.
  if (sizeOrAttrOnly && p.size == c.size && S.ParaResPend.lead == cur().lead &&
      S.ParaResPend.leadMode == cur().leadMode)
    return putAttrCode(p.attr);
  putTypeDiff(face, sizeOrAttrOnly);
}

void StartPara() {
  if (!S.TextStarted && !S.FormatCalled) {
    PutStreamString(inUse().name);
    PutStreamString(inUseT().name);
  }
  S.StartingCol = 0;
  ParaRes& p = S.ParaResPend;
  // The saved stops are those from before any look-ahead. They are restored if the last one added
  // to them and otherwise saved afresh, and this must precede CheckTabUsage, which adds stops
  // again.
  if (S.misc.savedTabsChanged) {
    p.tabCount = S.misc.savedTabCount;
    copyTabs(p.tabs, S.misc.savedTabs);
    S.misc.savedTabsChanged = 0;
  } else {
    S.misc.savedTabCount = p.tabCount;
    copyTabs(S.misc.savedTabs, p.tabs);
  }
  CheckTabUsage();
  if (p.align != cur().align) putAlignCode(p.align);
  if (S.IWrite) {
    if (sameTabs(p, cur())) {
      if (p.right != cur().right) PutOutRightIndCode(p.right);
      if (p.left != cur().left) PutOutLeftIndCode(p.left);
      if (p.first != cur().first) PutOutFirstIndCode(p.first);
    } else {
      // With IWrite the ruler neither writes the indents nor records them, so all three follow it
      // whether they changed or not.
      PutRulerCode();
      PutOutLeftIndCode(p.left);
      PutOutFirstIndCode(p.first);
      PutOutRightIndCode(p.right);
    }
  } else if (p.left != cur().left || p.right != cur().right || p.first != cur().first || !sameTabs(p, cur())) {
    PutRulerCode();
  }
  StartText();
  if (p.lead != cur().lead || p.leadMode != cur().leadMode) PutSpacingCode(p.lead);
  // A space of 0 is repeated when there is one after the paragraph, and one above 72 is always
  // written, as part of it is spent on blank lines.
  if (p.before != cur().before || p.beforeMode != cur().beforeMode || (p.before == 0 && p.after != 0) ||
      p.before > 72)
    PutBegSpacingCode(p.before);
  S.InParagraph = 1;
  S.StartingPara = 1;
  // The space after is written only by EndPara, so the pending value must survive the copy below,
  // which makes the rest equal to what the stream has in effect.
  int32_t after = p.after, afterMode = p.afterMode;
  // All but the name, the tabs as far as any is used.
  static_assert(std::is_trivially_copyable_v<ParaRes> && offsetof(ParaRes, name) == 0);
  constexpr size_t kPastName = offsetof(ParaRes, align);
  memcpy(reinterpret_cast<char*>(&p) + kPastName, reinterpret_cast<const char*>(&cur()) + kPastName,
         offsetof(ParaRes, tabs) + sizeof(IwTab) * size_t(S.TabsUsed) - kPastName);
  p.after = after, p.afterMode = afterMode;
  S.misc.hpos = S.misc.lOff + cur().first;
}

void EndPara() {
  if (!S.TextStarted || S.StartingCol) return;
  ParaRes& p = S.ParaResPend;
  if (S.InParagraph) {
    StartText();
    S.InParagraph = 0;
    S.ParaChanged = 0;
    S.misc.lineHasText = 0;
    // This precedes EndLine so that the spacing applies to the paragraph being ended. p.after
    // keeps a value above 72 in full, while cur() holds the remainder, so the blank lines come
    // again after the next paragraph.
    if (p.after != cur().after || p.afterMode != cur().afterMode || p.after > 72) PutEndSpacingCode(p.after);
  } else if (p.lead != cur().lead || p.leadMode != cur().leadMode) {
    PutSpacingCode(p.lead);
  }
  EndLine();
}

}  // namespace iw
