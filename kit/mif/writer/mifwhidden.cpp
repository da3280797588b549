// tofr5's hidden text: hidden blocks and HTML tags moved into a hidden text
// flow kept in a side file, with the conditions that hide it.
#include "mifwstate.h"

namespace mifw {

namespace {

void PutHiddenMarker(char sign, int n) {
  StartCommand("Marker");
  PutNumArg("MType", 10);
  char text[16];
  snprintf(text, sizeof text, "%c%d", sign, n);
  PutQuoted("MText", text);
  if (sign != '+') PutQuoted("MCurrPage", "HIDDEN");
  EndCommand();
}

// Output to the side file at the hidden flow's nesting, the body's paragraph
// set aside; the file and its flow's opening are made the first time. False
// when the file cannot be made.
bool ToSideFile() {
  if (!conditFP) {
    conditFP = CreateTempFile(conditFile);
    if (!conditFP) return ReportError(VD_ERR_OPEN_DST), false;
  }
  HiddenBody = {TempFile, OutToTemp, CommandLevel, Column, InPara, InPLine, InString, InDQuote, firstFlow, FntCurr};
  UseTempFile(conditFP);
  SetOutTemp();
  CommandLevel = 0;
  Column = 0;
  if (!conditStarted) {
    StartCommand("TextFlow");
    PutQuoted("TFTag", "HIDDEN");
    StartCommand("Notes");
    EndCommand();
    conditStarted = 1;
  } else {
    CommandLevel = 1;
  }
  InPara = InPLine = InString = InDQuote = 0;
  return true;
}

void BackToBody() {
  UseTempFile(HiddenBody.temp);
  if (!HiddenBody.outToTemp) SetOutStd();
  CommandLevel = HiddenBody.level, Column = HiddenBody.column;
  InPara = HiddenBody.inPara, InPLine = HiddenBody.inPLine, InString = HiddenBody.inString;
  InDQuote = HiddenBody.inDQuote, firstFlow = HiddenBody.firstFlow;
  FntCurr = HiddenBody.fntCurr;
  FontGen++;
}

// The hidden flow's paragraph for one piece, open in its line after "-N".
void StartHiddenPara(const char* condition, bool endCond) {
  StartCommand("Para");
  PutPgfTag(PgfPend.tag);
  if (endCond) PutKeyword("PgfEndCond", "Yes");
  StartCommand("ParaLine");
  if (!conditRectNamed) {
    PutNumArg("TextRectID", kConditTRectID);
    conditRectNamed = 1;
  }
  InPara = InPLine = 1;
  FntCurr = FntDefault;
  FontGen++;
  if (condition) {
    StartCommand("Conditional");
    PutQuoted("InCondition", condition);
    EndCommand();
    PutHiddenMarker('-', conditNum);
  }
}

}  // namespace

void Ofr5WriteCondition(int code) {
  if (VifIsZeroRecord()) return;
  std::string tag;
  if (code == HTML_TAG) {
    if (!HasText()) return;
    tag = std::string(SControl, strnlen(SControl, 256));
    // Inside a hidden block (one whose end a damaged stream lost, too) the
    // output is already the hidden flow's: the tag's text goes with the block,
    // where a second move to the side file took the side file for the body.
    if (InHidden) {
      StartText();
      for (char c : tag) PutTextChar(static_cast<unsigned char>(c));
      return;
    }
  }
  StartInLine();
  PutHiddenMarker('+', ++conditNum);
  if (!ToSideFile()) return;
  StartHiddenPara(code == HTML_TAG ? "vdHTML" : "Comment", true);
  if (code == HTML_TAG) {
    StartString();
    for (char c : tag) PutTextChar(static_cast<unsigned char>(c));
    EndString();
    PutHiddenMarker('=', conditNum);
    EndCommand();  // ParaLine
    EndCommand();  // Para
    BackToBody();
    useHTML = 1;
    return;
  }
  InHidden = 1;
  useComments = 1;
}

void Ofr5WriteHideBlock() {
  if (!VifIsZeroRecord()) {
    if (InHidden) return;  // a hidden block inside one goes with it
    return Ofr5WriteCondition(HIDE_BLK);
  }
  CloseHidden();
}

// The end of a hidden block; also of one whose group never closed before the
// end of the stream or of the cell, note or flow that holds it.
void CloseHidden() {
  if (!InHidden) return;
  StartInLine();
  PutHiddenMarker('=', conditNum);
  EndPara();
  BackToBody();
  InHidden = 0;
}

// The hidden page, when hidden text or HTML tags were moved: the rectangle of
// the hidden flow; the flow gets its last paragraph, the unconditional one.
void PutHiddenPage() {
  if (!useComments && !useHTML) return;
  StartCommand("Page");
  PutKeyword("PageType", "HiddenPage");
  PutQuoted("PageTag", "HIDDEN");
  PutPageTextRect(kConditTRectID);
  EndCommand();
  if (!ToSideFile()) return;
  StartHiddenPara(nullptr, false);
  StartCommand("Unconditional");
  EndCommand();
  EndCommand();  // ParaLine
  EndCommand();  // Para
  BackToBody();
}

void Ofr5WriteConditionCat() {
  if (!useComments && !useHTML) return;
  StartCommand("ConditionCatalog");
  const struct {
    bool used;
    const char *tag, *style, *color;
  } conditions[] = {{useComments != 0, "Comment", "CUnderline", "Red"},
                    {useHTML != 0, "vdHTML", "CAsIs", "htmlColor"}};
  for (const auto& c : conditions) {
    if (!c.used) continue;
    StartCommand("Condition");
    PutQuoted("CTag", c.tag);
    PutKeyword("CState", "CHidden");
    PutKeyword("CStyle", c.style);
    PutQuoted("CColor", c.color);
    EndCommand();
  }
  EndCommand();
  PutLineEnd(1);
}

// The hidden flow behind the other flows; its TextFlow is closed behind it.
void CopyConditionFile() {
  if (!conditFP) return;
  FILE* temp = TempFile;
  UseTempFile(conditFP);
  if (fseek(conditFP, 0, SEEK_END) == 0) CopyTemp(0, ftell(conditFP));
  else ReportError(VD_ERR_WRITE);
  UseTempFile(temp);
  DeleteTempFile(conditFP, conditFile);
  conditFP = nullptr;
  if (ErrType) return;
  CommandLevel = 1;
  Column = 0;
  EndCommand();
}

}  // namespace mifw
