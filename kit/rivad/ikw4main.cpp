// The spine of the Dedir-format reader: the check of the document header, the
// head of the VIF stream, the three passes (prefix, logging of the bodies that
// follow the flow, flow) and the statement dispatcher of the text flow.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

// Reads a document by going over its input more than once, with ReadInput in control. After the
// header check and the stream head, the prefix statements are consumed, then the rest of the input
// is scanned for bodies to log, and finally the reader seeks back to docDataStart and
// Ikw4ProcessLoop works through the flow. The passes share the kw4State flags, the lists and the
// saved positions below. Done stops a pass, so it has to be cleared before reading resumes at an
// earlier place.
uint32_t kw4State = 0;
// Ikw4InitRead creates these lists where they are still null, and Ikw4ProcessExit destroys them.
VdLList* stylesLL = nullptr;
VdLList* seriesLL = nullptr;
VdLList* glossaryLL = nullptr;
VdLList* hofLL = nullptr;
VdLList* ftnLL = nullptr;
VdLList* objLL = nullptr;
VdLList* stateLL = nullptr;
// Zero means not set. That works for docDataStart because offset 0 belongs to the header line, so
// no flow can start there.
long docDataStart = 0, propPrevPos = 0, textPropPos = 0, paraPropPos = 0, hofPrevPos = 0;
bool flowEnded = false;
bool documentEnds = false;

// The array is sized by KWC_COUNT: a surplus name does not compile, but a missing one leaves a
// null pointer at the end without any error.
const char* const DocCommandList[KWC_COUNT] = {
    "T", "P", "section", "S_F", "E_F", "FV", "CE", "RS", "page_break", "column_break",
    "end_document", "variable", "start_footnote", "end_footnote", "graphics", "start_hdrftr",
    "end_hdrftr", "marker", "object", "picture", "series", "start_eval_value", "end_eval_value",
    "start_vars", "V", "end_vars", "start_data", "end_data", "WP400", "end_flow", "asc", "text",
    "para", "start_field", "end_field", "field_value", "cell_end", "row_start",
};

namespace {

constexpr int kKw4ProgNum = kVifProgDedir;

// Reads n bytes into buf (NUL-terminated); fewer at the end of the input.
int readBytes(char* buf, int n) {
  int i = 0;
  for (; i < n; ++i) {
    int c = Ikw4Get();
    // A byte 26 is the end of the input only when Done is set as well; otherwise it is data and is
    // kept.
    if (c == 26 && Done) break;
    buf[i] = char(c);
  }
  buf[i] = 0;
  return i;
}

// Whether the bytes at the read position begin with `text`; the position stays.
bool nextIs(const char* text) {
  size_t len = strlen(text);
  // The quick way needs the whole text inside the buffer, ILast being its last valid index: at
  // IRead 10, three bytes need ILast of at least 12. Text that runs past the buffer is read byte
  // by byte and the position put back.
  if (!Done && IRead >= 0 && IRead + long(len) <= ILast + 1) return memcmp(InBuf + IRead, text, len) == 0;
  long at = Itell();
  char buf[32];
  int n = int(strlen(text));
  bool hit = readBytes(buf, n) == n && memcmp(buf, text, size_t(n)) == 0;
  Done = 0;
  Ikw4Seek(at);
  return hit;
}

void logPass() {
  while (!Ikw4AtEnd()) {
    Ikw4SkipWhite();
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '*' && nextIs("END RIVAD")) documentEnds = true;
    if (c != '<') {
      Ikw4SkipLine();
      continue;
    }
    // Most statements begin with neither letter: one look at the byte settles them.
    const int first = Ikw4Peek();
    if (first == 's' && nextIs("start_hdrftr")) {
      Ikw4LogHOF();
    } else if (first == 's' && nextIs("start_footnote")) {
      Ikw4LogFTN();
    } else if (first == 'o' && (nextIs("object ") || nextIs("object>"))) {
      // The space or ">" required after the name keeps out longer names that merely begin with
      // "object".
      Ikw4LogObject();
    } else {
      Ikw4SkipLine();
    }
  }
}

}  // namespace

// Returns 0 for a document it accepts, VD_ERR_TYPE when the opening bytes are wrong, and 2 after a
// message about the version or the kind of document.
int Ikw4CheckFileID() {
  char head[32];
  int n = readBytes(head, 21);
  if (n != 21 || (strcmp(head, "*BEGIN RIVAD VERSION=") != 0 && strcmp(head, "*START RIVAD VERSION=") != 0)) {
    ReportError(VD_ERR_TYPE);
    Done = 1;
    return VD_ERR_TYPE;
  }
  char ver[4];
  readBytes(ver, 3);
  int version = 0;
  // A character that is not a digit counts as 0, so both "400" and "4x0" give 400.
  for (int i = 0; i < 3 && ver[i]; ++i) version = version * 10 + (ver[i] >= '0' && ver[i] <= '9' ? ver[i] - '0' : 0);
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '<' || (c == 26 && Done)) break;
  }
  char msg[kVdMsgTextMax + 1];
  if (version <= 399) {
    // The last two digits are the minor number for versions 200 to 399: 310 is reported as 3.10.
    // Anything below 200 is shown with minor 0.
    int minor = version >= 300 ? version - 300 : version >= 200 ? version - 200 : 0;
    snprintf(msg, sizeof msg, "Unsupported Corvex Dedir Version: %d.%d\n", version / 100, minor);
    Ikw4Message(2, msg);
    return 2;
  }
  long lt = Itell();
  char kind[16];
  readBytes(kind, 12);
  if (strcmp(kind, "Corvex Dedir") != 0) {
    // The comparison took a fixed 12 bytes and may have met the end, so the name is read again
    // from its start, up to ">" or kKw4NameMax characters, for the message.
    Done = 0;
    Ikw4Seek(lt);
    int k = 0;
    while (k < kKw4NameMax) {
      int c = Ikw4Get();
      if (c == '>' || (c == 26 && Done)) break;
      NameBuf[k++] = char(c);
    }
    NameBuf[k] = 0;
    snprintf(msg, sizeof msg, "This is not an 'Corvex Dedir' document!\nUnable to process '%s' documents.\n",
             NameBuf);
    Ikw4Message(2, msg);
    return 2;
  }
  // Steps back onto the "<" so that the prefix loop meets this statement whole.
  Ikw4Seek(lt - 1);
  return 0;
}

void Ikw4InitRead() {
  PutBControl(IPROGNUM, kKw4ProgNum);
  PutBControl(DEFUNITS, 2);
  PutBControl(FONTUNIT, 4);
  PutBControl(LINEUNIT, 2);
  PutBControl(PAGEUNIT, 2);
  PutBControl(TABSUNIT, 2);
  PutBControl(INDTUNIT, 2);
  PutSControl(MVERSION, kVdVersion);
  PutBControl(PAGEPROP, 27);
  PutBControl(PAGEPROP, 19);
  PutBControl(FIRSTPG, 1);
  PutXBControl(SUPPORT, 2);
  PutXBControl(SUPPORT, 6);
  PutXBControl(SUPPORT, 0);
  Ikw4DefineFtns();
  for (VdLList** l : {&stylesLL, &seriesLL, &glossaryLL, &hofLL, &ftnLL, &objLL, &stateLL})
    if (!*l && !(*l = _LList())) ReportError(VD_ERR_MEMORY);
  Ikw4ResetText();
  Ikw4ResetPrefix();
  Ikw4ResetPara();
  PutIControl(FONTSIZE, 1000);
  Ikw4ResetSection();
}

// Takes one step per call. A missing level of properties is set up before any statement is read,
// section before paragraph before text, so clearing a flag such as KWS_TEXT_KNOWN is how a
// statement asks for that level to be set up again.
void Ikw4ProcessLoop() {
  Ikw4SkipWhite();
  if (!kwIs(KWS_SECT_KNOWN)) {
    Ikw4InitProps(2);
  } else if (!kwIs(KWS_PARA_KNOWN)) {
    Ikw4InitProps(1);
  } else if (!kwIs(KWS_TEXT_KNOWN)) {
    Ikw4InitProps(0);
  } else {
    int c = Ikw4Get();
    if (c == 26 && Done) return;
    if (c == '*')
      Ikw4ProcPellumaCom();
    else if (c == '<')
      Ikw4ProcessCommand();
    else
      Ikw4SkipLine();
  }
}

void Ikw4ProcessCommand() {
  int cmd = Ikw4DocCommand(Ikw4ReadDocKeyword());
  switch (cmd) {
    case KWC_T:
      Ikw4SkipWhite();
      // Text between a field's start and its value is the field's code and is not written; KWC_FV
      // lets text through again, and KWC_E_F clears both flags.
      if (!(kwIs(KWS_FLD_CODE) && !kwIs(KWS_FLD_VALUE))) Ikw4ProcessText();
      break;
    case KWC_P:
      Ikw4WriteParaEnd();
      break;
    case KWC_SECTION:
      // A header, footer or footnote body has no sections of its own.
      if (!kwIs(KWS_IN_HOF | KWS_IN_FTN)) kwClear(KWS_SECT_KNOWN);
      break;
    case KWC_S_F:
      Ikw4FldProcess();
      break;
    case KWC_E_F: {
      bool hyper = kwIs(KWS_IN_HYPER), xref = kwIs(KWS_IN_XREF);
      kwClear(KWS_FLD_CODE | KWS_FLD_VALUE);
      if (hyper)
        Ikw4FldEndHyperLink();
      else if (xref)
        Ikw4FldEndXref();
      break;
    }
    case KWC_FV:
      kwSet(KWS_FLD_VALUE);
      break;
    case KWC_CE:
      Ikw4TblEndCell();
      break;
    // A row start outside a table opens the table; inside one it begins the next row.
    case KWC_RS:
      if (kwIs(KWS_IN_TABLE))
        Ikw4TblStartRow();
      else
        Ikw4TblInit();
      break;
    case KWC_PAGE_BREAK: {
      Ikw4WriteParaEnd();
      Ikw4SkipWhite();
      // 0 is a plain break, 1 goes to an odd page and 2 to an even one; a missing or different
      // name gives 0.
      int value = 0;
      if (Ikw4Peek() != '>') {
        Ikw4GetName(0, 0, 0);
        value = strcmp(NameBuf, "even_page") == 0 ? 2 : strcmp(NameBuf, "odd_page") == 0 ? 1 : 0;
      }
      PutBControl(PAGBREAK, value);
      kwClear(KWS_TEXT_KNOWN);
      break;
    }
    case KWC_COLUMN_BREAK:
      Ikw4PutNum(COLCONT, curPg.curColumn);
      ++curPg.curColumn;
      PutXBControl(0x80, 1);
      kwClear(KWS_TEXT_KNOWN);
      break;
    case KWC_START_FOOTNOTE:
    case KWC_END_FOOTNOTE:
      // While a logged note is replayed, the start of another note ends it just as its own end
      // does. The return skips Ikw4SkipCommand, since reading goes on after the note's reference
      // and not behind this statement.
      if (Ikw4FtnReplaying() && kwIs(KWS_IN_FTN)) {
        Ikw4EndFootnote();
        return;
      }
      break;
    case KWC_END_HDRFTR:
      if (hofPrevPos && kwIs(KWS_IN_HOF)) {
        Ikw4EndHof();
        return;
      }
      break;
    case KWC_PICTURE:
      Ikw4FldProcLocInset();
      break;
    case KWC_START_DATA:
      Ikw4SkipData();
      break;
    case KWC_END_FLOW:
      // Done stops the loop here as a cut input would; flowEnded lets ReadInput tell the two
      // apart.
      flowEnded = true;
      Done = 1;
      return;
    default:
      break;
  }
  if (!Done) Ikw4SkipCommand(0);
}

void Ikw4ProcessExit() {
  for (VdLList** l : {&stateLL, &objLL, &hofLL, &ftnLL, &stylesLL, &glossaryLL, &seriesLL})
    if (*l) *l = _LListDestroy(*l);
  if (curPg.colOpen) PutBControl(COLCONT, 0);
}

// Clearing kw4State also drops KWS_SETUP, so the next ReadInput checks the header and writes the
// stream head again. The lists are not touched here.
void Ikw4ResetAll() {
  kw4State = 0;
  docDataStart = propPrevPos = textPropPos = paraPropPos = hofPrevPos = 0;
  flowEnded = documentEnds = false;
  strcpy(NameBuf, "nothing");
  memset(&curPara, 0, sizeof curPara);
  Ikw4ResetFields();
  Ikw4ResetTable();
  Ikw4ResetPictures();
}

int ReadInput() {
  if (!kwIs(KWS_SETUP)) {
    Progname = kKw4ProgNum;
    InitInBuf(1024);
    InitOutBuf(1024);
    if (Ikw4CheckFileID() == VD_ERR_TYPE) {
      Ikw4ProcessExit();
      return ErrType;
    }
    Ikw4InitRead();
    kwSet(KWS_SETUP | KWS_PREFIX);
  }
  while (kwIs(KWS_PREFIX) && !Ikw4AtEnd()) {
    Ikw4SkipWhite();
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '<')
      Ikw4ProcPrefixCom();
    else if (c == '*')
      Ikw4ProcPellumaCom();
    else
      Ikw4SkipLine();
  }
  if (!Ikw4AtEnd()) logPass();
  if (!ErrType) {
    if (docDataStart == 0) {
      Ikw4Message(9, "Process Error: start_flow not found.\n");
    } else {
      // The logging pass ran to the end of the input, so Done must be cleared before the flow can
      // be read.
      Done = 0;
      Ikw4Seek(docDataStart);
    }
  }
  kwClear(KWS_PARA_KNOWN | KWS_TEXT_KNOWN | KWS_SECT_KNOWN);
  // A note's body the document cuts: its text up to the cut ends the note, and
  // the flow goes on after the note's reference, once (a cut falls in one body,
  // and the flow after the reference may lead to that reference again).
  for (bool resumed = false;;) {
    while (!Ikw4AtEnd()) Ikw4ProcessLoop();
    if (ErrType || !Ikw4FtnReplaying() || resumed) break;
    ReportCutSource("inside a footnote");
    resumed = true;
    Done = 0;
    Ikw4EndFootnote();
  }
  if (!ErrType && !flowEnded) ReportCutSource(kwIs(KWS_IN_TABLE) ? "inside a table" : "inside its text flow");
  // The flow was complete, but the logging pass met no "*END RIVAD" line, so the input was cut
  // somewhere behind it.
  if (!ErrType && flowEnded && !documentEnds) ReportCutSource("after its text flow");
  Ikw4ProcessExit();
  return ErrType;
}
