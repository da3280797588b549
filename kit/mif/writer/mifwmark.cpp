// tofr5's markers and variables: document variables from merge fields, index
// markers, cross-references, hypertext links and the table of contents.
#include "mifwstate.h"

namespace mifw {

namespace {

// Index entries: a group of INDEXTOK records (levels, cross-references, a sort
// text) closed by one of kind 0 becomes a Marker of type 2. A group met between
// paragraphs is read again at the start of the next one.
constexpr int kMaxIndexGroups = 24;
long IndexTokenPos[kMaxIndexGroups];
int MarkerLevels = 0;

// Cross-references and hypertext links. A cross-reference names its target
// (a marker where the target is) and becomes an XRef in the text, its shown
// text following; a link becomes a cross-reference to its target, a jump a
// hypertext marker in blue.
constexpr size_t kLinkMax = 1023;
std::string xrefTarget, xrefText;
int xrefRole = 1, xrefOtherDoc = 0, xrefKind = 13;
std::string hypTarget, hypText;
int hypTxtType = 1, hypKind = 12;
Font::Name hypSavedColor;

void PutVariable(const char* name) {
  StartInLine();
  StartCommand("Variable");
  PutNamedArg("VariableName", name);
  EndCommand();
}

void fix(int& field, int value) {
  if (field == 0) field = value;
}

void PutVarFormat(const char* name, const char* comment, const std::string& def) {
  StartCommand("VariableFormat");
  if (comment) PutOutString(comment);
  PutNamedArg("VariableName", name);
  PutNamedArg("VariableDef", def.c_str());
  EndCommand();
}

void PutMarkerText(const char* s) {
  for (; *s; s++) PutTextChar(static_cast<unsigned char>(*s));
}

void PutMarker(int type, const char* typeName, const std::string& text) {
  StartCommand("Marker");
  PutNumArg("MType", type);
  if (typeName) PutQuoted("MTypeName", typeName);
  PutQuoted("MText", text);
  EndCommand();
}

void PutXRefEnd() {
  StartCommand("XRefEnd");
  EndCommand();
}

// A file name as MIF's device-independent path: "<c\>" before each component,
// "<v\>" before a volume, "<r\>" for the root.
std::string Ofr5ParsePathname(const std::string& path) {
  if (path.find_first_of("\\/:") == std::string::npos) return "<c>" + path;
  std::string out, rest = path;
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    out += "<v>" + rest.substr(0, colon) + ":";
    rest = rest.substr(colon + 1);
  }
  if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) out += "<r>";
  size_t at = 0;
  while (at <= rest.size()) {
    const size_t end = std::min(rest.find_first_of("\\/", at), rest.size());
    if (end > at) out += "<c>" + rest.substr(at, end - at);
    at = end + 1;
  }
  return out;
}

// The group up to the end record of code is passed over.
void SkipToEnd(int code) {
  while (NextRecord())
    if (CCode1 == code && VifIsZeroRecord()) break;
}

// A jump's target as the command of its hypertext marker: a web address as a
// message to the browser, anything else as a MIF file to open.
std::string JumpCommand(const std::string& target, const std::string& text) {
  std::string t = target;
  std::replace(t.begin(), t.end(), '\\', '/');
  auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
  if (has("http") || has("www.") || has("ftp:") || has(".htm") || has(".com") || has(".org") || has(".edu")) {
    if (t.size() >= 2 && t[0] == '/' && t[1] != '/') t = "/" + t;
    if (!has("ftp:") && !has("http:")) t = (t[0] == '/' ? "http:" : "http://") + t;
    return "message URL " + t;
  }
  if (size_t dot = t.find('.'); dot != std::string::npos) t = t.substr(0, dot + 1) + "mif";
  return "openlink " + t + ":" + (text.empty() ? "firstpage" : text);
}

// A link of kinds 10 and 11 shows the first printable characters of its
// content as they are (a Unicode run through the text writer, a content of
// nothing but its end a blank); the rest of the content is passed over.
void PutLinkContentDirectly() {
  std::string shown;
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c >= 32 && c <= 126 && shown.size() < kLinkMax) {
      shown += char(c);
      continue;
    }
    IRead--;
    break;
  }
  if (!shown.empty()) {
    StartText();
    for (char c : shown) PutTextChar(static_cast<unsigned char>(c));
    EndString();
  } else if (!Done && GetIn() == 0 && VdReadRecord()) {
    if (CCode1 == VDUNICOD) {
      ProcUnicode();
      EndString();
    } else if (CCode1 == HYPTCONT && VifIsZeroRecord()) {
      StartText();
      PutOutCh(' ');
      EndString();
      return;
    }
  }
  SkipToEnd(HYPTCONT);
}

// The cross-reference writer called as a record of code with a string or a
// value would call it.
void CallXref(const char* text, int value, bool content) {
  SavedRecord saved;
  memset(Control, 0, sizeof Control);
  Control[0] = CCode1 = X_REF;
  if (text) {
    const size_t n = std::min(strlen(text), size_t(kVifControlSize - 3));
    Control[1] = uint8_t(n);
    memcpy(Control + 2, text, n);
  } else {
    Control[1] = 1;
    Control[2] = uint8_t(value);
  }
  CCode2 = 0;
  BControl = Control[2];
  IControl = BControl;
  LControl = BControl;
  SControl = reinterpret_cast<const char*>(Control + 2);
  Ofr5WriteXref(content);
  saved.restore();
}

void WriteTOCtitle() {
  PgfPend = PgfDefault;
  PgfPend.align = 2;
  PgfPend.spAfter = 720;
  NewForm = 1;
  FntPend = FntDefault;
  FntPend.size = 1800;
  FontGen++;
  firstFlow = 1;  // the title starts the flow
  for (const char* c = "TABLE OF CONTENTS"; *c; c++) WriteTextChar(*c);
  EndPara();
}

void WriteTOClistPara(const TocEntry& e) {
  if (Iseek(e.position) != 0) return;
  Done = 0;
  PgfPend = PgfDefault;
  PgfPend.lind = e.level > 1 ? (e.level - 1) * 500 : 0;  // half an inch a level below the first
  PgfPend.find = PgfPend.rind = PgfPend.hang = 0;
  PgfPend.ntabs = 1;
  PgfPend.tabX[0] = TextWidth();
  PgfPend.tabType[0] = 1;  // right, dotted
  PgfPend.tabLeader[0] = '.';
  PgfPend.spAfter = 200;
  FntPend = e.font;
  FontGen++;
  StartPara();
  InTocList = 1;
  inTOC = 1;
  ReadLoop();
  CloseHidden();
  Done = 0;
  CallXref(e.name, 0, false);
  for (int code : {2, 8}) CallXref(nullptr, code, false);
  CallXref(nullptr, 1, true);
  CallXref(nullptr, 0, false);
  InTocList = inTOC = 0;
  EndPara();
}

}  // namespace

void PutOutMerge(int type) {
  if (Earlier) {
    if (FrameVer < 300) return;  // the first versions have no variables
    if (type > 3) type = 4;
  }
  switch (type) {
    case 0: return PutVariable("Current Page #");
    case 4: return PutVariable("Page Count");
    case 1:
      if ((dateForm >= 1 && dateForm <= 4) || (dateForm >= 11 && dateForm <= 14)) {
        fix(dateLong, dateForm);
        return PutVariable("Current Date (Long)");
      }
      if (dateForm >= 5 && dateForm <= 10) {
        if (dateShort == 0) dateShort = dateForm, dateSeparator = dateSep;
      } else if (dateShort == 0) {
        dateShort = 6, dateSeparator = '/';
      }
      return PutVariable("Current Date (Short)");
    case 2:
      if (timeForm == 1 || timeForm == 2) {
        if (timeLong == 0) timeLong = timeForm, timeLgSep = timeSep;
        return PutVariable("Modification Date (Long)");
      }
      if (timeShort == 0) timeShort = timeForm >= 3 && timeForm <= 6 ? timeForm : 4, timeShSep = timeSep;
      return PutVariable("Modification Date (Short)");
    case 3:
      PutVariable("Current Date (Long)");
      return PutVariable("Modification Date (Short)");
    default: return;
  }
}

void PutOutVarDefs() {
  if (timeShort == 0) timeShort = 4;
  if (timeLong == 0) timeLong = 2;
  if (dateShort == 0) dateShort = 6;
  if (dateLong == 0) dateLong = 3;
  auto sep = [](int c) { return c > 0 && c < 256 ? std::string(1, char(c)) : std::string(); };
  std::string longDate;
  switch (dateLong) {
    case 1: longDate = "<$dayname>, <$monthname> <$daynum> <$year>"; break;
    case 2: longDate = "<$dayname>, <$monthname> <$daynum>"; break;
    case 13: longDate = "<$monthname>, <$shortyear>"; break;
    case 4: longDate = "<$shortmonthname> <$daynum01>, <$year>"; break;
    case 14: longDate = "<$shortmonthname>-<$shortyear>"; break;
    case 11: longDate = "<$daynum> <$monthname>, <$year>"; break;
    case 12: longDate = "<$daynum>-<$shortmonthname>-<$shortyear>"; break;
    default: longDate = "<$monthname> <$daynum>, <$year>";
  }
  const std::string d = sep(dateSeparator);
  std::string shortDate;
  switch (dateShort) {
    case 5: shortDate = "<$monthnum>" + d + "<$daynum>" + d + "<$year>"; break;
    case 7: shortDate = "<$daynum>" + d + "<$monthnum>" + d + "<$year>"; break;
    case 8: shortDate = "<$daynum>" + d + "<$monthnum>" + d + "<$shortyear>"; break;
    case 9: shortDate = "<$year>" + d + "<$monthnum>" + d + "<$daynum>"; break;
    case 10: shortDate = "<$shortyear>" + d + "<$monthnum>" + d + "<$daynum>"; break;
    default: shortDate = "<$monthnum>" + d + "<$daynum>" + d + "<$shortyear>";
  }
  const std::string tl = sep(timeLgSep), ts = sep(timeShSep);
  if (timeLong != 1 && timeLong != 2) timeLong = 2;
  std::string time24 = "<$hour24>" + tl + "<$minute00>" + (timeLong == 1 ? tl + "<$second00>" : "");
  if (timeShort < 3 || timeShort > 6) timeShort = 4;
  std::string time12 = "<$hour>" + ts + "<$minute00>" + (timeShort == 3 || timeShort == 5 ? ts + "<$second00>" : "") +
                       (timeShort == 3 || timeShort == 4 ? " " : "") + "<$ampm>";
  StartCommand("VariableFormats");
  PutVarFormat("Current Page #", nullptr, "<$curpagenum>");
  PutVarFormat("Current Date (Long)", "  #Modified to be Text Date Variable", longDate);
  PutVarFormat("Current Date (Short)", "  #Modified to be Numeric Date Variable", shortDate);
  PutVarFormat("Modification Date (Long)", "  #Modified to be 24 Hr. Time Variable", time24);
  PutVarFormat("Modification Date (Short)", "  #Modified to be 12 Hr Time Variable", time12);
  PutVarFormat("Page Count", nullptr, "<$lastpagenum>");
  EndCommand();
}

// Closes the index marker's text and the marker (also one whose group never
// closed before text or the paragraph's end).
void CloseMarker() {
  if (!InMarker) return;
  PutOutCh('\'');
  EndCommand();
  EndCommand();
  InMarker = 0;
}

void PutIndexToken() {
  const int kind = BControl;
  const char* text = SControl + 1;
  if (StoringIndexToken) {
    if (kind == 0) StoringIndexToken = 0;
    return;
  }
  if (!InMarker) {
    if (!InPara) {
      if (IndexTokens < kMaxIndexGroups) IndexTokenPos[IndexTokens++] = Itell() - 3 - Control[1];
      StoringIndexToken = kind != 0;
      return;
    }
    StartPLine();
    EndString();
    StartCommand("Marker");
    PutNumArg("MType", 2);
    StartCommand("MText");
    PutOutString(" `");
    InMarker = 1;
    MarkerLevels = 0;
  }
  switch (kind) {
    case 1:
      if (MarkerLevels++) PutOutCh(':');
      PutMarkerText(text);
      break;
    case 3:
      PutOutString(", see also ");
      PutMarkerText(text);
      PutOutString("<$nopage\\>");
      break;
    case 4:
      PutOutCh('[');
      PutMarkerText(text);
      PutOutCh(']');
      break;
    case 0: CloseMarker(); break;
    default: break;
  }
}

// The groups stored between paragraphs, read again where they lie in the stream.
void PutOutIndexTokens() {
  if (IndexTokens == 0) return;
  const long back = Itell();
  const int done = Done;
  SavedRecord saved;
  const int n = IndexTokens;
  IndexTokens = 0;
  for (int i = 0; i < n && ErrType == 0; i++) {
    if (Iseek(IndexTokenPos[i]) != 0) break;
    Done = 0;
    while (!Done && ErrType == 0 && GetIn() == 0 && VdReadRecord()) {
      if (CCode1 == VDUNICOD) {
        while (VdReadUnicode() > 0) {
        }
        continue;
      }
      if (CCode1 != INDEXTOK) break;
      PutIndexToken();
      if (!InMarker) break;
    }
  }
  CloseMarker();
  if (Iseek(back) == 0) Done = done;
  saved.restore();
}

// Whether the record's string is text (a value record's string is its byte).
bool HasText() { return static_cast<unsigned char>(SControl[0]) >= 32; }
std::string RecordText() { return std::string(SControl, strnlen(SControl, kLinkMax)); }

void PutQuoted(const char* statement, const std::string& text) {
  StartCommand(statement);
  PutStringArg(text.c_str());
  EndCommand();
}

void Ofr5WriteXref(bool content) {
  if (InString) EndString();
  if (!content && HasText() && !xrefOpen) {
    xrefTarget = RecordText(), xrefText.clear();
    xrefRole = 1, xrefKind = 13, xrefOtherDoc = 0, xrefOpen = 1;
    return;
  }
  if (!xrefOpen) return;
  if (content) {
    if (xrefRole == 1) return;
    if (xrefKind == 17 || xrefKind == 18) {
      xrefOpen = 0;
      return SkipToEnd(X_REF);
    }
    StartInLine();
    StartCommand("XRef");
    PutQuoted("XRefName", xrefOtherDoc && xrefText.empty() ? "Full Filename"
                          : InTocList                      ? "TOC Page"
                          : xrefKind == 12                 ? "Heading & Page"
                                                           : "Page");
    const bool own = !xrefText.empty() || xrefOtherDoc;
    PutQuoted("XRefSrcText", own ? xrefText : xrefTarget);
    PutQuoted("XRefSrcFile", own ? Ofr5ParsePathname(xrefTarget) : "");
    EndCommand();
    return;
  }
  const int b = BControl;
  if (VifIsZeroRecord()) {
    if (xrefRole == 2 || xrefRole == 3) StartInLine(), PutXRefEnd();
    xrefOpen = 0;
  } else if (strlen(SControl) >= 2) {
    xrefText = RecordText();
  } else if (b == 1) {
    xrefRole = 1;
    StartInLine();
    PutMarker(9, nullptr, xrefTarget);
  } else if (b == 2 || b == 3) {
    xrefRole = b;
  } else if (b == 4) {
    xrefOtherDoc = 1;
  } else if (b >= 6 && b <= 18) {
    xrefKind = b;
  }
}

void Ofr5WriteHyperTxt(bool content) {
  if (InString) EndString();
  if (!content && HasText() && !inHypTxt) {
    hypTarget = RecordText(), hypText.clear();
    hypTxtType = 1, hypKind = 12, inHypTxt = 1;
    return;
  }
  if (!inHypTxt) return;
  if (content) {
    if (hypTxtType == 3) {
      memcpy(hypSavedColor, FntCurr.color, sizeof hypSavedColor);
      StartInLine();
      StartCommand("Font");
      PutFTag("");
      PutQuoted("FColor", "Blue");
      PutPtsArg("FSize", FntPend.size);
      EndCommand();
      Font::setName(FntCurr.color, sizeof FntCurr.color, "Blue");
      PutMarker(8, "Hypertext", JumpCommand(hypTarget, hypText));
      inHyperLink = 1;
      return;
    }
    const bool atStart = !InPara || !InPLine;
    StartText();
    for (const char* w = atStart ? "On " : "on "; *w; w++) WriteTextChar(*w);
    EndString();
    StartCommand("XRef");
    PutQuoted("XRefName", "See Heading & Page");
    PutQuoted("XRefSrcText", hypText.empty() ? hypTarget : hypText);
    PutQuoted("XRefSrcFile", hypText.empty() ? "" : Ofr5ParsePathname(hypTarget));
    EndCommand();
    if (hypText.empty()) PutXRefEnd(), inHypTxt = 0;
    if (hypKind == 10 || hypKind == 11) PutLinkContentDirectly();
    return;
  }
  const int b = BControl;
  if (VifIsZeroRecord()) {
    if (hypTxtType == 2 || hypTxtType == 3) {
      StartInLine();
      if (!hypText.empty() || hypTxtType == 2) PutXRefEnd();
      if (inHyperLink) {
        StartCommand("Font");
        PutFTag("");
        PutQuoted("FColor", hypSavedColor);
        PutPtsArg("FSize", FntPend.size);
        EndCommand();
        memcpy(FntCurr.color, hypSavedColor, sizeof hypSavedColor);
      }
      StartString();
      PutOutCh(' ');
      EndString();
    }
    inHypTxt = inHyperLink = 0;
  } else if (strlen(SControl) >= 2) {
    hypText = RecordText();
  } else if (b == 1) {
    StartInLine();
    PutMarker(9, "Cross-Ref", hypTarget);
    PutXRefEnd();
    PutMarker(8, "Hypertext", "newlink " + hypTarget);
    hypTxtType = 1;
  } else if (b == 2 || b == 3) {
    hypTxtType = b;
  } else if (b >= 10 && b <= 12) {
    hypKind = b;
  }
}

void PutXrefFormats() {
  StartCommand("XRefFormats");
  const std::pair<const char*, const char*> formats[] = {
      {"Page", "page\\x11 <$pagenum\\>\\x11 "},     {"See Heading & Page", "page <$pagenum\\>, see "},
      {"Heading & Page", "<$paranum\\>"},          {"Full Filename", " <$fullfilename\\>\\x11 "},
      {"TOC Page", "\\t<$pagenum\\>"}};
  for (const auto& [name, def] : formats) {
    StartCommand("XRefFormat");
    PutQuoted("XRefName", name);
    StartCommand("XRefDef");
    PutOutString(" `");
    PutOutString(def);
    PutOutCh('\'');
    EndCommand();
    EndCommand();
  }
  EndCommand();
}

void Ofr5hfToCMark() {
  const uint16_t v = IControl;
  if (v == 0) {
    if (!inTOC) return;
    inTOC = 0;
    if (InTocList) Done = 1;
    else CallXref(nullptr, 0, false);
    return;
  }
  if (InTocList) return;  // an entry read again marks nothing
  if (inTOC) {
    tocLL.back().position = Itell();
    if (v & 0x8000) tocLL.back().level = v & 15;
    return;
  }
  if (Finishing) return;
  inTOC = 1;
  TocEntry e{Itell(), 0, "", FntPend};
  snprintf(e.name, sizeof e.name, "TOC%04d", ++tocCount % 10000);
  tocLL.push_back(e);
  StartInLine();
  CallXref(e.name, 0, false);
  for (int code : {1, 8, 29, 32}) CallXref(nullptr, code, false);
  CallXref(nullptr, 1, true);
}

void Ofr5hfCreateTOClist() {
  if (tocLL.empty() || !glTocList) return;
  WriteTOCtitle();
  for (const TocEntry& e : tocLL) {
    if (ErrType) return;
    WriteTOClistPara(e);
  }
  firstFlow = 0;
}

}  // namespace mifw
