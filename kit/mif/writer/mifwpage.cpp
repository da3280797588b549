// tofr5's document and pages: the Document statement, the master and body
// pages with the headers' and footers' text rectangles, and the flows read
// again at the end (headers and footers, footnotes).
#include "mifwstate.h"

namespace mifw {

namespace {

void PutShapeRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The first generation's rectangles before 4.00 are bounding rectangles.
  StartCommand(Earlier && FrameVer < 400 ? "BRect" : "ShapeRect");
  PutOutThous(x);
  PutOutThous(y);
  PutOutThous(w);
  PutOutThous(h);
  EndCommand();
}

void PutPenFill() {
  PutNumArg("Pen", 15);
  PutNumArg("Fill", 15);
}

// The height a header's or footer's contents need, in thousandths of an inch:
// a line for every 71 characters and every paragraph start, a frame its height
// (the text beside it when text runs around it), a table 1.2 inches.
int ScanHOF(long position) {
  const long back = Itell();
  const int done = Done;
  int lineHeight = FntPend.size * 10 / 72 + 50;
  int64_t total = lineHeight, wrapped = 0;
  int chars = 0;
  if (Iseek(position) == 0) {
    Done = 0;
    while (!Done && ErrType == 0) {
      const int c = GetIn();
      if (Done) break;
      if (c != 0) {
        if (++chars >= 71) total += lineHeight, chars = 0;
        continue;
      }
      if (!VdReadRecord() || CCode1 == HOFCONT) break;
      if (CCode1 == TBLOBJ) {
        total = 1200;
        break;
      }
      if (CCode1 == PARSTART) total += lineHeight, chars = 0;
      else if (CCode1 == FONTSIZE && FontUnits == 4) lineHeight = int16_t(IControl) * 10 / 72 + 40;
      else if (CCode1 == FRAMETYP && !VifIsZeroRecord()) {
        int frameHeight = 0;
        if (GraphFrameHasWrapping(frameHeight))
          wrapped = std::max<int64_t>(wrapped, int64_t(lineHeight) + frameHeight + 50);
        else
          total += frameHeight - lineHeight / 2;
        SkipControl();
      } else if (CCode1 == VDUNICOD) {
        while (VdReadUnicode() > 0) chars++;
        for (; chars >= 71; chars -= 71) total += lineHeight;
      }
    }
  }
  Iseek(back);
  Done = done;
  return int(std::clamp<int64_t>(std::max(total, wrapped), 0, 1000000));
}

// One header or footer of a master page: its text rectangle, whose flow is
// written after the main flow from the contents in the stream.
void DoHOF(int kind) {
  const HofRecord& r = HOF_Record[kind];
  if (!r.present) return;
  const bool header = kind % 2 == 1;
  int estimate = 0;
  for (const VdStretch& p : r.parts) estimate += ScanHOF(p.position);
  int height = estimate > kHofHeight                  ? std::min(estimate, 2000)
               : estimate >= 301 && estimate <= 499 ? kHofHeight - (kHofHeight - estimate) / 2
                                                    : kHofHeight;
  if (hofsNotInMargins) height = header ? PagCurr.tmargin : PagCurr.bmargin - 50;
  StartCommand("TextRect");
  PutNumArg("ID", TextRectNum);
  PutPenFill();
  PutPtsArg("PenWidth", 100);
  PutShapeRect(400, header ? 150 : PagCurr.height - height - 50, PagCurr.width - 800, height);
  EndCommand();
  std::vector<long> more;
  for (size_t i = 1; i < r.parts.size(); i++) more.push_back(r.parts[i].position);
  tflowLL.push_back({TextRectNum++, r.parts.front().position, 0, kind, more});
}

}  // namespace

// Contents met again add to their kind's flow, after those before them,
// unless they repeat contents the kind has (a header each section gives
// again); those of every page stand on the left and the right pages, before
// or after the pages' own. The contents are read again when the master pages'
// flows are written.
void StoreHofCont(int kind) {
  if (kind < 1 || kind > 8) {
    SkipControl();
    return;
  }
  const long at = Itell();
  SkipControl();
  const VdStretch part{at, Itell() - at};
  HofRecord& own = HOF_Record[kind];
  if (VdRepeatsStretch(own.parts, part)) return;
  if (kind <= 2) {
    for (int other : {kind + 2, kind + 4}) {
      HofRecord& r = HOF_Record[other];
      if (!VdRepeatsStretch(r.parts, part)) r.present = 1, r.parts.push_back(part);
    }
  } else if (kind <= 6) {
    hofOneSide = 1;
  }
  own.present = 1;
  own.parts.push_back(part);
  const long back = Itell();
  Iseek(at);
  GraphNoteFramesOfGroup(HOFCONT, kind % 2 == 1 ? 2 : 4);
  Iseek(back);
}

void PutFootRef() {
  StartInLine();
  PutNumArg("FNote", curFtnNum);
  curFtnRef = curFtnNum++;
}

// The notes flow: every stored footnote's contents read again from the stream.
void PutOutNotes() {
  StartCommand("Notes");
  for (int i = 0; i < FNotes && ErrType == 0; i++) {
    PgfPend = PgfNotes;
    FntPend = FntNotes;
    FontGen++;
    StartCommand("FNote");
    PutNumArg("ID", FNoteList[i].number);
    if (Iseek(FNoteList[i].position) != 0) break;
    Done = 0;
    ReadGroupText(InFootnote);
  }
  Done = 0;
  EndCommand();
}

int32_t TextWidth() { return PagCurr.width - PagCurr.lmargin - PagCurr.rmargin; }

// The document's page layout, page numbering, change bars and footnote
// settings.
void PutDocument() {
  static const char* const kNumStyles[] = {"Arabic", "UCRoman", "LCRoman", "UCAlpha", "LCAlpha", "Custom"};
  static const char* const kChangeBarPlaces[] = {"LeftOfCol", "RightOfCol", "NearestEdge", "FurthestEdge"};
  StartCommand("Document");
  StartCommand("DPageSize");
  PutOutThous(PagCurr.width);
  PutOutThous(PagCurr.height);
  EndCommand();
  StartCommand("DMargins");
  PutOutThous(PagCurr.lmargin);
  // A page without margins still states a top margin of a thousandth.
  PutOutThous(!PagCurr.lmargin && !PagCurr.tmargin && !PagCurr.bmargin && !PagCurr.rmargin ? 1 : PagCurr.tmargin);
  PutOutThous(PagCurr.rmargin);
  PutOutThous(PagCurr.bmargin);
  EndCommand();
  PutNumArg("DColumns", 1);
  PutThousArg("DColumnGap", 250);
  PutNumArg("DStartPage", DocFirstPage);
  PutKeyword("DPageNumStyle", kNumStyles[DocPageNumStyle % 5]);
  // A header or footer of left or right pages alone shows only on a document of two sides.
  const bool twoSided = DocTwoSided || hofOneSide;
  PutKeyword("DTwoSides", twoSided ? "Yes" : "No");
  if (twoSided) PutKeyword("DParity", DocFirstLeft ? "FirstLeft" : "FirstRight");
  PutKeyword("DChBarPosition", kChangeBarPlaces[DocChangeBar & 3]);
  if (!Earlier) {
    const int style = ftnNumStyle < 0 ? 0 : ftnNumStyle;
    PutQuoted("DFNoteTag", "Footnote");
    PutKeyword("DFNoteRestart", "PerFlow");
    PutNumArg("FNoteStartNum", ftnStartNum > 0 ? ftnStartNum : 1);
    PutKeyword("DFNoteNumStyle", kNumStyles[style % 6]);
    if (style == 5) PutQuoted("DFNoteLabels", "*");
    PutQuoted("DFNoteNumberPrefix", "");
    PutQuoted("DFNoteNumberSuffix", ".  ");
    PutQuoted("DTblFNoteTag", "TableFootnote");
    PutKeyword("DTblFNoteNumStyle", kNumStyles[style % 6]);
    PutQuoted("DTblFNoteLabels", "*");
    PutQuoted("DTblFNoteNumberPrefix", "");
    PutQuoted("DTblFNoteNumberSuffix", ".  ");
    PutKeyword("DShowAllConditions", "No");
    PutKeyword("DDisplayOverrides", "Yes");
  }
  EndCommand();
}

// The text rectangle of a body or hidden page: the page within its margins.
void PutPageTextRect(int id) {
  StartCommand("TextRect");
  PutNumArg("ID", id);
  PutShapeRect(PagCurr.lmargin, PagCurr.tmargin, PagCurr.width - PagCurr.lmargin - PagCurr.rmargin,
               PagCurr.height - PagCurr.tmargin - PagCurr.bmargin);
  if (!Earlier) {
    PutNumArg("TRNumColumns", PagCurr.columns);
    PutThousArg("TRColumnGap", PagCurr.gap < 0 ? 250 : PagCurr.gap);
  }
  EndCommand();
}

// Three master pages carry the headers and footers (left, right and first
// page), one body page the main text rectangle.
void PutPages() {
  PagCurr.tmargin = std::max(PagCurr.tmargin, 500);
  PagCurr.bmargin = std::max(PagCurr.bmargin, 500);
  const struct {
    const char* type;
    const char* tag;
    int kind;
  } masters[] = {{" LeftMasterPage", "Left", 3}, {" RightMasterPage", "Right", 5}, {" OtherMasterPage", "First", 7}};
  for (const auto& m : masters) {
    StartCommand("Page");
    PutArgText("PageType", m.type);
    PutNamedArg("PageTag", m.tag);
    StartCommand("PageSize");
    PutOutThous(PagCurr.width);
    PutOutThous(PagCurr.height);
    EndCommand();
    const bool sides = m.kind != 7;
    for (int kind : {m.kind, m.kind + 1}) {
      if (sides) PutPenFill();
      DoHOF(kind);
    }
    if (sides) PutPenFill();
    EndCommand();
  }
  StartCommand("Page");
  PutArgText("PageType", " BodyPage");
  StartCommand("PageSize");
  PutOutThous(PagCurr.width);
  PutOutThous(PagCurr.height);
  EndCommand();
  // The one body page is the first: a first-page header or footer puts it on
  // the first page's master, and the pages made after it take the others. With
  // headers or footers of the others too, it stays on theirs, which a reader of
  // the one body page would lose otherwise: the first-page ones are then left
  // to their master page, with a note.
  const bool first = HOF_Record[7].present || HOF_Record[8].present;
  bool others = false;
  for (int kind = 1; kind <= 6; ++kind) others = others || HOF_Record[kind].present;
  if (first && others)
    ReportLoss("A first-page header or footer was written on the first page's master page, which the document's "
               "page does not use: it takes the master page of the other headers and footers.\n");
  PutNamedArg("PageBackground", first && !others ? "First" : "Default");
  PutPageTextRect(1);
  EndCommand();
  for (HofRecord& r : HOF_Record) r = {};
  if (!Earlier) PutHiddenPage();
}

// A flow without text still names the rectangle it starts in.
void PutEmptyFlowPara(int id) {
  StartCommand("Para");
  StartCommand("ParaLine");
  PutNumArg("TextRectID", id);
  EndCommand();
  EndCommand();
}

// The flows of the headers and footers, each read again from its contents in
// the paragraph and font of the document's defaults.
void PutOutTFlows() {
  for (const TFlow& f : tflowLL) {
    if (ErrType) return;
    StartCommand("TextFlow");
    if (Iseek(f.position) != 0) return;
    Done = 0;
    InPara = InString = InPLine = InDQuote = ExtraSpace = NewForm = 0;
    PgfPend = PgfDefault;
    FntPend = FntCurr = FntDefault;
    FontGen++;
    docTFlowID = f.id;
    InHofFlow = 1;
    InRectFlow = f.rect;
    CurHofKind = f.hofKind;
    ReadLoop();
    for (long at : f.more) {
      if (ErrType || Iseek(at) != 0) break;
      Done = 0;
      EndPara();
      ReadLoop();
    }
    CloseHidden();
    InHofFlow = InRectFlow = CurHofKind = 0;
    EndPara();
    if (docTFlowID) PutEmptyFlowPara(docTFlowID);  // contents without text
    docTFlowID = 0;
    EndCommand();
  }
  Done = 0;
}

}  // namespace mifw
