// Fields of the Dedir-format reader: a field start statement, a text statement
// whose quoted text is the command (its first word the type), the value and the
// field end. Autonumbers, index entries, page numbers, dates and times, cross-
// references, hypertext targets, links and footnotes become VIF records; the
// value of some types is read as ordinary text (nesting up to six deep); the
// rest is skipped.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

// Ikw4FldProcess sets these back to 0 at each field start and then fills them from the properties.
// The command code reads them later: procMacro looks at fldType, and the local_inset case at
// appType and docType.
int fldType = 0, appType = 0, docType = 0;

// The order matters: Ikw4CheckName turns a name into a number that is matched against FieldProp,
// so "endDoc" must stay at position 11, "appType" at 41 and "fieldType" at 60. A name added before
// the last entry shifts the ones after it, and FieldProp must follow.
const char* const FieldPropsList[] = {
    "readEval", "printEval", "saveEval", "noEval", "emptyValue", "-textStyle", "-prev", "-next",
    "-pageTop", "-pageBottom", "-live", "endDoc", "botPage", "set", "series", "-text", "-dtext",
    "-stext", "noIncrement", "noDisplay", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "case", "WP_HYPERLINK@", "-pass", "span", "see", "shrinkToFit", "lastSection", "cvt",
    "appType", "docType", "editable", "view", "glossary", "letterHeader", "blankHeader", "noHeader",
    "styles", "dotTab", "plainTab", "noTab", "stripTabs", "rowAdvance", "rowOffset", "usePara",
    "start_eval_value", "end_eval_value", "level", "fieldType",
};
const int kKw4FieldPropCount = int(sizeof FieldPropsList / sizeof *FieldPropsList);

namespace {

// Positions in FieldPropsList, counted from 0, of the properties that Ikw4FldProcess acts on. The
// other names reach the default case and change nothing.
enum FieldProp : int {
  FP_ENDDOC = 11, FP_BOTPAGE = 12, FP_APPTYPE = 41, FP_DOCTYPE = 42, FP_START_EVAL = 57,
  FP_END_EVAL = 58, FP_FIELDTYPE = 60,
};

// One entry for each field whose value is being read as text, holding kw4State as it was when that
// value began. fldIndex is the number of entries in use, so the innermost field is at fldIndex -
// 1.
uint32_t FieldNest[kKw4FieldNest];
int fldIndex = 0;

// What happens to the value once the command has been read. Only VALUE_AS_TEXT sends it to
// valueAsText; with the other treatments it goes to Ikw4FldSkipValue.
enum Treatment { RECORDS, RECORDS_SKIP_VALUE, VALUE_AS_TEXT, SKIPPED };

// Runs parallel to FieldTypeNo, so both must change together. The "-" entry holds place 19 for
// FT_HYPHEN and keeps "var_string" at 20.
const char* const FieldTypeList[] = {
    "series", "index", "footnote", "footnote_body", "local_inset", "page_count", "page_number",
    "time", "date", "glossary", "xref", "xref_source", "link", "make_index", "merge", "if_var",
    "macro", "macro_string", "hyper_target", "-", "var_string", "make_TOC", "entry", "html_tag",
    "printer_code",
};
enum FieldTypeNo : int {
  FT_SERIES, FT_INDEX, FT_FOOTNOTE, FT_FTNBODY, FT_LOCAL_INSET, FT_PAGE_COUNT, FT_PAGE_NUMBER,
  FT_TIME, FT_DATE, FT_GLOSSARY, FT_XREF, FT_XREF_SOURCE, FT_LINK, FT_MAKE_INDEX, FT_MERGE,
  FT_IF_VAR, FT_MACRO, FT_MACRO_STRING, FT_HYPER_TARGET, FT_HYPHEN, FT_VAR_STRING, FT_MAKE_TOC,
  FT_ENTRY, FT_HTML_TAG, FT_PRINTER_CODE, FT_COUNT
};

// Whether the last bytes consumed were the command's closing (bare) double quote.
bool atCommandEnd() { return Ikw4Prev(1) == '"' && Ikw4Prev(2) != '\\'; }

}  // namespace

// A string quoted with backslash-quote pairs into buf (size bytes with the NUL).
void Ikw4FldEmbeddedString(char* buf, size_t size) {
  // Works in two stages: the first loop finds the opening backslash-quote, the second copies up to
  // the closing one. A text longer than the buffer is read to its end but stored only up to size -
  // 1 characters, so the read position is right even when the result is cut.
  size_t n = 0;
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '"' && Ikw4Prev(2) != '\\') {
      // The quote is put back so that the caller's later Ikw4SkipCommand still finds the command
      // open.
      Ikw4Back();  // the command's closing quote: no string
      buf[0] = 0;
      return;
    }
    if (c != '\\') continue;
    if (Ikw4Get() == '"') break;
  }
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '\\') {
      // A backslash before a line break continues the string on the next line. The break is
      // dropped, as one or two characters, and so is the first character of the new line.
      int d = Ikw4Peek();
      if (d == '\n' || d == '\r') {
        Ikw4Get();
        if (Ikw4Peek() == '\n' || Ikw4Peek() == '\r') Ikw4Get();
        Ikw4Get();
        continue;
      }
      // After a backslash a quote ends the string, and any other character stands for itself, so a
      // doubled backslash gives one.
      d = Ikw4Get();
      if (d == '"') break;
      c = d;
    }
    if (n + 1 < size) buf[n++] = char(c);
  }
  buf[n] = 0;
}

bool Ikw4FldSkipToValue() {
  // A field saved without its value (the suite's library leaves it out where it is
  // made again on reading) ends at its own end: the search stops there, on that line.
  while (!Ikw4AtEnd() && !Ikw4LineBegins("FV", "field_value")) {
    // The end line is left unread, because the step that handles the value needs to meet it to
    // close the field.
    if (Ikw4LineBegins("end_field", "E_F")) return false;
    Ikw4SkipLine();
  }
  if (Ikw4AtEnd()) return false;
  Ikw4SkipLine();
  return true;
}

namespace {

int procSeries() {
  Ikw4GetName(2, 0, '"');
  char name[kKw4StrSize];
  // NameBuf is shared and the next name read overwrites it, so the series name is copied first.
  Ikw4CopyName(name, NameBuf);
  Kw4Series* s = nullptr;
  for (auto* e = static_cast<Kw4Series*>(_LListGetFirst(seriesLL)); e; e = static_cast<Kw4Series*>(_LListGetNext(seriesLL)))
    if (strcmp(e->name, name) == 0) {
      s = e;
      break;
    }
  if (!s) {
    char msg[kVdMsgTextMax + 1];
    snprintf(msg, sizeof msg, "Series %s unknown!\n", name);
    Ikw4Message(9, msg);
    return 1;
  }
  // Without a "-level" option the number takes the paragraph's own level. ANUMLEV counts from 1,
  // so paragraph level 0 gives 1.
  int32_t level = curPara.level + 1;
  bool set = false, noIncrement = false, noDisplay = false;
  int32_t start = 0;
  while (!Ikw4AtEnd() && !atCommandEnd() && Ikw4Peek() != '>') {
    Ikw4SkipWhite();
    Ikw4GetName(0, '-', '"');
    if (!NameBuf[0]) break;
    if (strcmp(NameBuf, "textStyle") == 0) {
      Ikw4SkipWhite();
      Ikw4FldEmbeddedString(NameBuf, kKw4StrSize);
      static Kw4Para style;
      style = curPara;
      char sname[kKw4StrSize];
      Ikw4CopyName(sname, NameBuf);
      Ikw4GetStyle(&style, sname, 2);
      Ikw4WriteTextProps(&style);
    } else if (strcmp(NameBuf, "set") == 0) {
      Ikw4SkipWhite();
      Ikw4GetName(0, 0, '"');
      start = int32_t(strtol(NameBuf, nullptr, 10));
      set = true;
    } else if (strcmp(NameBuf, "noIncrement") == 0) {
      noIncrement = true;
    } else if (strcmp(NameBuf, "noDisplay") == 0) {
      noDisplay = true;
    } else if (strcmp(NameBuf, "level") == 0) {
      Ikw4SkipWhite();
      Ikw4GetName(0, 0, '"');
      // "-level n" names the n-th level, as the suite's library reads it: the stream's
      // level n (ANUMLEV counts from 1), which tokv4 writes back as "-level n".
      char* end = nullptr;
      long v = strtol(NameBuf, &end, 10);
      // "3" gives 3 and "15" is held to 12. An empty value, "0", a negative number or one with
      // trailing characters such as "2x" gives 1.
      level = NameBuf[0] && end && !*end && v >= 1 ? int32_t(std::min(v, 12L)) : 1;
    }
  }
  if (level < 1) level = 1;
  s->curLevel = level;
  // ANUMBER opens the number, and its level, flags and start value follow before ANUMVAL 1 opens
  // the value text. The two are closed in reverse order after the value has been read.
  PutSControl(ANUMBER, s->name);
  Ikw4PutNum(ANUMLEV, level);
  if (noIncrement) PutXIControl(ANUMFLAG, 1);
  if (noDisplay) {
    PutIControl(ANUMLDIS, 0);
    PutBControl(ANUMDIS, 0);
  }
  if (set) Ikw4PutNum(ANUMSET, start);
  PutBControl(ANUMVAL, 1);
  // If the closing quote has already been consumed, the rest of the statement is outside quotes
  // and 0 is passed; otherwise 1.
  Ikw4SkipCommand(atCommandEnd() ? 0 : 1);
  Ikw4SkipWhite();
  kwSet(KWS_ANUM_VALUE);
  Ikw4CopyName(kwSerSufix, s->trailer);
  // The series reads its own value here instead of going through valueAsText. The field end clears
  // KWS_FLD_CODE, which ends the loop; statements other than text, value start and field end are
  // passed over.
  while (!Ikw4AtEnd() && kwIs(KWS_FLD_CODE) && Ikw4Peek() == '<') {
    Ikw4Get();
    switch (Ikw4DocCommand(Ikw4ReadDocKeyword())) {
      case KWC_T: Ikw4ProcessText(); break;
      case KWC_E_F: kwClear(KWS_FLD_CODE | KWS_FLD_VALUE); break;
      case KWC_FV: kwSet(KWS_FLD_VALUE); break;
      default: break;
    }
    Ikw4SkipCommand(0);
    Ikw4SkipWhite();
  }
  // Whatever kwSerSufix still holds is written before ANUMVAL is closed, so the trailer lies
  // inside the number's value.
  for (const char* p = kwSerSufix; *p; ++p) Ikw4TxtWriteChar(uint8_t(*p));
  kwClear(KWS_ANUM_VALUE);
  kwSerSufix[0] = 0;
  PutBControl(ANUMVAL, 0);
  PutBControl(ANUMBER, 0);
  Ikw4BackToLastClose();
  kwClear(KWS_TEXT_KNOWN);
  return 0;
}

int procIndex() {
  // The first loop writes one INDEXTOK 1 record per name, split at colons. A backslash-quote just
  // consumed marks the end of the entry text and hands over to the option loop.
  bool options = false;
  while (!Ikw4AtEnd() && !options) {
    Ikw4GetName(2, 0, ':');
    if (NameBuf[0]) PutBSControl(INDEXTOK, 1, NameBuf);
    if (Ikw4Prev(1) == '"' && Ikw4Prev(2) == '\\') options = true;
    if (!NameBuf[0] && !options) break;
  }
  while (!Ikw4AtEnd() && !atCommandEnd() && Ikw4Peek() != '>') {
    Ikw4SkipWhite();
    Ikw4GetName(0, '-', '"');
    if (!NameBuf[0]) break;
    if (strcmp(NameBuf, "see") == 0) {
      Ikw4SkipWhite();
      Ikw4FldEmbeddedString(NameBuf, kKw4StrSize);
      PutBSControl(INDEXTOK, 3, NameBuf);
    } else if (strcmp(NameBuf, "text") == 0 || strcmp(NameBuf, "pass") == 0) {
      // Their values are not index levels.
      Ikw4SkipWhite();
      // The value has to be read even though it is dropped: left in place, its words would be
      // taken as option names and written as index levels by the last branch.
      Ikw4FldEmbeddedString(NameBuf, kKw4StrSize);
    } else if (strcmp(NameBuf, "span") != 0 && strcmp(NameBuf, "glossary") != 0) {
      PutBSControl(INDEXTOK, 1, NameBuf);
    }
  }
  Ikw4SkipCommand(atCommandEnd() ? 0 : 1);
  // The index entry is complete from the command alone, so the value is passed over up to the
  // field end before INDEXTOK 0 closes the entry.
  Ikw4FldSkipValue();
  Ikw4BackToLastClose();
  PutBControl(INDEXTOK, 0);
  kwClear(KWS_TEXT_KNOWN);
  return 0;
}

// An optional number after the type word; -1 when none.
int commandNumber() {
  Ikw4SkipWhite();
  if (!isdigit(Ikw4Peek())) return -1;
  // Reading stops once n reaches 100000, which rules out overflow. "1234567" gives 123456 and
  // leaves the 7 unread.
  int n = 0;
  while (isdigit(Ikw4Peek()) && n < 100000) n = n * 10 + (Ikw4Get() - '0');
  return n;
}

// The rest of the command, inner quotes unescaped, up to its closing quote.
std::string restOfCommand() {
  // Removing the backslashes lets procTime look for plain quotes: -format \"HH:mm\" becomes
  // -format "HH:mm". The text is cut at 1024 characters.
  std::string text;
  while (!Ikw4AtEnd() && text.size() < 1024) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '"') break;
    if (c == '\\') {
      int d = Ikw4Get();
      if (d == '\n' || d == '\r') {
        if (Ikw4Peek() == '\n' || Ikw4Peek() == '\r') Ikw4Get();
        Ikw4Get();
        continue;
      }
      c = d;
    }
    text += char(c);
  }
  return text;
}

// A quoted format takes precedence over a number after the type word. The result is 0 because
// restOfCommand has read the closing quote, while procDate returns 1 because it stops before that
// quote.
int procTime() {
  int code = 4, sep = ':';
  int n = commandNumber();
  std::string cmd = restOfCommand();
  size_t f = cmd.find("format");
  if (f != std::string::npos) {
    size_t q = cmd.find('"', f);
    size_t e = q == std::string::npos ? q : cmd.find('"', q + 1);
    // Without a closing quote the format runs to the end of the command. Without an opening one it
    // is empty, and the default code and separator stay.
    std::string F = q == std::string::npos ? "" : cmd.substr(q + 1, e == std::string::npos ? std::string::npos : e - q - 1);
    auto at = [&F](size_t i) { return i < F.size() ? int(uint8_t(F[i])) : 0; };
    // The first "12", "H" or "h" decides, and the separator is normally the character two places
    // on. "HH.mm" gives code 2 and a point; "12:mm" gives code 6 and a colon.
    for (size_t i = 0; i < F.size(); ++i) {
      if (F.compare(i, 2, "12") == 0) {
        code = 6;
        sep = at(i + 2);
        break;
      }
      if (F[i] == 'H') {
        size_t ss = F.find("ss");
        if (ss != std::string::npos) {
          code = 1;
          // With seconds the separator is the character before "ss": "HH:mm:ss" gives code 1 and a
          // colon. "HHmiss" has an "i" there, so the separator is 0.
          sep = ss > 0 && F[ss - 1] != 'i' ? uint8_t(F[ss - 1]) : 0;
        } else {
          code = 2;
          sep = at(i + 2);
        }
        break;
      }
      if (F[i] == 'h') {
        code = 4;
        sep = at(i + 2);
        break;
      }
    }
    // In "HHmm" the character taken as separator is the "m" of the minutes, which means that there
    // is none.
    if (sep == 'm') sep = 0;
  } else if (n >= 0) {
    // Parallel tables indexed by the number: 4 gives code 2 with a point, 5 gives code 2 without a
    // separator. Numbers above 5 keep code 4 and the colon.
    static const int codes[6] = {1, 4, 2, 6, 2, 2}, seps[6] = {':', ':', ':', ':', '.', 0};
    if (n <= 5) {
      code = codes[n];
      sep = seps[n];
    }
  }
  PutBControl(TIMESEP, sep);
  PutBControl(TIMEFORM, code);
  PutBControl(MERGTYPE, 2);
  return 0;
}

int procDate() {
  static const int codes[13] = {6, 4, 8, 4, 3, 9, 10, 9, 10, 9, 10, 7, 7};
  static const int seps[13] = {'/', '/', '.', '/', '/', '-', '-', ' ', ' ', 0, 0, '/', '.'};
  int n = commandNumber();
  int code = 4, sep = '/';
  // The number indexes both tables, so 5 gives code 9 with a hyphen. Without a number, or above
  // 12, code 4 and the slash stay.
  if (n >= 0 && n <= 12) {
    code = codes[n];
    sep = seps[n];
  }
  PutBControl(DATESEP, sep);
  PutBControl(DATEFORM, code);
  PutBControl(MERGTYPE, 1);
  return 1;
}

int procXref(bool source) {
  Ikw4SkipWhite();
  Ikw4GetName(2, 0, '"');
  // Without a name no reference is opened, but the caller still reads the value as ordinary text.
  if (!NameBuf[0]) return 1;
  PutSControl(X_REF, NameBuf);
  if (source) {
    PutBControl(X_REF, 1);
  } else {
    for (int v : {3, 8, 29, 30}) PutBControl(X_REF, v);
  }
  PutBControl(XREFCONT, 1);
  kwClear(KWS_TEXT_KNOWN);
  // The reference stays open while the value is read as text. Ikw4FldEndXref writes the closing
  // records and clears this bit.
  kwSet(KWS_IN_XREF);
  return 1;
}

int procHypTarget() {
  Ikw4SkipWhite();
  Ikw4GetName(2, 0, '"');
  if (NameBuf[0]) {
    PutSControl(HYPERTXT, NameBuf);
    // The target is opened and closed at once, so the value text that follows lies outside it.
    PutBControl(HYPERTXT, 1);
    PutBControl(HYPERTXT, 0);
  }
  return 1;
}

int procMacro() {
  // The result 1 says that the closing quote is still ahead, which holds here because nothing
  // beyond the type word has been read.
  if (fldType != 16) return 1;
  Ikw4SkipWhite();
  char macro[kKw4StrSize];
  Ikw4FldEmbeddedString(macro, sizeof macro);
  if (strcmp(macro, "WP_HYPERLINK@") != 0) return 1;
  // Each buffer holds 1024 characters and the NUL; Ikw4FldEmbeddedString drops the rest of a
  // longer value.
  static char pass[2][1025];
  int passes = 0;
  while (!Ikw4AtEnd() && !atCommandEnd() && Ikw4Peek() != '>') {
    Ikw4GetName(0, 0, ':');
    if (!NameBuf[0]) break;
    // The name is read here without '-' as the second argument, unlike in procSeries and
    // procIndex, and is compared with its dash.
    if (strcmp(NameBuf, "-pass") == 0 && passes < 2) {
      Ikw4SkipWhite();
      Ikw4FldEmbeddedString(pass[passes++], sizeof pass[0]);
    }
  }
  // The link needs both "-pass" values, even if one is empty. With fewer no records are written
  // and the value is plain text.
  if (passes < 2) return atCommandEnd() ? 0 : 1;
  const char* p1 = pass[0];
  const char* p2 = pass[1];
  bool wrote = true;
  // A filled second value is written first, followed by the first value if there is one, with type
  // 3. A first value alone gets type 2. If both are empty no link is opened.
  if (p2[0]) {
    PutSControl(HYPERTXT, p2);
    if (p1[0]) PutSControl(HYPERTXT, p1);
    PutBControl(HYPERTXT, 3);
    PutBControl(HYPERTXT, 12);
  } else if (p1[0]) {
    PutSControl(HYPERTXT, p1);
    PutBControl(HYPERTXT, 2);
    PutBControl(HYPERTXT, 12);
  } else {
    wrote = false;
  }
  if (wrote) {
    PutBControl(HYPTCONT, 1);
    kwClear(KWS_TEXT_KNOWN);
    // Tells the rest of the reader that a link is open; Ikw4FldEndHyperLink clears the bit and
    // writes HYPTCONT 0 and HYPERTXT 0.
    kwSet(KWS_IN_HYPER);
  }
  return atCommandEnd() ? 0 : 1;
}

// The value of a field read as flow text.
void valueAsText() {
  if (Ikw4AtEnd()) return;
  if (fldIndex >= kKw4FieldNest) {
    // Deeper than the nesting stack holds: the value is skipped.
    Ikw4FldSkipValue();
    return;
  }
  kwSet(KWS_FLD_VALUE);
  // Saved after KWS_FLD_VALUE is set. When an inner field read as text ends, this copy gives the
  // bit back to the enclosing field, whose loop then goes on; saved earlier, the outer value would
  // stop with the inner one.
  FieldNest[fldIndex++] = kw4State;
  kwClear(KWS_TEXT_KNOWN);
  while (kwIs(KWS_FLD_VALUE) && !Ikw4AtEnd()) Ikw4ProcessLoop();
  // Lowered before the test below, so that fldIndex - 1 is the enclosing field's entry. At 0 there
  // is no enclosing field and nothing to restore.
  --fldIndex;
  // The enclosing field's state, but the body being read stays: a damaged value
  // can start a header or footer replay inside a field opened in the flow, and an
  // inner field ending there took the replay's mark away, so the body's section
  // statements were obeyed and replayed the same body again without end.
  if (fldIndex > 0)
    kw4State = (FieldNest[fldIndex - 1] & ~(KWS_TEXT_KNOWN | KWS_IN_HOF | KWS_IN_FTN)) |
               (kw4State & (KWS_IN_HOF | KWS_IN_FTN));
  else
    kwClear(KWS_TEXT_KNOWN);
}

}  // namespace

void Ikw4ResetFields() {
  // A depth left over from an abandoned reading would make the next field restore a stale state
  // and reach the nesting limit too early.
  fldIndex = 0;
  fldType = appType = docType = 0;
}

void Ikw4FldProcess() {
  // Cleared first because a property may be absent, and a value from the field before would then
  // steer this one.
  ftnType = fldType = appType = docType = 0;
  ftnName[0] = 0;
  kwSet(KWS_FLD_CODE);
  kwClear(KWS_FLD_VALUE);
  // A "<" met among the properties opens a statement of their own.
  while (Ikw4NextProp()) {
    if (NameBuf[0] == '<' && !NameBuf[1]) continue;
    // Removes a "<" joined to the name, so "<endDoc" is looked up as "endDoc". The length moved
    // includes the closing NUL.
    if (NameBuf[0] == '<') memmove(NameBuf, NameBuf + 1, strlen(NameBuf));
    switch (Ikw4CheckName(FieldPropsList, kKw4FieldPropCount)) {
      case FP_ENDDOC:
      case FP_BOTPAGE:
        ftnType = strcmp(NameBuf, "endDoc") == 0 ? 11 : 12;
        Ikw4SkipWhite();
        Ikw4GetName(0, 0, 0);
        Ikw4SkipWhite();
        Ikw4GetLitString();
        Ikw4CopyName(ftnName, NameBuf);
        // The note position is written only when it differs from the last one, so a run of notes
        // of one kind gives a single FTNPOSIT record.
        if (ftnType != prevFtnType) {
          PutBControl(FTNPOSIT, ftnType == 11 ? 2 : 0);
          prevFtnType = ftnType;
        }
        break;
      case FP_APPTYPE: appType = Ikw4GetInteger(); break;
      case FP_DOCTYPE:
        docType = Ikw4GetInteger();
        // Drops the natural size of an earlier picture. A picture in the evaluated value can set
        // it again, provided that value comes after this property.
        kw4Frame.natWidth = kw4Frame.natHeight = 0;
        break;
      case FP_FIELDTYPE: fldType = Ikw4GetInteger(); break;
      case FP_START_EVAL:
        Ikw4SkipCommand(0);
        while (!Ikw4AtEnd() && !Ikw4LineBegins("end_eval_value", nullptr)) {
          // A picture here gives the natural size of the field's picture.
          if (Ikw4LineBegins("picture", nullptr)) {
            char scratch[kKw4StrSize];
            Ikw4SkipWhite();
            Ikw4Get();
            Ikw4FldReadPic(3, scratch);
          }
          Ikw4SkipLine();
        }
        // The loop stops in front of the end_eval_value statement, which is consumed here so that
        // the property loop goes on behind it.
        if (!Ikw4AtEnd()) {
          Ikw4SkipWhite();
          Ikw4Get();
          Ikw4GetName(0, 0, 0);
          Ikw4SkipToClose(0);
          Ikw4Get();
          Ikw4SkipWhite();
        }
        break;
      case FP_END_EVAL:
        Ikw4SkipToClose(0);
        Ikw4Get();
        break;
      default:
        break;
    }
    Ikw4SkipWhite();
  }
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  if (Ikw4Peek() != '<') {
    if (Ikw4LineBegins("*LINK", nullptr) || (Ikw4Peek() == '*')) {
      Ikw4SkipLine();
      Ikw4SkipWhite();
    } else {
      Ikw4FldSkip();
      Ikw4Back();
      return;
    }
  }
  Treatment t = SKIPPED;
  int inQuotes = 0;
  // The position of the "<", kept so that a statement other than text can be read again from its
  // start.
  long cmdAt = Itell();
  Ikw4Get();
  int cmd = Ikw4DocCommand(Ikw4ReadDocKeyword());
  if (cmd == KWC_T) {
    while (!Ikw4AtEnd()) {
      int c = Ikw4Get();
      if (c == '"' || (c == 26 && Done)) break;
    }
    Ikw4SkipWhite();
    Ikw4GetName(0, 0, '"');
    int type = Ikw4CheckName(FieldTypeList, FT_COUNT);
    // The cases that return leave the whole field, its value included, to the function they call.
    // The others set the treatment and inQuotes and share the code at the end.
    switch (type) {
      case FT_SERIES: procSeries(); return;
      case FT_INDEX: procIndex(); return;
      case FT_FOOTNOTE: Ikw4FldProcFtn(); return;
      case FT_LOCAL_INSET:
        // A text inset's value is read as text; other insets place their object.
        if (!(appType == 1 && docType == 200)) {
          Ikw4FldProcLocInset();
          return;
        }
        t = VALUE_AS_TEXT;
        inQuotes = 1;
        break;
      case FT_LINK: Ikw4FldProcLink(); return;
      case FT_PAGE_COUNT:
        // The record stands for the page count, so the saved value is skipped; otherwise the text
        // would contain it as well.
        PutBControl(MERGTYPE, 4);
        t = RECORDS_SKIP_VALUE;
        inQuotes = 1;
        break;
      case FT_PAGE_NUMBER:
        PutBControl(MERGTYPE, 0);
        t = RECORDS_SKIP_VALUE;
        inQuotes = 1;
        break;
      case FT_TIME: inQuotes = procTime(); t = RECORDS_SKIP_VALUE; break;
      case FT_DATE: inQuotes = procDate(); t = RECORDS_SKIP_VALUE; break;
      case FT_XREF: case FT_XREF_SOURCE: inQuotes = procXref(type == FT_XREF_SOURCE); t = VALUE_AS_TEXT; break;
      case FT_HYPER_TARGET: inQuotes = procHypTarget(); t = VALUE_AS_TEXT; break;
      case FT_MACRO: inQuotes = procMacro(); t = VALUE_AS_TEXT; break;
      case FT_GLOSSARY: case FT_MAKE_INDEX: case FT_IF_VAR: case FT_MACRO_STRING: case FT_VAR_STRING:
      case FT_MAKE_TOC: case FT_ENTRY:
        inQuotes = 1;
        t = VALUE_AS_TEXT;
        break;
      default:
        inQuotes = 1;
        t = SKIPPED;
        break;
    }
    // inQuotes is 1 while the command's closing quote is still ahead and 0 when the type's
    // function has consumed it.
    Ikw4SkipCommand(inQuotes);
  } else {
    // No command: the statement met is the field's value or its end, or is passed
    // over in the search for them.
    Ikw4Seek(cmdAt);
    // A footnote can be given by the endDoc or botPage property alone, without a command. Both the
    // type and the name must be present.
    if (ftnType && ftnName[0]) {
      Ikw4FldProcFtn();
      return;
    }
  }
  // If the field has no value, this stops at its end line, which the branch below then meets
  // first.
  Ikw4FldSkipToValue();
  if (t == VALUE_AS_TEXT && !Ikw4AtEnd())
    valueAsText();
  else
    Ikw4FldSkipValue();
  Ikw4BackToLastClose();
}

void Ikw4FldSkip() {
  // Passes the start line itself. Without this step the recursive call below would meet the same
  // start_field again and never advance.
  Ikw4SkipLine();
  while (!Ikw4AtEnd()) {
    if (Ikw4LineBegins("FV", "field_value")) {
      Ikw4SkipLine();
      kwSet(KWS_FLD_VALUE);
      Ikw4FldSkipValue();
      return;
    }
    if (Ikw4LineBegins("start_field", "S_F")) {
      // A field nested before the value is skipped whole, so that its value and end are not taken
      // for those of the outer field.
      Ikw4FldSkip();
      continue;
    }
    Ikw4SkipLine();
  }
}

void Ikw4FldSkipValue() {
  while (!Ikw4AtEnd()) {
    if (Ikw4LineBegins("end_field", "E_F")) {
      Ikw4SkipLine();
      break;
    }
    if (Ikw4LineBegins("start_field", "S_F")) {
      // Nested fields are consumed with their own ends, so the first end_field met in this loop
      // belongs to this field.
      Ikw4FldSkip();
      continue;
    }
    Ikw4SkipLine();
  }
  // The bits stay set only when Done is set without an ErrType.
  if (!Done || ErrType) kwClear(KWS_FLD_CODE | KWS_FLD_VALUE);
}

void Ikw4FldEndXref() {
  // Closes in the reverse order of procXref, which writes X_REF before XREFCONT.
  PutBControl(XREFCONT, 0);
  PutBControl(X_REF, 0);
  kwClear(KWS_IN_XREF);
}

void Ikw4FldEndHyperLink() {
  kwClear(KWS_IN_HYPER);
  PutBControl(HYPTCONT, 0);
  PutBControl(HYPERTXT, 0);
}
