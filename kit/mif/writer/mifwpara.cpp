// tofr5's paragraphs: the paragraph formats and their catalog, tab stops, a
// paragraph's opening (its Pgf statement against its format) and end, and the
// look-ahead over a paragraph for what its format must say.
#include "mifwstate.h"

namespace mifw {

namespace {

Font FntBeforeFormat;  // the running font while a format is defined

const char* const AlignNames[] = {"Left", "Right", "Center", "LeftRight"};

// The catalog entry of a tag: mode 2 defines it (an entry already used keeps
// its definition), mode 1 calls it and marks it used. A tag not yet known is
// added with the pending record. Returns the entry's record.
const Pgf& RetrievePgfDef(const char* tag, int mode) {
  for (PgfEntry& e : pgfLL) {
    if (strcmp(e.pgf.tag, tag) != 0) continue;
    if (mode == 2 && !e.used) e.pgf = PgfPend;
    if (mode == 1) e.used = true;
    return e.pgf;
  }
  if (pgfLL.size() >= kMaxPgfFormats) return PgfPend;
  pgfLL.push_back({PgfPend, mode == 1});
  snprintf(pgfLL.back().pgf.tag, sizeof pgfLL.back().pgf.tag, "%s", tag);
  return pgfLL.back().pgf;
}

// Leading is what the line spacing leaves above the type.
void SetLeading(Pgf& pgf, const Font& f) {
  int typeSize = (f.size + 2) / 5;
  pgf.leading = LineSpaceSize > typeSize ? LineSpaceSize - typeSize : 0;
}

const char* const TabTypeNames[] = {"Left", "Right", "Center", "Left", "Decimal", "Left"};

void PutTabStops(const Pgf& pgf) {
  if (pgf.ntabs == 0) return;
  PutNumArg("PgfNumTabs", pgf.ntabs);
  for (int i = 0; i < pgf.ntabs; i++) {
    StartCommand("TabStop");
    PutThousArg("TSX", pgf.tabX[i]);
    StartCommand("TSType");
    PutOutCh(' ');
    PutOutString(TabTypeNames[pgf.tabType[i] % 6]);
    EndCommand();
    // A leader stays in force for the stops that follow until another is
    // stated; a stop without one states the thin space.
    const uint8_t leader = pgf.tabLeader[i];
    const bool blank = leader == 0 || leader == ' ';
    if (!blank || LastTSLeader != ' ') {
      StartCommand("TSLeaderStr");
      if (blank) {
        PutOutString(" `\\x12 '");
      } else {
        const char text[2] = {char(leader), 0};
        PutStringArg(text);
      }
      EndCommand();
      LastTSLeader = blank ? ' ' : leader;
    }
    EndCommand();
  }
}

const char* const PlacementNames[] = {"Anywhere", "ColumnTop", "PageTop", "LPageTop", "RPageTop"};
const char* const LineSpacingNames[] = {"Fixed", "Proportional", "Floating"};

// A body paragraph while the text stands in one column of a page of several
// spans all of them; the earlier generation has no such style.
bool Straddles() { return !Earlier && !InTbl && !InCell && !InHofFlow && PagCurr.columns > 1 && currPcols == 1; }

// The stops' three tables lie one after the other: one compare takes them all.
constexpr size_t kTabTables = offsetof(Pgf, tabLeader) + sizeof(Pgf::tabLeader) - offsetof(Pgf, tabX);
static_assert(offsetof(Pgf, tabType) == offsetof(Pgf, tabX) + sizeof(Pgf::tabX) &&
                  offsetof(Pgf, tabLeader) == offsetof(Pgf, tabType) + sizeof(Pgf::tabType),
              "the stops' tables follow each other");
bool SameTabs(const Pgf& p, const Pgf& q) { return p.ntabs == q.ntabs && !memcmp(p.tabX, q.tabX, kTabTables); }

// A paragraph format's statements in MIF's order: all of them (ref null, the
// catalog), or only those in which the record differs from ref (a paragraph's
// overrides); the autonumber and placement style are always stated.
void PutPgfFields(const Pgf& p, const Pgf* ref) {
  auto diff = [&](int a, int b) { return !ref || a != b; };
  const std::pair<const char*, int> inds[] = {
      {"PgfLIndent", p.leftIndent()}, {"PgfFIndent", p.firstIndent()}, {"PgfRIndent", p.rind}};
  const int refInds[] = {ref ? ref->leftIndent() : 0, ref ? ref->firstIndent() : 0, ref ? ref->rind : 0};
  for (size_t i = 0; i < 3; i++) {
    if (!diff(inds[i].second, refInds[i])) continue;
    StartCommand(inds[i].first);
    PutOutThous(inds[i].second);
    EndCommand();
  }
  if (diff(p.align, ref ? ref->align : 0)) PutKeyword("PgfAlignment", AlignNames[p.align & 3]);
  if (diff(p.placement, ref ? ref->placement : 0)) PutKeyword("PgfPlacement", PlacementNames[p.placement % 5]);
  const std::pair<const char*, int> spaces[] = {{"PgfSpBefore", p.spBefore}, {"PgfSpAfter", p.spAfter}};
  const int refSpaces[] = {ref ? ref->spBefore : 0, ref ? ref->spAfter : 0};
  for (size_t i = 0; i < 2; i++) {
    if (!diff(spaces[i].second, refSpaces[i])) continue;
    StartCommand(spaces[i].first);
    PutOutTwips(spaces[i].second);
    EndCommand();
  }
  if (diff(p.withPrev, ref ? ref->withPrev : 0)) PutKeyword("PgfWithPrev", p.withPrev ? "Yes" : "No");
  if (diff(p.withNext, ref ? ref->withNext : 0)) PutKeyword("PgfWithNext", p.withNext ? "Yes" : "No");
  if (diff(p.blockSize, ref ? ref->blockSize : 0)) {
    PutNumArg("PgfBlockSize", p.blockSize);
  }
  if (ref) PutAutoNumLines();
  else PutKeyword("PgfAutoNum", "No");
  if (diff(p.lineSpacing, ref ? ref->lineSpacing : 0))
    PutKeyword("PgfLineSpacing", LineSpacingNames[p.lineSpacing % 3]);
  if (diff(p.leading, ref ? ref->leading : 0)) {
    PutTwipsArg("PgfLeading", p.leading);
  }
  if (diff(p.hyphenate != 0, ref ? ref->hyphenate != 0 : 0)) {
    PutKeyword("PgfHyphenate", p.hyphenate ? "Yes" : "No");
    if (p.hyphenate && p.hyphenMax) {
      PutNumArg("HyphenMaxLines", p.hyphenMax);
    }
  }
  static const char* const kCellAligns[] = {"Top", "Bottom", "Middle"};
  if (!Earlier && (ref ? p.cellAlignSet : 1))
    PutKeyword("PgfCellAlignment", p.cellAlignSet ? kCellAligns[p.cellAlign % 3] : "Middle");
  PutKeyword("PgfPlacementStyle", Straddles() ? "StraddleNormalOnly" : "Normal");
  if (!ref || !SameTabs(p, *ref)) {
    if (p.ntabs == 0) {
      PutNumArg("PgfNumTabs", 0);
    }
    PutTabStops(p);
  }
}

// What a paragraph's Pgf statement is made from when its tab stops are those of
// its format and it starts no autonumber: the fields PutPgfFields compares, of
// the paragraph and of its format, and whether it straddles.
struct PgfDiff {
  struct Fields {
    int ind[3], align, placement, spBefore, spAfter, withPrev, withNext, blockSize, lineSpacing, leading, hyphenate,
        hyphenMax, cellAlign, cellAlignSet;
    explicit Fields(const Pgf& p)
        : ind{p.leftIndent(), p.firstIndent(), p.rind}, align(p.align), placement(p.placement), spBefore(p.spBefore),
          spAfter(p.spAfter), withPrev(p.withPrev), withNext(p.withNext), blockSize(p.blockSize),
          lineSpacing(p.lineSpacing), leading(p.leading), hyphenate(p.hyphenate), hyphenMax(p.hyphenMax),
          cellAlign(p.cellAlign), cellAlignSet(p.cellAlignSet) {}
    Fields() = default;
    // The fields are compared and hashed as the bytes they are, eight at a time.
    bool operator==(const Fields& o) const { return memcmp(this, &o, sizeof o) == 0; }
    uint32_t hash() const {
      const char* b = reinterpret_cast<const char*>(this);
      uint64_t h = uint32_t(cellAlignSet);
      for (size_t at = 0; at + 8 <= sizeof *this; at += 8) {
        uint64_t w;
        memcpy(&w, b + at, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
      }
      return uint32_t(h >> 32);
    }
  };
  static_assert(std::has_unique_object_representations_v<Fields>, "fields compare byte by byte");
  Fields p, form;
  bool straddles = false;
  bool operator==(const PgfDiff& o) const { return p == o.p && form == o.form && straddles == o.straddles; }
};
// A paragraph's opening statements are made from its Pgf statement's fields
// and its tag.
struct ParaHead {
  struct Of {
    const PgfDiff& pgf;
    const char* tag;
  };
  PgfDiff pgf;
  char tag[kTagArea + 1] = "";
  bool operator==(const Of& o) const { return pgf == o.pgf && !strcmp(tag, o.tag); }
  ParaHead& operator=(const Of& o) {
    pgf = o.pgf;
    snprintf(tag, sizeof tag, "%s", o.tag);
    return *this;
  }
  // The tag's first eight bytes up to its end: the rest of the tag's area may
  // hold anything.
  static uint32_t tagHash(const char* tag) {
    uint64_t w;
    memcpy(&w, tag, 8);
    const uint64_t zeros = (w - 0x0101010101010101u) & ~w & 0x8080808080808080u;
    if (zeros) w &= (zeros & -zeros) - 1;
    return uint32_t((w * 0x9E3779B97F4A7C15u) >> 32);
  }
};
static_assert(sizeof(Pgf::tag) == sizeof(ParaHead::tag), "a paragraph's tag fits the key whole");
LinesKept<ParaHead, 64> gParaHeads;

// A paragraph's opening: the Para statement, its tag, the Pgf statement that
// sets it apart from its format, and its first line's statement left open.
void PutParaHead(const Pgf& p, const Pgf& form) {
  auto make = [&] {
    StartCommand("Para");
    PutPgfTag(p.tag);
    StartCommand("Pgf");
    PutPgfFields(p, &form);
    EndCommand();
    if (!InPLine) StartCommand("ParaLine");
  };
  if (InPLine || AnumPending.set || !SameTabs(p, form)) return make();
  const PgfDiff key{PgfDiff::Fields(p), PgfDiff::Fields(form), Straddles()};
  // The format is the tag's (the key holds its fields all the same).
  gParaHeads.put(ParaHead::Of{key, p.tag},
                 ((uint32_t(CommandLevel) * 31 + key.p.hash()) * 31 + key.straddles) * 31 + ParaHead::tagHash(p.tag),
                 make);
}

// The pending paragraph's stops before an alignment to the right margin added
// one to them, given back once its Pgf statement is written.
struct TabStops {
  int n;
  int x[kTabStops];
  uint8_t type[kTabStops], leader[kTabStops];
  void save(const Pgf& p) {
    n = p.ntabs;
    memcpy(x, p.tabX, sizeof x), memcpy(type, p.tabType, sizeof type), memcpy(leader, p.tabLeader, sizeof leader);
  }
  void restore(Pgf& p) const {
    p.ntabs = n;
    memcpy(p.tabX, x, sizeof x), memcpy(p.tabType, type, sizeof type), memcpy(p.tabLeader, leader, sizeof leader);
  }
} StopsBeforeLeader;

// An empty paragraph over all columns, with no space around it, which MIF ends
// the columns above with: the paragraph that follows begins the next run.
void WriteEmptyStradPara() {
  StartCommand("Para");
  PutPgfTag(PgfPend.tag);
  StartCommand("Pgf");
  PutTwipsArg("PgfSpBefore", 0);
  PutTwipsArg("PgfSpAfter", 0);
  PutKeyword("PgfPlacementStyle", "StraddleNormalOnly");
  EndCommand();
  StartCommand("ParaLine");
  StartString();
  PutOutCh(' ');
  EndString();
  EndCommand();
  EndCommand();
}

// A right stop at pos with the fill character (0 none) for an alignment to the
// right margin: no stop lies between the one before it (at from) and it.
void PutLeaderStop(int32_t from, int32_t pos, int fill) {
  Pgf& p = PgfPend;
  int n = 0;
  for (int i = 0; i < p.ntabs; i++) {
    if (p.tabX[i] > from && p.tabX[i] <= pos) continue;
    p.tabX[n] = p.tabX[i], p.tabType[n] = p.tabType[i], p.tabLeader[n] = p.tabLeader[i], n++;
  }
  p.ntabs = n;
  if (p.ntabs >= kTabStops) return;
  int at = 0;
  while (at < p.ntabs && p.tabX[at] < pos) at++;
  for (int i = p.ntabs; i > at; i--)
    p.tabX[i] = p.tabX[i - 1], p.tabType[i] = p.tabType[i - 1], p.tabLeader[i] = p.tabLeader[i - 1];
  p.tabX[at] = pos, p.tabType[at] = 1, p.tabLeader[at] = uint8_t(fill >= 33 && fill <= 126 ? fill : 0);
  p.ntabs++;
}

// What the paragraph about to start holds further on, up to its end: a page
// reference, and alignments to the right margin (with the leader character
// the stream gave before them), which need a right stop in its format.
// The records the paragraph look-ahead acts on; any other record lying whole in
// the buffer is stepped over by its length, unread.
constexpr std::array<bool, 256> kLookAheadCodes = [] {
  std::array<bool, 256> t{};
  for (int c : {PARSTART, FORMCALL, PAGBREAK, COLCONT, VDUNICOD, X_REF, ALEADER, ALIGNTYP, TABALIGN, TABCOMMA,
                FRAMETYP, TBLOBJ, FTNCONT, HOFCONT, TABDEF, FORMDEF, PROGBLK})
    t[size_t(c)] = true;
  for (int c = TABLEFT; c <= TABSPECL; c++) t[size_t(c)] = true;
  return t;
}();
// Where the pass over the text stops: those records and the extended ones.
constexpr std::array<bool, 256> kLookAheadStops = [] {
  std::array<bool, 256> t = kLookAheadCodes;
  t[VIF_EXTENDED] = true;
  return t;
}();

void LookAheadParagraph() {
  pgfHasPgRef = LeaderPos = 0;
  const long back = Itell();
  const int done = Done;
  // The record in hand is saved only once a record is read: most paragraphs
  // hold none the look-ahead reads, and its room is not even cleared for them.
  const int unicodeIn = VdUnicodeIn;
  alignas(SavedRecord) unsigned char savedRoom[sizeof(SavedRecord)];
  SavedRecord* saved = nullptr;
  int fill = AlignFillCh;
  int32_t lastTab = 0;
  while (VdUnicodeIn && VdReadUnicode() > 0) {  // the rest of a run the paragraph starts in
  }
  while (!Done && ErrType == 0) {
    // Text bytes other than the paragraph's end are passed over in runs, and
    // the records it does not act on that lie whole in the buffer with them,
    // by their length: what the loop below does with them, without its checks.
    if (!Done && IRead >= 0 && IRead < ILimit) {
      const long held = IDone ? ILast : ILast + 1;
      IRead += long(
          ParaLookAheadSpan(InBuf + IRead, size_t(ILimit - IRead), size_t(held - IRead), kLookAheadStops.data()));
    }
    const int c = GetIn();
    if (Done || c == 13) break;
    if (c != 0) continue;
    if (VifRecordHeld() && !kLookAheadCodes[InBuf[IRead]]) {
      IRead += 2 + InBuf[IRead + 1];
      continue;
    }
    if (!saved) saved = new (savedRoom) SavedRecord, saved->unicodeIn = unicodeIn;
    if (!VdReadRecord()) break;
    const int code = CCode1;
    if (code == PARSTART || code == FORMCALL || code == PAGBREAK || code == COLCONT) break;
    if (code == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (code == X_REF && BControl == 13) {
      pgfHasPgRef = 1;
    } else if (code == ALEADER) {
      fill = BControl;
    } else if (code == ALIGNTYP && (BControl == 7 || BControl == 1) && !LeaderPos && !InTbl) {
      LeaderPos = std::max(1, TextWidth() - PgfPend.rind);
      StopsBeforeLeader.save(PgfPend);
      PutLeaderStop(lastTab, LeaderPos, BControl == 7 ? fill : 0);
    } else if ((code >= TABLEFT && code <= TABSPECL) || code == TABALIGN || code == TABCOMMA) {
      lastTab = std::max(lastTab, SetThousValue(TabUnits));
    } else if ((code == FRAMETYP || code == TBLOBJ || code == FTNCONT || code == HOFCONT || code == TABDEF ||
                code == FORMDEF || code == PROGBLK) && !VifIsZeroRecord()) {
      SkipControl();
    }
  }
  if (Iseek(back) == 0) Done = done;
  if (saved) saved->restore();
  else VdUnicodeIn = unicodeIn;
}

}  // namespace

void PutPgfTag(const char* tag) {
  PutNamedArg("PgfTag", tag);
}

// A tab in the text: a tab character, before 2.00 a tab code in the string.
void PutTab() {
  StartText();
  if (Below2()) return PutOutString("\\x09 ");
  EndString();
  PutArgText("Char", " Tab");
}

// A tab record: inside a tab definition a stop of the pending paragraph (the
// first 39 kept), in the text a tab character.
void SetTab(int code) {
  int32_t x = SetThousValue(TabUnits);
  if (InTabDef) {
    if (PgfPend.ntabs < kTabStops && x > 0) {
      PgfPend.tabX[PgfPend.ntabs] = x;
      PgfPend.tabLeader[PgfPend.ntabs] = uint8_t(TabFillCh >= 32 && TabFillCh <= 126 ? TabFillCh : 0);
      PgfPend.tabType[PgfPend.ntabs++] = uint8_t(code == TABALIGN ? 4 : code - TABLEFT);
    }
    return;
  }
  if (x > 0) PutTab();
}

void StartPara() {
  // A paragraph at the top of the flow or of a page or column takes no space
  // from empty lines before it, nor a space before of its own.
  const int spBefore = PgfPend.spBefore;
  if (firstFlow || PgfPend.placement != 0) ExtraSpace = 0;
  if (PgfPend.placement != 0) PgfPend.spBefore = 0;
  if (ExtraSpace > 0) PgfPend.spBefore += ExtraSpace;
  ExtraSpace = 0;
  NewForm = 0;
  PageSizeSet = 1;
  // In a cell the paragraph takes the cell's alignment and stays within the
  // cell; a title has no space around it.
  if (InCell || InTitle) {
    if (InTitle) PgfPend.spBefore = PgfPend.spAfter = 0;
    PgfPend.cellAlign = cellVertAlign - 4, PgfPend.cellAlignSet = 1;
    PgfPend.lind = std::min(PgfPend.lind, 2500);
    PgfPend.find = std::min(PgfPend.find, 2500);
    PgfPend.hang = std::min(PgfPend.hang, 2500);
    PgfPend.rind = 0;
  } else {
    PgfPend.cellAlignSet = 0;
  }
  LookAheadANumber();
  LookAheadParagraph();
  SetLeading(PgfPend, FntPend);
  const Pgf& form = RetrievePgfDef(PgfPend.tag, 1);
  // Columns that stand side by side (a column type): the text going back to the
  // first column while it stands in several ends the run of columns above with
  // an empty paragraph over all of them; going on to a later column while it
  // stands in one starts the paragraph at a column's top.
  const bool bodyText = !InCell && !InTitle && !InHofFlow && !InRectFlow;
  if (!Earlier && bodyText && ColumnChange && !newColumns && ColumnNumber != 0 && ColumnType != 0) {
    if (ColumnNumber == 1 && currPcols >= 2) WriteEmptyStradPara();
    else if (ColumnNumber >= 2 && currPcols == 1 && ColumnNumber <= PagCurr.columns) PgfPend.placement = 1;
  }
  ColumnChange = 0;
  PutParaHead(PgfPend, form);
  // A stop the paragraph's alignment to the right margin adds is its own.
  if (LeaderPos) StopsBeforeLeader.restore(PgfPend);
  // The format's font is the paragraph's; the running font is stated against it.
  FntCurr = form.font;
  PgfPend.placement = 0;  // a break is carried by one paragraph only
  PgfPend.spBefore = spBefore;
  InPara = InPLine = 1;
  if (docTFlowID) {
    PutNumArg("TextRectID", docTFlowID);
    docTFlowID = 0;
  } else if (firstFlow && !InHofFlow) {
    PutNumArg("TextRectID", 1);
    firstFlow = 0;
  }
  PutOutIndexTokens();
  FontGen++;
}

void EndPara() {
  pgfHasPgRef = LeaderPos = 0;
  if (!InPara) return;
  CloseMarker();
  // The string, the line and the paragraph closed in one run.
  EndCommands((InString != 0) + (InPLine != 0) + 1, InString ? "'" : "");
  InString = InPLine = InPara = InDQuote = 0;
}

// A paragraph end in the text. Without a paragraph it is an empty line, whose
// height goes before the next paragraph; after a format call that no text
// followed it is a paragraph of one blank.
void EndTextPara() {
  if (InPara) return EndPara();
  if (!NewForm) {
    ExtraSpace += LineSpaceSize;
    return;
  }
  StartText();
  PutOutCh(' ');
  EndPara();
}

// The words before a page reference ("on page", "see page", ...) are the
// reference's own: at such words the text keeps what comes before "page" and
// drops "page" with one blank after it. Returns the bytes taken (0 none).
long DropPageWord() {
  static const char* const kWords[] = {"on page", "On page", "to page", "see page", "See page"};
  const long have = std::min(ILimit, ILast + 1) - IRead;
  for (const char* w : kWords) {
    const long n = long(strlen(w));
    if (have < n + 1 || memcmp(InBuf + IRead, w, size_t(n)) != 0) continue;
    pgfHasPgRef = 0;
    const long p = n - 4;  // "page" starts here
    StartText();
    PutOutRun(InBuf + IRead, size_t(p));
    IRead += n;
    if (IRead <= ILast && InBuf[IRead] == ' ') IRead++;
    return n;
  }
  return 0;
}

void PutPgfCatalog() {
  StartCommand(Below2() ? "Catalog" : "PgfCatalog");
  if (std::none_of(pgfLL.begin(), pgfLL.end(), [](const PgfEntry& e) { return e.used; })) pgfLL.front().used = true;
  for (const PgfEntry& e : pgfLL) {
    if (!e.used) continue;
    StartCommand("Pgf");
    PutPgfTag(e.pgf.tag);
    StartCommand(Below2() ? "Font" : "PgfFont");
    PutFontFields(e.pgf.font, nullptr);
    EndCommand();
    PutPgfFields(e.pgf, nullptr);
    EndCommand();
  }
  EndCommand();
}

// A definition fills the pending records from defaults; the running text's
// font and a pending page break are set aside meanwhile.
void BeginFormat() {
  if (!strncmp(SControl, "Normal, default division", 23)) {
    SkipControl();
    return;
  }
  InFormat = 1;
  preFmtPgfPlace = PgfPend.placement;
  FntBeforeFormat = FntPend;
  PgfPend = PgfDefault;
  FntPend = FntDefault;
  NameForm(PgfPend.tag, SControl);
}

void EndFormat() {
  if (!InFormat) return;
  InFormat = 0;
  PgfPend.font = FntPend;
  SetLeading(PgfPend, FntPend);
  RetrievePgfDef(PgfPend.tag, 2);
  PgfPend = PgfDefault;
  PgfPend.placement = preFmtPgfPlace;
  FntPend = FntBeforeFormat;
  FontGen++;
}

// A call: the format's record becomes the pending paragraph's, its font the
// running font; a pending page break stays.
void UseFormat() {
  int placement = PgfPend.placement;
  PgfPend = PgfDefault;
  NameForm(PgfPend.tag, SControl);
  PgfPend.font = FntPend;  // a format never defined takes the running font
  PgfPend = RetrievePgfDef(PgfPend.tag, 1);
  PgfPend.placement = placement;
  PgfPend.resetIndents();
  FntPend = PgfPend.font;
  NewForm = 1;
  FontGen++;
}

// A new document repeats none of the last one's paragraph openings.
void ForgetParaHeads() { gParaHeads.forget(); }

}  // namespace mifw
