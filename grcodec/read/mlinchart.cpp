// The reader of "CHART" sections: each chart's settings, axes, series with their
// points, legend, attribute blocks and data sheet; the bar counts computed after
// reading, the current chart of a page's chart group, and the repairs of charts
// from older documents.
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cvtstream.h"
#include "cvttable.h"
#include "gedoc.h"
#include "kgchart.h"
#include "mlinattr.h"
#include "mlintok.h"
#include "mlread.h"

namespace {

// One value of a statement, taken out of the token so that later tokens may follow.
struct Val {
  // The defaults make an empty Val the integer 0, which values relies on to fill the place of a
  // token without a value.
  int32_t type = TV_INT;
  int32_t i = 0;
  double d = 0;
  std::string s;  // 8-bit text of a string
};

// Every accessor accepts an index past the end and returns 0 or null, so the readers can ask for
// fields that a shorter group lacks. They call count() only where a missing field must be told
// from 0. Indexes must not be negative.
struct Vals {
  std::vector<Val> v;
  int count() const { return int(v.size()); }
  bool isString(int k) const { return k < count() && v[size_t(k)].type == TV_STRING; }
  int32_t i(int k) const {
    if (k >= count()) return 0;
    const Val& x = v[size_t(k)];
    if (x.type == TV_INT) return x.i;
    // Cut towards zero like mlInValue; a real outside the 32-bit range falls through to 0.
    if (x.type == TV_REAL && x.d > -2147483648.0 && x.d < 2147483648.0) return int32_t(x.d);
    return 0;
  }
  double d(int k) const {
    if (k >= count()) return 0;
    const Val& x = v[size_t(k)];
    return x.type == TV_INT ? double(x.i) : x.type == TV_REAL ? x.d : 0.0;
  }
  // The pointer belongs to this Vals. In token(ge, st).s(0) the temporary lives only to the end of
  // the full expression, so the called function has to copy the text.
  const char* s(int k) const { return isString(k) ? v[size_t(k)].s.c_str() : nullptr; }
};

// A linear cost per call is avoided by callers that keep the index in a static, looked up once.
int keyword(const char* name) { return cvtKeyword(name); }

// Appends to out and leaves the token's own list untouched. Only the low byte of each 16-bit unit
// is kept, so 0x0141 becomes 0x41; a null text gives an empty string.
void takeValues(CvtState* st, Vals& out) {
  for (int k = 0; k < st->tokValCount; k++) {
    const CvtTokVal& t = st->tokVals[k];
    Val x;
    x.type = t.type;
    x.i = t.i;
    x.d = t.d;
    if (t.type == TV_STRING && t.text)
      for (int c = 0; t.text[c]; c++) x.s.push_back(char(t.text[c] & 0xFF));
    out.v.push_back(std::move(x));
  }
}

// The values of the next token (a group's values, or a number's or string's one).
Vals token(GE* ge, CvtState* st) {
  // Another kind of token, such as a keyword or a switch, is consumed all the same and gives an
  // empty list, which then reads as zeros and nulls.
  Vals out;
  const int kind = mlInTok(ge, st, 0);
  if (kind == TK_GROUP || kind == TK_NUMBER || kind == TK_STRING) takeValues(st, out);
  return out;
}

bool current320(const CvtState* st) { return st->fileInfo.version >= 320; }

// n values: a group from version 320, before it n separate tokens.
Vals values(GE* ge, CvtState* st, int n) {
  // From version 320 the group keeps its own length and n is not used, so callers must not assume
  // that n values came.
  if (current320(st)) return token(ge, st);
  Vals out;
  for (int k = 0; k < n; k++) {
    Vals one = token(ge, st);
    // Exactly one entry per token keeps positions aligned: if the second of three tokens has no
    // value, the third is still at index 2.
    out.v.push_back(one.count() ? one.v[0] : Val{});
  }
  return out;
}

// Reading stops when memory runs out.
char* copyText(GE* ge, const char* text) {
  if (!text) return nullptr;
  char* out = cvtCopyText(ge, text);
  if (!out) throw CvtEndOfInput{};
  return out;
}
// A text of the document: an empty or missing one is none.
void setText(GE* ge, char*& slot, const char* text) {
  // The old text is freed first, so a repeated statement replaces it without a leak; text must
  // therefore not point into the slot.
  gfree(ge, slot);
  slot = text && *text ? copyText(ge, text) : nullptr;
}
// Into a fixed buffer, cut to fit.
void setName(char* buffer, size_t size, const char* text) {
  // One byte is held back for the terminator: a buffer of 8 keeps at most 7 characters. Null
  // counts as empty, and size must be at least 1.
  const size_t n = std::min(std::strlen(text ? text : ""), size - 1);
  std::memcpy(buffer, text ? text : "", n);
  buffer[n] = 0;
}

// Table and count go by reference because growing can replace the table. A pointer to an entry
// must not be kept across another append to the same table.
template <typename T>
T* append(GE* ge, T*& table, int32_t& count) {
  T* entry = cvtAppendRecord(ge, table, count);
  if (!entry) throw CvtEndOfInput{};
  return entry;
}

// The pending-block rule: a block's keyword makes it pending, after the block that
// was pending gets the attributes read so far; END gives the last one its copy.
struct Pending {
  // Points into the record being read, or is null when no block waits; the record must stay in
  // place until finish has run.
  ThingAttr* block = nullptr;
  // Attribute statements only change curAttrs. With AXATTR, STYLE, AXTIKATTR the style is copied
  // to the axis line's block when AXTIKATTR arrives, and the tick block then starts from the same
  // attributes, as nothing is reset here.
  void start(CvtState* st, ThingAttr* next) {
    finish(st);
    block = next;
  }
  void finish(CvtState* st) {
    if (block) *block = st->curAttrs;
    // Clearing the pointer makes a second call do nothing, so finish can be called on every way
    // out.
    block = nullptr;
  }
};

bool isEnd(const CvtState* st) {
  static const int end = keyword("END");
  // The kind is tested as well because an index means something only within its kind: a switch can
  // have the same number as END.
  return st->tokKind == TK_KEYWORD && st->tokIndex == end;
}

// A keyword the body does not read itself goes to its handler; a CHART keyword
// inside a chart would change the chart list under the chart being read, so it
// is not followed.
void otherKeyword(GE* ge, CvtState* st) {
  static const int chart = keyword("CHART");
  // CHART is dropped without reading its name; the name then arrives as a token of its own.
  if (st->tokIndex == chart) return;
  // The index is checked before the table is used, and the entry may be null. The handler gets no
  // object and no flags, so its effect here is on the shared state, chiefly curAttrs.
  if (st->tokIndex >= 0 && st->tokIndex < kTokCount && TokFuncs[st->tokIndex])
    TokFuncs[st->tokIndex](ge, st, nullptr, nullptr);
}

// A keyword that starts another section, or that an object gives back to its
// section (PART, PICTURE, HYPERLINKS), cannot belong to a chart: it ends the chart
// and every body in it, pushed back to be read after them. Without this a chart
// that lacks its END would hand the keyword back and forth for ever.
bool endsChart(GE* ge, CvtState* st) {
  static const int chart = keyword("CHART");
  // The keywords besides the sections' that an object hands back unread.
  static const int handedBack[] = {keyword("HYPERLINKS"), keyword("PHDRFTR"), keyword("SLIDE_INFO"),
                                   keyword("AUDIO1")};
  // CHART is let through before the terminator test, so that otherKeyword can ignore it.
  if (st->tokKind != TK_KEYWORD || st->tokIndex == chart) return false;
  if (std::find(std::begin(handedBack), std::end(handedBack), st->tokIndex) != std::end(handedBack) ||
      cvtSegmentTerminator(ge, st)) {
    // The pushed-back keyword is returned by the next mlInTok, so each enclosing body sees it in
    // turn and ends too, until the caller of the chart reader gets it.
    st->pushedTok = 1;
    return true;
  }
  return false;
}

// Statements of a body until END (the token after END is read), a keyword that
// ends the chart, or the end of the document; each keyword goes to handle, which
// says whether it knew it.
template <typename Handle>
void body(GE* ge, CvtState* st, Pending& pending, Handle handle) {
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    // Values left over from a statement are passed over here, while the main loop of ReadCHART
    // reacts to them.
    if (kind != TK_KEYWORD) continue;
    if (endsChart(ge, st)) break;
    if (isEnd(st)) {
      mlInTok(ge, st, 0);
      break;
    }
    // handle reads the statement's values itself when it returns true. On false the attribute
    // handlers get the keyword, and so fill curAttrs for the pending block.
    if (!handle(st->tokIndex)) otherKeyword(ge, st);
  }
  // Each break leads here, so the last block gets its attributes even when END is lacking.
  pending.finish(st);
}

// Keeps the low n bits: 9 in 3 bits is 1, and -1 in 2 bits is 3. n must stay below 31 for the
// shift to be valid.
int32_t bits(int32_t v, int n) { return v & ((1 << n) - 1); }

// --- Number formats, axes -------------------------------------------------------------------

void ReadNUM_FMT(GE* ge, CvtState* st, NumberFormat& f) {
  // Positions 0 to 5 are numbers, 6 to 11 texts and 12 to 13 separators. Before version 320 each
  // is a token of its own, so all fourteen are consumed whether or not they have a value.
  const Vals v = values(ge, st, 14);
  f.formatKind = v.i(0);
  f.formatSubKind = v.i(1);
  f.flagA = v.i(2);
  f.flagB = v.i(3);
  f.valueA = v.i(4);
  f.decimals = v.i(5);
  char** texts[6] = {&f.textA, &f.textB, &f.beforeNoonText, &f.afterNoonText, &f.trueText, &f.falseText};
  for (int k = 0; k < 6; k++) setText(ge, *texts[k], v.s(6 + k));
  char* codes[2] = {&f.thousandsSeparator, &f.decimalPoint};
  for (int k = 0; k < 2; k++) {
    // Only the first byte of a separator is kept; an empty string therefore gives a zero byte.
    const char* s = v.s(12 + k);
    *codes[k] = s ? s[0] : ',';
  }
}

void appendLabel(GE* ge, ChartAxis& a, const char* text, int32_t number) {
  // labels and labelFlags are parallel tables under one count. Both grow from local copies of it,
  // and labelCount is raised only after both succeeded, so a failure in between never counts half
  // a label.
  int32_t count = a.labelCount;
  char** slot = append(ge, a.labels, count);
  int32_t flagCount = a.labelCount;
  int32_t* flag = append(ge, a.labelFlags, flagCount);
  a.labelCount = count;
  *slot = copyText(ge, text ? text : "");
  *flag = number;
}

// Before version 320 an axis opens with a fixed run of unnamed tokens. Each number() or real()
// call consumes one, so the order of these lines is the document's format and cannot be
// rearranged.
void oldAxisStart(GE* ge, CvtState* st, Chart* c, ChartAxis& a) {
  const int version = st->fileInfo.version;
  auto number = [&] { return token(ge, st).i(0); };
  auto real = [&] { return token(ge, st).d(0); };
  a.scale = unsigned(bits(number(), 3));
  a.labelWidth = number();
  a.labelHeight = number();
  // Documents below 311 have no token for the gap; reading one would shift all that follow.
  a.labelGap = version < 311 ? 50 : number();
  if (version >= 311) {
    a.titleAlign = unsigned(bits(number(), 2));
    a.labelAlign = unsigned(bits(number(), 2));
  }
  a.hidden = unsigned(number() & 1);
  a.autoMax = unsigned(number() & 1);
  a.autoMin = unsigned(number() & 1);
  a.autoBase = unsigned(number() & 1);
  a.autoMajor = unsigned(number() & 1);
  a.autoMinor = unsigned(number() & 1);
  a.majorTickStyle = unsigned(bits(number(), 2));
  a.minorTickStyle = unsigned(bits(number(), 2));
  a.position = unsigned(bits(number(), 3));
  a.crossValue = real();
  a.min = real();
  a.max = real();
  a.base = real();
  a.firstTickOffset = real();
  if (version >= 312) {
    a.labelsChanged = unsigned(number() & 1);
    a.majorTickLength = number();
    a.majorCount = number();
    a.majorSpacing = real();
    a.majorStep = real();
    a.minorTickLength = number();
    a.minorCount = number();
    a.minorSpacing = real();
    a.minorStep = real();
    // The number format is optional, so one token is read ahead and given back if it is something
    // else.
    if (mlInTok(ge, st, 0) == TK_KEYWORD && st->tokIndex == keyword("NUM_FMT")) ReadNUM_FMT(ge, st, a.numberFormat);
    else st->pushedTok = 1;
  }
  // Older axes inherit the chart's bar spacing as it stands now, so a BAR_INFO of the chart counts
  // only if it came earlier. One inside the axis still overrides it afterwards.
  a.barGap = c->barGap;
  a.barOverlap = c->barOverlap;
  // An inverted range collapses to one point: minimum 10 with maximum 5 makes both 10.
  if (a.min > a.max) a.max = a.min;
}

void ReadAXIS(GE* ge, CvtState* st, Chart* c, ChartAxis*& axes, int32_t& count) {
  // The axis is counted as soon as it starts, so one cut short by the end of the document still
  // belongs to the chart with what was read.
  ChartAxis& a = *append(ge, axes, count);
  setText(ge, a.title, token(ge, st).s(0));
  if (!current320(st)) oldAxisStart(ge, st, c, a);
  static const int kAxAttr = keyword("AXATTR"), kTikAttr = keyword("AXTIKATTR"), kLabAttr = keyword("AXLABATTR"),
                   kTikLabAttr = keyword("AXTIKLABATTR"), kFmt = keyword("AXIS_FMT"), kMajor = keyword("AXIS_MAJOR"),
                   kMinor = keyword("AXIS_MINOR"), kAlign = keyword("TIK_ALIGN"), kType = keyword("TIK_TYPE"),
                   kLabel = keyword("LABEL"), kFilter = keyword("LABEL_FILTER"), kNumFmt = keyword("NUM_FMT"),
                   kBar = keyword("BAR_INFO");
  // Local to the axis: its blocks wait apart from those of the chart.
  Pending pending;
  body(ge, st, pending, [&](int k) {
    if (k == kAxAttr) pending.start(st, &a.lineAttr);
    else if (k == kTikAttr) pending.start(st, &a.tickAttr);
    else if (k == kLabAttr) pending.start(st, &a.titleAttr);
    else if (k == kTikLabAttr) pending.start(st, &a.tickLabelAttr);
    else if (k == kFmt) {
      // One group of up to 18 values, read by position; those it lacks become 0.
      const Vals v = token(ge, st);
      a.hidden = unsigned(v.i(0) & 1);
      a.autoMax = unsigned(v.i(1) & 1);
      a.autoMin = unsigned(v.i(2) & 1);
      a.autoBase = unsigned(v.i(3) & 1);
      a.autoMajor = unsigned(v.i(4) & 1);
      a.autoMinor = unsigned(v.i(5) & 1);
      a.majorTickStyle = unsigned(bits(v.i(6), 2));
      a.minorTickStyle = unsigned(bits(v.i(7), 2));
      a.position = unsigned(bits(v.i(8), 3));
      a.crossValue = v.d(9);
      a.min = v.d(10);
      a.max = v.d(11);
      a.base = v.d(12);
      a.firstTickOffset = v.d(13);
      a.labelsChanged = unsigned(v.i(14) & 1);
      a.behindData = unsigned(v.i(15) & 1);
      a.tickUsesTickAttr = unsigned(v.i(16) & 1);
      // The last value is optional: without it the axis keeps the direction it has, where a plain
      // read would clear it.
      if (v.count() > 17) a.reversed = unsigned(v.i(17) & 1);
    } else if (k == kMajor || k == kMinor) {
      // Major and minor ticks share one layout: length, count, spacing, step.
      const Vals v = token(ge, st);
      (k == kMajor ? a.majorTickLength : a.minorTickLength) = v.i(0);
      (k == kMajor ? a.majorCount : a.minorCount) = v.i(1);
      (k == kMajor ? a.majorSpacing : a.minorSpacing) = v.d(2);
      (k == kMajor ? a.majorStep : a.minorStep) = v.d(3);
    } else if (k == kAlign) {
      const Vals v = token(ge, st);
      a.titleAlign = unsigned(bits(v.i(0), 2));
      a.labelAlign = unsigned(bits(v.i(1), 2));
      a.titleMovesWithAxis = unsigned(v.i(2) & 1);
      a.labelsMoveWithAxis = unsigned(v.i(3) & 1);
    } else if (k == kType) {
      const Vals v = token(ge, st);
      a.scale = unsigned(bits(v.i(0), 3));
      a.labelWidth = v.i(1);
      a.labelHeight = v.i(2);
      a.labelGap = v.i(3);
    } else if (k == kLabel) {
      if (current320(st)) {
        const Vals v = token(ge, st);
        appendLabel(ge, a, v.s(0), v.i(1));
      } else {
        // The text is stored before the number is read because C++ does not fix the order in which
        // arguments are evaluated. Versions below 312 have no number, and 1 stands in for it.
        const Vals text = token(ge, st);
        appendLabel(ge, a, text.s(0), st->fileInfo.version >= 312 ? token(ge, st).i(0) : 1);
      }
    } else if (k == kFilter) {
      const Vals v = token(ge, st);
      a.labelFilter = v.i(0);
      // With a single value the two further fields are cleared, not left from an earlier
      // statement.
      a.labelFilter1 = v.count() > 1 ? v.i(1) : 0;
      a.labelFilter2 = v.count() > 1 ? v.i(2) : 0;
    } else if (k == kNumFmt) {
      ReadNUM_FMT(ge, st, a.numberFormat);
    } else if (k == kBar) {
      const Vals v = values(ge, st, 2);
      a.barGap = v.d(0);
      a.barOverlap = v.d(1);
    } else {
      return false;
    }
    return true;
  });
}

// --- Series and points ---------------------------------------------------------------------------

int32_t pointKindWord(const CvtState* st) {
  // The words map to SUBS 1, SPAN 2, GAP 3 and NULL_VAL 4; anything else is 0. The token must
  // already have been read.
  static const int gap = keyword("GAP"), nullVal = keyword("NULL_VAL"), span = keyword("SPAN"), subs = keyword("SUBS");
  if (st->tokKind != TK_KEYWORD) return 0;
  const int k = st->tokIndex;
  return k == gap ? 3 : k == nullVal ? 4 : k == span ? 2 : k == subs ? 1 : 0;
}

// Values beyond the fixed slots are dropped, so the count never exceeds the array.
void setValues(double* slots, int32_t& count, const Vals& v) {
  count = std::min(v.count(), kChartValueSlots);
  for (int k = 0; k < count; k++) slots[k] = v.d(k);
}

// From version 320 a point is a group followed by X, Y and Z statements in any order. Before that
// it is a fixed sequence: kind word, label, two offsets and three lists.
void ReadDAT(GE* ge, CvtState* st, ChartGroup& g) {
  ChartDatum& d = *append(ge, g.data, g.dataCount);
  static const int kX = keyword("X"), kY = keyword("Y"), kZ = keyword("Z");
  if (current320(st)) {
    const Vals v = token(ge, st);
    d.pointType = unsigned(bits(v.i(0), 3));
    setText(ge, d.label, v.s(1));
    // A string in place of an offset, or a group that ends before it, means that no offset was
    // given; the flag tells this from an offset of 0.
    if (v.count() > 2 && !v.isString(2)) d.hasLabelOffsetX = 1, d.labelOffsetX = v.i(2);
    if (v.count() > 3 && !v.isString(3)) d.hasLabelOffsetY = 1, d.labelOffsetY = v.i(3);
    for (;;) {
      const int kind = mlInTok(ge, st, 0);
      const int k = st->tokIndex;
      if (kind != TK_KEYWORD || (k != kX && k != kY && k != kZ)) {
        // A point has no END of its own: the first token that is not X, Y or Z goes back to the
        // series body.
        st->pushedTok = 1;
        return;
      }
      const Vals values = token(ge, st);
      if (k == kX) setValues(d.x, d.xCount, values);
      else if (k == kY) setValues(d.y, d.yCount, values);
      else setValues(d.z, d.zCount, values);
    }
  }
  mlInTok(ge, st, 0);
  d.pointType = unsigned(pointKindWord(st));
  setText(ge, d.label, token(ge, st).s(0));
  for (int k = 0; k < 2; k++) {
    const int kind = mlInTok(ge, st, 0);
    const int32_t v = kind == TK_NUMBER ? cvtTokToInt(st) : 0;
    // A keyword in the offset's place means none was given. Below version 311 a 0 means the same,
    // so 0 is absent in 310 but a real offset in 311.
    bool present = kind != TK_KEYWORD;
    if (st->fileInfo.version < 311 && v == 0) present = false;
    (k == 0 ? d.labelOffsetX : d.labelOffsetY) = v;
    if (k == 0) d.hasLabelOffsetX = present;
    else d.hasLabelOffsetY = present;
  }
  // Three lists of reals, each ended by a keyword.
  for (auto [slots, count] : {std::pair{d.x, &d.xCount}, std::pair{d.y, &d.yCount}, std::pair{d.z, &d.zCount}}) {
    *count = 0;
    // The token that ends a list is consumed with it. Numbers beyond the slots are still read but
    // not stored; stopping at the limit would leave them for the next list.
    while (mlInTok(ge, st, 0) == TK_NUMBER)
      if (*count < kChartValueSlots) slots[(*count)++] = cvtTokToFlt(st);
  }
}

void ReadDataGroup(GE* ge, CvtState* st, Chart* c) {
  // The series is in the chart's table before its body is read, so g must stay the last entry
  // until the body ends.
  ChartGroup& g = *append(ge, c->groups, c->groupCount);
  g.oldIndex = 0;
  if (current320(st)) {
    const Vals v = token(ge, st);
    setName(g.name, sizeof g.name, v.s(0));
    g.hidden = unsigned(v.i(1) & 1);
  } else {
    setName(g.name, sizeof g.name, token(ge, st).s(0));
    // Before version 320 the token after the name decides by its index alone: 0 hides the series.
    mlInTok(ge, st, 0);
    g.hidden = st->tokIndex == 0;
  }
  static const int kAxes = keyword("AXES"), kDat = keyword("DAT"), kLabel = keyword("DATALABEL"),
                   kType = keyword("DATATYPE"), kAttr = keyword("GRPATTR"), kBuf = keyword("GRPBUF"),
                   kLabAttr = keyword("GRPLABATTR"), kText = keyword("LABEL"), kNumFmt = keyword("NUM_FMT"),
                   kOldType = keyword("OLD_DATATYPE"), kTrend = keyword("TREND");
  Pending pending;
  body(ge, st, pending, [&](int k) {
    if (k == kAxes) {
      // The indexes are stored unchecked, so code that uses them must test the range, as
      // CalcNumBars does.
      const Vals v = values(ge, st, 3);
      g.xAxisIndex = v.i(0);
      g.yAxisIndex = v.i(1);
      g.zAxisIndex = v.i(2);
    } else if (k == kDat) {
      ReadDAT(ge, st, g);
    } else if (k == kLabel) {
      const Vals v = token(ge, st);
      g.dataLabelKind = unsigned(bits(v.i(0), 3));
      g.dataLabelOffsetX = v.i(1);
      g.dataLabelOffsetY = v.i(2);
      g.dataLabelPos = unsigned(bits(v.i(3), 2));
    } else if (k == kType) {
      const Vals v = values(ge, st, 3);
      g.seriesType = unsigned(bits(v.i(0), 5));
      g.stackKey = v.i(1);
      setText(ge, g.pictureName, v.s(2));
      // The extra fields exist only in longer groups; the older form yields exactly three values
      // and leaves these fields alone.
      if (v.count() > 3) {
        g.isNewGroup = unsigned(v.i(3) & 1);
        g.oldIndex = v.i(4);
      }
      if (v.count() >= 5) g.hidden = unsigned(v.i(5) & 1);
    } else if (k == kLabAttr) {
      // The label block comes first and the series block after it, as written.
      pending.start(st, &g.dataLabelAttr);
    } else if (k == kAttr) {
      pending.start(st, &g.dataAttr);
    } else if (k == kBuf) {
      const Vals v = token(ge, st);
      g.bufferMode = v.i(0);
      g.bufferSize = v.i(1);
    } else if (k == kText) {
      setText(ge, g.legendLabel, token(ge, st).s(0));
    } else if (k == kNumFmt) {
      ReadNUM_FMT(ge, st, g.numberFormat);
      // Before version 320 the label settings follow the number format without a keyword of their
      // own and must be consumed here; later documents bring them in DATALABEL. The position was
      // added in 311.
      if (!current320(st)) {
        g.dataLabelKind = unsigned(bits(token(ge, st).i(0), 3));
        g.dataLabelOffsetX = token(ge, st).i(0);
        g.dataLabelOffsetY = token(ge, st).i(0);
        if (st->fileInfo.version >= 311) g.dataLabelPos = unsigned(bits(token(ge, st).i(0), 2));
      }
    } else if (k == kOldType) {
      // The value is read and dropped so that it does not remain in the stream.
      token(ge, st);
    } else if (k == kTrend) {
      const Vals v = token(ge, st);
      g.trendKind = v.i(0);
      g.trendOrder = v.i(1);
      g.trendParam = v.d(2);
      // The count from the document is clamped before it bounds the loop, which keeps the writes
      // inside the array. Coefficients start at position 4; those the group lacks become 0.
      g.trendCoefCount = std::clamp(v.i(3), 0, kChartTrendCoefs);
      for (int i = 0; i < g.trendCoefCount; i++) g.trendCoefs[i] = v.d(4 + i);
    } else {
      return false;
    }
    return true;
  });
  // Up to version 310 the label position was held as the label block's justification. Value 2
  // there becomes position 2 and the justification is reset to 1. This has to follow body, which
  // fills the block.
  if (st->fileInfo.version <= 310) {
    g.dataLabelPos = unsigned(bits(g.dataLabelAttr.w[TA_HOR_JUST], 2));
    g.dataLabelAttr.w[TA_HOR_JUST] = 1;
  }
}

// --- Legend ------------------------------------------------------------------------------------------

void ReadLEGEND(GE* ge, CvtState* st, Chart* c) {
  ChartLegend& l = c->legend;
  setText(ge, l.title, token(ge, st).s(0));
  // As with axes, older legends open with unnamed tokens in a fixed order, and version 311 added
  // two of them. The keyword statements of the body can still follow.
  if (!current320(st)) {
    auto number = [&] { return token(ge, st).i(0); };
    l.horzAlign = unsigned(bits(number(), 2));
    l.offsetX = number();
    l.vertAlign = unsigned(bits(number(), 2));
    l.offsetY = number();
    if (st->fileInfo.version >= 311) l.titleAlign = unsigned(bits(number(), 2));
    l.hidden = unsigned(number() & 1);
    l.reserveWidth = unsigned(number() & 1);
    l.reserveHeight = unsigned(number() & 1);
    l.labelFirst = unsigned(number() & 1);
    l.columnMajor = unsigned(number() & 1);
    for (int32_t& m : l.margins) m = number();
    l.lineCount = number();
    if (st->fileInfo.version >= 311) l.autoMargins = unsigned(number() & 1);
  }
  static const int kFmt = keyword("LEGFMT"), kMarg = keyword("LEGMARG"), kAlign = keyword("LEGALIGN"),
                   kBox = keyword("LEGBOXATTR"), kLab = keyword("LEGLABATTR"), kTit = keyword("LEGTITATTR");
  Pending pending;
  body(ge, st, pending, [&](int k) {
    if (k == kFmt) {
      const Vals v = token(ge, st);
      l.hidden = unsigned(v.i(0) & 1);
      l.reserveWidth = unsigned(v.i(1) & 1);
      l.reserveHeight = unsigned(v.i(2) & 1);
      l.labelFirst = unsigned(v.i(3) & 1);
      l.columnMajor = unsigned(v.i(4) & 1);
      // A group without a line count keeps the one already set.
      if (v.count() > 5) l.lineCount = v.i(5);
    } else if (k == kMarg) {
      const Vals v = token(ge, st);
      // Six margins, with the switch for automatic margins as seventh value.
      for (int m = 0; m < 6; m++) l.margins[m] = v.i(m);
      l.autoMargins = unsigned(v.i(6) & 1);
    } else if (k == kAlign) {
      const Vals v = token(ge, st);
      l.horzAlign = unsigned(bits(v.i(0), 2));
      l.offsetX = v.i(1);
      l.vertAlign = unsigned(bits(v.i(2), 2));
      l.offsetY = v.i(3);
      l.titleAlign = unsigned(bits(v.i(4), 2));
    } else if (k == kBox) {
      pending.start(st, &l.boxAttr);
    } else if (k == kLab) {
      pending.start(st, &l.labelAttr);
    } else if (k == kTit) {
      pending.start(st, &l.titleAttr);
    } else {
      return false;
    }
    return true;
  });
  // The same conversion as for series labels: the title's justification becomes its alignment,
  // after the body has filled titleAttr.
  if (st->fileInfo.version <= 310) {
    l.titleAlign = unsigned(bits(l.titleAttr.w[TA_HOR_JUST], 2));
    l.titleAttr.w[TA_HOR_JUST] = 1;
  }
}

// --- Data sheet ------------------------------------------------------------------------------------------

DataSheet* sheetOf(GE* ge, Chart* c) {
  // ROWDAT, COLUMNS and the named parts can each come first, so whichever does creates the sheet.
  // The chart owns it from then on.
  if (!c->sheet) {
    c->sheet = static_cast<DataSheet*>(gloc(ge, sizeof(DataSheet)));
    if (!c->sheet) throw CvtEndOfInput{};
    *c->sheet = DataSheet{};
  }
  return c->sheet;
}

void ReadROWDAT(GE* ge, CvtState* st, Chart* c) {
  const Vals v = token(ge, st);
  // Depends on the orientation from MISC_CHART_INFO, which must come before the first ROWDAT. With
  // 1, the first row's texts go to rowHeadings and the later rows' first values to columnHeadings.
  const bool byRows = c->sheetOrientation == 1;
  // The first ROWDAT holds the headings of the columns, also when named parts or
  // column widths came before it.
  const DataSheet* old = c->sheet;
  if (!old || (!old->rowHeadings && !old->columnHeadings && old->rowCount == 0)) {
    DataSheet* s = sheetOf(ge, c);
    // The first value is the corner cell and no heading, so four values make three columns. A row
    // without columns sets no headings, and the next ROWDAT then counts as the first again.
    const int columns = std::max(v.count() - 1, 0);
    char**& headings = byRows ? s->rowHeadings : s->columnHeadings;
    if (columns > 0) {
      headings = static_cast<char**>(gloc(ge, sizeof(char*) * size_t(columns)));
      if (!headings) throw CvtEndOfInput{};
      // All entries are null and the count is set before any text is copied, so the table is
      // consistent if a copy fails and throws. A heading that is no string stays null.
      for (int k = 0; k < columns; k++) headings[k] = nullptr;
      s->columnCount = columns;
      for (int k = 0; k < columns; k++) headings[k] = copyText(ge, v.s(k + 1));
    }
    return;
  }
  DataSheet* s = c->sheet;
  char**& headings = byRows ? s->columnHeadings : s->rowHeadings;
  int32_t rows = s->rowCount;
  *append(ge, headings, rows) = copyText(ge, v.s(0));
  // append raised the local count, so it is taken afresh: heading and cells of a row must get the
  // same index. rowCount itself goes up only once both tables have grown.
  rows = s->rowCount;
  DataSheetCell**& row = *append(ge, s->cells, rows);
  s->rowCount = rows;
  if (s->columnCount == 0) return;
  row = static_cast<DataSheetCell**>(gloc(ge, sizeof(DataSheetCell*) * size_t(s->columnCount)));
  if (!row) throw CvtEndOfInput{};
  // A null pointer is an empty cell. A row shorter than the sheet leaves the rest null, and values
  // beyond columnCount are ignored.
  for (int k = 0; k < s->columnCount; k++) row[k] = nullptr;
  for (int k = 0; k < s->columnCount && k + 1 < v.count(); k++) {
    const Val& x = v.v[size_t(k + 1)];
    // An empty string stands for an empty cell.
    if (x.type == TV_STRING && x.s.empty()) continue;
    auto* cell = static_cast<DataSheetCell*>(gloc(ge, sizeof(DataSheetCell)));
    if (!cell) throw CvtEndOfInput{};
    *cell = DataSheetCell{};
    row[k] = cell;
    // Cell type 1 holds a text and type 2 a number.
    if (x.type == TV_STRING) {
      cell->type = 1;
      cell->text = copyText(ge, x.s.c_str());
    } else {
      cell->type = 2;
      cell->number = v.d(k + 1);
    }
  }
}

void ReadCOLUMNS(GE* ge, CvtState* st, Chart* c) {
  const Vals v = token(ge, st);
  DataSheet* s = sheetOf(ge, c);
  // A later COLUMNS replaces the widths. Pointer and count are cleared before the new allocation,
  // so a failure there does not leave the freed table in the sheet.
  gfree(ge, s->columnWidths);
  s->columnWidths = nullptr;
  s->columnWidthCount = 0;
  if (v.count() == 0) return;
  s->columnWidths = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(v.count())));
  if (!s->columnWidths) throw CvtEndOfInput{};
  for (int k = 0; k < v.count(); k++) s->columnWidths[k] = v.i(k);
  s->columnWidthCount = v.count();
}

PartElement* newElement(GE* ge) {
  auto* e = static_cast<PartElement*>(gloc(ge, sizeof(PartElement)));
  if (!e) throw CvtEndOfInput{};
  *e = PartElement{};
  return e;
}
void makeLeaf(GE* ge, PartElement& e, const char* text) {
  e.isList = 0;
  e.count = 1;
  e.text = copyText(ge, text ? text : "");
}
// The list holds pointers, not the elements, so an element stays where it is when the table grows
// and can be filled after it was added.
void addChild(GE* ge, PartElement& list, PartElement* child) {
  int32_t count = list.count;
  *append(ge, list.items, count) = child;
  list.count = count;
}

DataSheetPart* newPart(GE* ge, Chart* c, const char* name) {
  DataSheet* s = sheetOf(ge, c);
  auto* part = static_cast<DataSheetPart*>(gloc(ge, sizeof(DataSheetPart)));
  if (!part) throw CvtEndOfInput{};
  *part = DataSheetPart{};
  // The part joins the sheet before its name is copied, so a failure in the copy leaves it with an
  // owner.
  int32_t count = s->partCount;
  *append(ge, s->parts, count) = part;
  s->partCount = count;
  part->name = copyText(ge, name ? name : "");
  return part;
}

void ReadSH_ELEM(GE* ge, CvtState* st, Chart* c) {
  DataSheetPart* part = newPart(ge, c, token(ge, st).s(0));
  // A token stands between the name and the text; it is consumed without being looked at.
  mlInTok(ge, st, 0);
  makeLeaf(ge, part->element, token(ge, st).s(0));
}

// Builds a tree of at most two levels: ELEM or a bare string adds a leaf, and ARR adds a list with
// a leaf for each value of its group. There is no END, so the loop stops at the first token of
// another form.
void ReadSH_ARR(GE* ge, CvtState* st, Chart* c) {
  DataSheetPart* part = newPart(ge, c, token(ge, st).s(0));
  PartElement& e = part->element;
  e.isList = 1;
  static const int kElem = keyword("ELEM"), kArr = keyword("ARR");
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD && st->tokIndex == kElem) {
      PartElement* item = newElement(ge);
      addChild(ge, e, item);
      makeLeaf(ge, *item, token(ge, st).s(0));
    } else if (kind == TK_KEYWORD && st->tokIndex == kArr) {
      PartElement* item = newElement(ge);
      // Added to the parent before its members are read, so that the tree owns it if memory runs
      // out midway.
      addChild(ge, e, item);
      item->isList = 1;
      const Vals v = token(ge, st);
      for (int k = 0; k < v.count(); k++) {
        PartElement* member = newElement(ge);
        addChild(ge, *item, member);
        // A member that is no string becomes a leaf with an empty text, which keeps the positions
        // in the list.
        makeLeaf(ge, *member, v.s(k));
      }
    } else if ((kind == TK_STRING || kind == TK_GROUP) && st->tokValCount > 0 && st->tokVals[0].type == TV_STRING) {
      Vals v;
      takeValues(st, v);
      PartElement* item = newElement(ge);
      addChild(ge, e, item);
      makeLeaf(ge, *item, v.s(0));
    } else {
      // The token belongs to the chart's next statement and is given back.
      st->pushedTok = 1;
      return;
    }
  }
}

// --- The chart body ----------------------------------------------------------------------------------

struct ChartReader {
  GE* ge;
  CvtState* st;
  // The chart that statements fill: an entry of ge->charts or discard. It is null until newChart
  // runs, which must come before the first statement.
  Chart* c;
  Chart discard{};  // what a chart section holds after its charts were dropped
  Pending pending;

  ChartReader(GE* g, CvtState* s) : ge(g), st(s), c(nullptr) {}
  // c and the pending block can point into discard, a member of this object; a copy would still
  // point into the original.
  ChartReader(const ChartReader&) = delete;
  ChartReader& operator=(const ChartReader&) = delete;
  // Runs as well when CvtEndOfInput unwinds the reader, so the discarded contents are freed on
  // that way too.
  ~ChartReader() { geFreeChart(ge, &discard); }

  void newChart(const char* name) {
    // The waiting block lies in the current chart, and adding a chart can move the table, so it
    // gets its attributes first.
    pending.finish(st);
    c = mlNewChart(ge, st);
    setName(c->name, sizeof c->name, name);
  }

  // Stray values drop every chart read so far; what follows fills none of them.
  void dropCharts() {
    // Done while the block's chart still exists; later the write would go to a freed chart.
    pending.finish(st);
    for (int i = 0; ge->charts && i < ge->chartCount; i++) geFreeChart(ge, &ge->charts[i]);
    ge->chartCount = 0;
    geFreeChart(ge, &discard);
    // Later statements still need a chart to write to, so they are read in full and their tokens
    // consumed, but the result stays out of ge->charts until a string starts a new chart.
    c = &discard;
  }

  bool statement(int k);
};

bool ChartReader::statement(int k) {
  static const int kDef = keyword("DEFATR"), kTitleAtr = keyword("TITLEATR"), kSubAtr = keyword("SUBTITLEATR"),
                   kFootAtr = keyword("FOOTATR"), kMajH = keyword("MAJHRZ"), kMajV = keyword("MAJVRT"),
                   kMajD = keyword("MAJDPT"), kMinH = keyword("MINHRZ"), kMinV = keyword("MINVRT"),
                   kMinD = keyword("MINDPT"), kTitle = keyword("TITLE"), kSub = keyword("SUBTITLE"),
                   kFoot = keyword("FOOT"), kType = keyword("TYPE"), kAlign = keyword("TITLE_ALIGN"),
                   k3D = keyword("THREE_D"), kNull = keyword("NULL_FMT"), kOldGrp = keyword("OLD_GRP"),
                   kMisc = keyword("MISC_CHART_INFO"), kInfo = keyword("CHART_INFO"), kBar = keyword("BAR_INFO"),
                   kCounts = keyword("CHART_COUNTS"), kPie = keyword("PIE_INFO"), kMargin = keyword("MARGIN"),
                   kExtent = keyword("EXTENT"), kOffset = keyword("OFFSET"), kGrids = keyword("GRIDS"),
                   kClose = keyword("CLOSE"), kHorz = keyword("HORZ"), kVert = keyword("VERT"),
                   kLegend = keyword("LEGEND"), kX = keyword("X_AXIS"), kY = keyword("Y_AXIS"), kZ = keyword("Z_AXIS"),
                   kGroup = keyword("DATGROUP"), kRow = keyword("ROWDAT"), kColumns = keyword("COLUMNS"),
                   kArr = keyword("SH_ARR"), kElem = keyword("SH_ELEM");
  // Built on each call because the addresses depend on c, which changes with every new chart; only
  // the keyword indexes can be static.
  const struct {
    int keyword;
    ThingAttr* block;
  } blocks[] = {{kDef, &c->defaultAttr},        {kTitleAtr, &c->titleAttr},        {kSubAtr, &c->subtitleAttr},
                {kFootAtr, &c->footerAttr},     {kMajH, &c->majorHorzGridAttr},    {kMajV, &c->majorVertGridAttr},
                {kMajD, &c->majorDepthGridAttr}, {kMinH, &c->minorHorzGridAttr},   {kMinV, &c->minorVertGridAttr},
                {kMinD, &c->minorDepthGridAttr}};
  for (const auto& b : blocks)
    if (k == b.keyword) {
      pending.start(st, b.block);
      return true;
    }
  const int version = st->fileInfo.version;
  if (k == kTitle || k == kSub || k == kFoot) {
    setText(ge, k == kTitle ? c->title : k == kSub ? c->subtitle : c->footer, token(ge, st).s(0));
  } else if (k == kType) {
    if (version >= 320) {
      const Vals v = token(ge, st);
      c->kind = unsigned(bits(v.i(0), 4));
      c->horizontal = unsigned(v.i(1) & 1);
      c->oldHorizontal = unsigned(v.i(2) & 1);
    } else {
      const Vals v = token(ge, st);
      std::string name = v.s(0) ? v.s(0) : "";
      // Raises ASCII letters only, so the look-up in chrtypes ignores their case. A name that is
      // not found, or no name, gives kind 0.
      for (char& ch : name) ch = char(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
      const int kind = kgWordIndex(KgWordTable{chrtypes, 6}, name.c_str());
      c->kind = unsigned(kind < 0 ? 0 : kind);
    }
  } else if (k == kAlign) {
    const Vals v = values(ge, st, version >= 320 ? 6 : 3);
    c->titleAlign = unsigned(bits(v.i(0), 2));
    c->subtitleAlign = unsigned(bits(v.i(1), 2));
    c->footerAlign = unsigned(bits(v.i(2), 2));
    const bool old = version < 320;
    // Older documents have three alignments and nothing on room, so all three texts get room.
    c->titleRoom = old ? 1 : unsigned(v.i(3) & 1);
    c->subtitleRoom = old ? 1 : unsigned(v.i(4) & 1);
    c->footerRoom = old ? 1 : unsigned(v.i(5) & 1);
  } else if (k == k3D) {
    const Vals v = token(ge, st);
    // The document's order differs from that of kChart3D: entry i is the place of value i, so the
    // second value goes to kChart3D[6] and the third to kChart3D[2].
    static const int order[kChart3DWords] = {0, 6, 2, 8, 1, 7, 4, 10, 3, 9, 5, 11};
    for (int i = 0; i < kChart3DWords; i++) c->*kChart3D[order[i]] = v.i(i);
    if (v.count() < 11) c->rightAngle = c->oldRightAngle = 0;
  } else if (k == kNull) {
    mlInTok(ge, st, 0);
    // The same words as for a point's kind, except that NULL_VAL counts as 0 here: SUBS 1, SPAN 2,
    // GAP 3.
    const int32_t w = pointKindWord(st);
    c->nullFormat = unsigned(w == 4 ? 0 : w);
  } else if (k == kOldGrp) {
    const Vals v = token(ge, st);
    ChartOldGroup& o = *append(ge, c->oldGroups, c->oldGroupCount);
    o = ChartOldGroup{0, v.i(0), v.i(1), v.i(2), v.i(3)};
  } else if (k == kMisc) {
    const Vals v = token(ge, st);
    c->needsRebuild = unsigned(v.i(0) & 1);
    // A group of one value leaves the orientation alone. ReadROWDAT depends on it for the meaning
    // of its headings.
    if (v.count() >= 2) c->sheetOrientation = v.i(1);
  } else if (k == kInfo) {
    const Vals v = token(ge, st);
    c->chartInfo = v.i(0);
    // oldAxisStart copies gap and overlap from here into the axes of older documents.
    c->barGap = v.d(1);
    c->barOverlap = v.d(2);
    c->pieStartAngle = v.i(3);
    c->chartInfo2 = v.i(4);
    c->chartInfo3 = v.i(5);
    c->chartInfo4 = v.i(6);
  } else if (k == kBar) {
    const Vals v = values(ge, st, 2);
    c->barGap = v.d(0);
    c->barOverlap = v.d(1);
  } else if (k == kCounts) {
    const Vals v = values(ge, st, version >= 311 ? 5 : 4);
    c->oldXAxisCount = v.i(0);
    c->oldYAxisCount = v.i(1);
    c->oldZAxisCount = v.i(2);
    // The old series records are as many as OLD_GRP statements give (value 3
    // is not trusted for their count).
    if (version >= 311) c->oldKind = unsigned(bits(v.i(4), 4));
  } else if (k == kPie) {
    c->pieStartAngle = token(ge, st).i(0);
  } else if (k == kMargin || k == kExtent) {
    const Vals v = values(ge, st, 4);
    // Both are four numbers; setChartData takes the chart's size from the differences of frame
    // entries 2 and 0, and 3 and 1.
    for (int i = 0; i < 4; i++) (k == kMargin ? c->margin : c->frame)[i] = v.i(i);
  } else if (k == kOffset) {
    const Vals v = values(ge, st, 2);
    c->defaultLabelWidth = v.i(0);
    c->defaultLabelHeight = v.i(1);
    // The title, subtitle and footer offsets, values 2 to 7 of the group, exist from version 320;
    // older documents have only the first two values.
    if (version >= 320) {
      int32_t* rest[6] = {&c->titleOffset[0],    &c->titleOffset[1],  &c->subtitleOffset[0],
                          &c->subtitleOffset[1], &c->footerOffset[0], &c->footerOffset[1]};
      for (int i = 0; i < 6; i++) *rest[i] = v.i(2 + i);
    }
  } else if (k == kGrids) {
    const Vals v = values(ge, st, 4);
    c->majorHorzGridShown = unsigned(v.i(0) & 1);
    c->minorHorzGridShown = unsigned(v.i(1) & 1);
    c->majorVertGridShown = unsigned(v.i(2) & 1);
    c->minorVertGridShown = unsigned(v.i(3) & 1);
    c->majorDepthGridShown = unsigned(v.i(4) & 1);
    if (version >= 320) c->minorDepthGridShown = unsigned(v.i(5) & 1);
  } else if (k == kClose) {
    const Vals v = values(ge, st, 4);
    c->frameTop = unsigned(v.i(0) & 1);
    c->frameBottom = unsigned(v.i(1) & 1);
    c->frameLeft = unsigned(v.i(2) & 1);
    c->frameRight = unsigned(v.i(3) & 1);
    if (version >= 320) {
      c->frameBack = unsigned(v.i(4) & 1);
      c->frameFront = unsigned(v.i(5) & 1);
    }
  } else if (k == kHorz || k == kVert) {
    // These words have no value to read. Mind the sense: VERT sets both fields to 1 and HORZ sets
    // them to 0.
    c->horizontal = c->oldHorizontal = k == kVert;
  } else if (k == kLegend) {
    ReadLEGEND(ge, st, c);
  } else if (k == kX) {
    ReadAXIS(ge, st, c, c->xAxes, c->xAxisCount);
  } else if (k == kY) {
    ReadAXIS(ge, st, c, c->yAxes, c->yAxisCount);
  } else if (k == kZ) {
    ReadAXIS(ge, st, c, c->zAxes, c->zAxisCount);
  } else if (k == kGroup) {
    ReadDataGroup(ge, st, c);
  } else if (k == kRow) {
    ReadROWDAT(ge, st, c);
  } else if (k == kColumns) {
    ReadCOLUMNS(ge, st, c);
  } else if (k == kArr) {
    ReadSH_ARR(ge, st, c);
  } else if (k == kElem) {
    ReadSH_ELEM(ge, st, c);
  } else {
    // No token was consumed, so the caller can still pass the keyword to its general handler.
    return false;
  }
  return true;
}

}  // namespace

// Running out of memory ends in an exception from append, so the result is never null. It is valid
// until the next chart is added.
Chart* mlNewChart(GE* ge, CvtState*) { return append(ge, ge->charts, ge->chartCount); }

// Reads one or more charts. A string where a statement is expected names a further chart, so a
// section with "A", statements, "B", statements gives two. An END, a switch, a keyword of another
// section or the end of the document stops it.
void ReadCHART(GE* ge, CvtState* st, thing*, uint8_t*) {
  ChartReader r(ge, st);
  r.newChart(token(ge, st).s(0));
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END || kind == TK_SWITCH) break;
    if (kind == TK_STRING) {
      Vals v;
      takeValues(st, v);
      r.newChart(v.s(0));
    } else if (kind != TK_KEYWORD) {
      // A number, group or other stray token lands here, after statements have consumed their own
      // values.
      r.dropCharts();
    } else if (endsChart(ge, st)) {
      break;
    } else if (isEnd(st)) {
      // The token after END is consumed with it, as in body; the keywords that endsChart gives
      // back stay unread.
      mlInTok(ge, st, 0);
      break;
    } else if (!r.statement(st->tokIndex)) {
      otherKeyword(ge, st);
    }
  }
  // Needed for the last chart, whose final block has no later keyword to complete it.
  r.pending.finish(st);
}

namespace {
// Inside a group body a CHART section is read by its keyword's handler.
const bool kChartHandlerReady = [] {
  TokFuncs[cvtKeyword("CHART")] = ReadCHART;
  return true;
}();
}  // namespace

void mlInCHART(GE* ge, CvtState* st) {
  // From version 320 the document's tables are checked before the chart is read; the reading
  // itself is shared with the keyword handler.
  if (st->fileInfo.version > 319) {
    mlInCheckCMaps(ge, st);
    mlInCheckFaces(ge, st);
    mlInCheckCBacks(ge, st);
    mlInCheckFills(ge, st);
    mlInCheckStyles(ge, st);
    mlInCheckSession(ge, st);
  }
  ReadCHART(ge, st, nullptr, nullptr);
}

void setChartData(GE* ge, CvtState* st, thing* group, int number) {
  // A group's own reference takes precedence over the number passed in.
  if (group) number = group->chartRef;
  st->chartNumber = number;
  // Cleared before the range test, so a number that names no chart is still recorded, but with a
  // size of 0 by 0. Numbers count from 1: number 1 is charts[0].
  st->chartWidth = st->chartHeight = 0;
  if (number < 1 || number > ge->chartCount) return;
  const Chart& c = ge->charts[number - 1];
  // The corners may come in either order: 700 and 100 give a width of 600.
  st->chartWidth = std::abs(c.frame[2] - c.frame[0]);
  st->chartHeight = std::abs(c.frame[3] - c.frame[1]);
}

// index counts from 0, unlike the chart numbers of setChartData.
void CalcNumBars(GE* ge, CvtState*, int index) {
  if (index < 0 || index >= ge->chartCount) return;
  Chart& c = ge->charts[index];
  for (int i = 0; c.xAxes && i < c.xAxisCount; i++) {
    ChartAxis& a = c.xAxes[i];
    // Everything is counted anew, so the function can run again after the series changed.
    gfree(ge, a.stackKeys);
    a.stackKeys = nullptr;
    a.stackCount = a.barSeriesCount = 0;
  }
  for (int i = 0; c.groups && i < c.groupCount; i++) {
    const ChartGroup& g = c.groups[i];
    // A series that names no existing x axis counts for none.
    if (g.xAxisIndex < 0 || g.xAxisIndex >= c.xAxisCount) continue;
    ChartAxis& a = c.xAxes[g.xAxisIndex];
    switch (g.seriesType) {
      // Series of these types count one by one.
      case 2: case 3: case 4: case 11: a.barSeriesCount++; break;
      case 10: case 18: {
        // Series of types 10 and 18 share a bar when their stackKey is equal, so only distinct
        // keys count: keys 1, 1 and 2 on one axis give a stackCount of 2.
        if (std::find(a.stackKeys, a.stackKeys + a.stackCount, g.stackKey) != a.stackKeys + a.stackCount) break;
        auto* grown = static_cast<int32_t*>(regloc(ge, a.stackKeys, sizeof(int32_t) * size_t(a.stackCount + 1)));
        // When memory runs out, the old table and its count stay valid and this key is left
        // uncounted; assigning the result directly would lose the table.
        if (!grown) break;
        a.stackKeys = grown;
        a.stackKeys[a.stackCount++] = g.stackKey;
        break;
      }
      default: break;
    }
  }
}

void cvtRepairAttr(GE*, ThingAttr* a) {
  // The text size in thousandths of an inch: 180000, or 18 points, gives 250. The product is 64
  // bits wide because sizes above 2147483 would overflow 32.
  const int32_t n = int32_t(1000LL * a->w[TA_SIZE] / 720000);
  a->w[TA_VSPACE0] = a->w[TA_VSPACE1] = 0;
  a->w[TA_VSPACE2] = a->w[TA_L_SPACE] = n;
  // Margins follow from the size: 250 gives 125, 125, 250 and 62, as integer division cuts the
  // fraction.
  a->w[TA_MARGIN0] = n / 2;
  a->w[TA_MARGIN0 + 1] = n / 2;
  a->w[TA_MARGIN0 + 2] = n;
  a->w[TA_MARGIN0 + 3] = n / 4;
}

// Returns 1 only if the group was disposed of, after which the caller must not use it; in all
// other cases it returns 0.
int cvtRepairChart(GE* ge, CvtState* st, thing* group) {
  const int n = group ? group->chartRef : 0;
  // A group that names no chart is left as it is.
  if (n < 1 || n > ge->chartCount) return 0;
  Chart& c = ge->charts[n - 1];
  const int version = st->fileInfo.version;
  // With a header the repairs build up with age: above 420 none, up to 420 a rebuild mark, below
  // 400 also new text spacing, below 320 also the view and axis labels.
  if (cvtTest(st, kHeaderSeen)) {
    if (version > 420) return 0;
    if (version < 400) {
      for (ThingAttr* a : {&c.defaultAttr, &c.titleAttr, &c.subtitleAttr, &c.footerAttr, &c.majorHorzGridAttr,
                           &c.minorHorzGridAttr, &c.majorVertGridAttr, &c.minorVertGridAttr, &c.legend.boxAttr,
                           &c.legend.labelAttr, &c.legend.titleAttr})
        cvtRepairAttr(ge, a);
      for (auto [axes, count] : {std::pair{c.xAxes, c.xAxisCount}, std::pair{c.yAxes, c.yAxisCount},
                                 std::pair{c.zAxes, c.zAxisCount}})
        for (int i = 0; axes && i < count; i++)
          for (ThingAttr* a : {&axes[i].lineAttr, &axes[i].titleAttr, &axes[i].tickLabelAttr}) cvtRepairAttr(ge, a);
      for (int i = 0; c.groups && i < c.groupCount; i++) {
        cvtRepairAttr(ge, &c.groups[i].dataAttr);
        cvtRepairAttr(ge, &c.groups[i].dataLabelAttr);
      }
      if (version < 320) {
        const int32_t view[5] = {0, -10, -45, 50, 0};
        // The five view values go to places 0 to 4 and again to 6 to 10 of kChart3D; places 5 and
        // 11 keep what they hold.
        for (int i = 0; i < 5; i++) c.*kChart3D[i] = c.*kChart3D[i + 6] = view[i];
        for (auto [axes, count, isX] : {std::tuple{c.xAxes, c.xAxisCount, true}, std::tuple{c.yAxes, c.yAxisCount, false}})
          for (int i = 0; axes && i < count; i++) {
            ChartAxis& a = axes[i];
            // Only an axis with labels of its own whose alignment is 0 changes; z axes are not
            // visited.
            if (a.labelCount > 0 && a.labelAlign == 0) a.labelAlign = 1;
            if (isX) a.titleMovesWithAxis = a.labelsMoveWithAxis = 0;
          }
      }
    }
    c.needsRebuild = 1;
    return 0;
  }
  // Without a header the chart loses its older records, and the group is then removed or cut loose
  // from it.
  c.oldXAxisCount = c.oldYAxisCount = c.oldZAxisCount = 0;
  // Pointer and count are reset together with the freeing, so a later release of the chart does
  // not meet the old table again.
  gfree(ge, c.oldGroups);
  c.oldGroups = nullptr;
  c.oldGroupCount = 0;
  c.oldKind = 0;
  c.linkKind = 0;
  if (cvtTest(st, kRev21Form)) {
    disposeThing(ge, group, 1);
    return 1;
  }
  // The group stays in the document as an ordinary one: without its reference and its flag it no
  // longer counts as part of a chart, while the chart itself remains in ge->charts.
  group->chartRef = 0;
  group->flags[2] &= uint8_t(~F2_CHART_PART);
  return 0;
}

// The name lies inside the chart's record, so the pointer is good only while that record stays in
// place; without charts the result is null.
const char* dump_chart0(GE* ge) { return ge->charts && ge->chartCount > 0 ? ge->charts[0].name : nullptr; }
