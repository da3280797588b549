// The MIF reader's text: paragraph starts and ends, strings and characters
// (MIF's character set turned into bytes or named characters), footnotes,
// cross-references, markers (index entries, hypertext links, reference
// targets) and variables.
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mifr.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

bool ParaStarting, TextStarted, inPara, inHypText, inFootnote, inTextLineText;
int ParaLines, StoredPLines, ParaNest, hypChars;
FontRec FntPara[kParaFonts + 1];
uint64_t FntParaMark[kParaFonts + 1];
VdLList* ftNoteLL = nullptr;
VdLList* variablesLL = nullptr;
bool bodyTextWritten = false;

namespace {

int gFNoteNum = 0;
// The text around a footnote, while the footnote's own paragraphs are read.
struct {
  long position;
  TextFormats formats;
  bool inPara, started;
  int paraLines;
} gNoteSave;

char gXRefText[1024], gXRefFile[1024];
int gXRefKind = 13;
int gMarkType = -1;
VarEl* currVariable = nullptr;

int peek() {
  int c = GetIn();
  if (Done) return -1;
  --IRead;
  return c;
}

void putSpecName(std::string_view name) {
  char text[64];
  size_t n = name.copy(text, sizeof text - 1);
  text[n] = 0;
  PutSControl(SPECIALC, text);
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// After "\x": the hex digits and the character that ends them.
int readHexEscape() {
  int v = 0;
  for (int c, d; (c = peek()) >= 0 && (d = hexValue(c)) >= 0;) {
    GetIn();
    v = (v * 16 + d) & 0xFF;
  }
  if (peek() >= 0) GetIn();
  return v;
}

// A quoted text as it stands (escapes kept), up to the apostrophe that closes it.
void readQuoted(char* out, size_t size) {
  size_t n = 0;
  for (int c; (c = peek()) == ' ' || c == '\t';) GetIn();
  if (peek() == '`') GetIn();
  for (;;) {
    int c = GetIn();
    if (Done || c == '\'') break;
    if (c == '>' ) {
      --IRead;
      break;
    }
    if (n + 1 < size) out[n++] = char(c);
    if (c == '\\') {
      int d = GetIn();
      if (Done) break;
      if (n + 1 < size) out[n++] = char(d);
    }
  }
  out[n] = 0;
}

bool plainFont() { return !SymbolFont && !Dingbats && !Wingdings && FntCurr.fcase == 0; }

// ParaLine and the statements of a paragraph.
void ProcLine();
bool readLinesInBuffer();
bool stringTextInBuffer(long k);
void stringRest();
bool textAsItStands();
void charNamed();
void ProcEndPara();
void ProcPFNote();
void ProcXRef();
void ProcXRefEnd();
void ProcMark();
void skipIt() { SkipCommand(); }
constexpr const char* const ParaCommands[] = {"ParaLine", "Pgf", "PgfTag", "PgfNumString", "Units", "PgfEndCond", nullptr};
const Proc ParaProcs[] = {ProcLine, ProcPgf, ProcPName, ProcAval, GetUnits, skipIt};

const char* const PFNoteCommands[] = {"Para", "Font", nullptr};
const Proc PFNoteProcs[] = {ProcPara, ProcFnt};

void ProcEndPara() {
  if (frScanSideHead) {
    Done = 1;  // the look-ahead ends with its paragraph
    return;
  }
  if (ParaLines > 0 && !TextStarted) {
    StoredPLines += ParaLines;
    PutParStart();
  }
  if (inHypText) EndHyperText();
  if (TextStarted) {
    if (ParaStarting) PutParStart();
    if (frSideHead) EndSideHead();
    if (PgfCurr.anum.on && PgfCurr.anum.atEnd) {
      int32_t edge = PagCurr.w[pWidth] - PagCurr.w[pRight] - PagCurr.w[pLeft] - PgfCurr.rindent;
      PutIControl(TABRIGHT, edge);
      const FontState saved = gFntCurr;
      SetFntCurr(AnumFnt);
      PutOutAnum();
      RestoreFntCurr(saved);
    }
    CloseCharFmt();
    PutOut(VIF_PARAEND);
    inPara = false;
  } else {
    StoredPLines += ParaLines;
  }
  ParaStarting = false;
  RestoreParaFnt();
  if (!inFootnote) EndFlowRectIfDone();
}

// Footnotes: the note's own text lies in the flow's Notes section.
void ProcEndPFNote() {
  Iseek(gNoteSave.position);
  ProcEndFuncs[CommandLevel] = nullptr;
  ++CommandLevel;
  PutIControl(FTNCONT, 0);
  RestoreParaFnt();
  RestoreTextFormats(gNoteSave.formats);
  inPara = gNoteSave.inPara;
  ParaLines = gNoteSave.paraLines;
  inFootnote = false;
}

void ProcPFNote() {
  int32_t id = GetInt();
  if (inFootnote || frScanSideHead) return;
  FNoteEl* note = FindFootnote(id);
  static FNoteData data;
  if (!note || !ReadFootnote(*note, data) || !CheckParaStart()) return;
  Install(PFNoteCommands, PFNoteProcs, ProcEndPFNote);
  gNoteSave.position = Itell();
  CopyPgfRecord(gNoteSave.formats.pgf, PgfCurr);
  gNoteSave.formats.cur = FntCurr;
  gNoteSave.formats.prev = FntPrev;
  gNoteSave.formats.pgfMark = gPgfCurr.mark;
  gNoteSave.formats.curMark = gFntCurr.mark, gNoteSave.formats.prevMark = gFntPrev.mark;
  gNoteSave.inPara = inPara;
  gNoteSave.paraLines = ParaLines;
  TextStarted = false;
  SaveParaFnt();
  Iseek(note->position);
  CopyPgfCurr(data.pgf);
  SetFntCurr(data.font);
  SetFntPrev(data.font);
  ++gFNoteNum;
  PutIControl(FTNREFER, gFNoteNum);
  PutIControl(FTNCONT, gFNoteNum);
  UsingFormat = true;
  inFootnote = true;
}

// Cross-references.
const char* const XRefNames[] = {"Heading & Page", "Page", "See Heading & Page", "Table All",
                                 "Table Number & Page", "Full Filename", nullptr};
void ProcXRefName() {
  GetName();
  char name[kTag];
  FixName(name, NameBuf, sizeof name);
  for (int i = 0; XRefNames[i]; ++i)
    if (strcmp(XRefNames[i], name) == 0 && i < 5) gXRefKind = i < 3 ? 13 : 6;
}
void ProcXRefText() { readQuoted(gXRefText, sizeof gXRefText); }
void ProcXRefFile() { readQuoted(gXRefFile, sizeof gXRefFile); }
void ProcEndXRef() {
  if (!CheckParaStart()) return;
  char text[1024];
  if (gXRefFile[0]) {
    FixName(text, gXRefFile, sizeof text);
    PutSControl(X_REF, text);
  }
  if (gXRefText[0]) {
    FixName(text, gXRefText, sizeof text);
    PutSControl(X_REF, text);
  }
  PutBControl(X_REF, 2);
  if (gXRefFile[0]) PutBControl(X_REF, 4);
  PutBControl(X_REF, gXRefKind);
  PutBControl(X_REF, 29);
  PutBControl(X_REF, 30);
  PutBControl(XREFCONT, 1);
}
const char* const XRefCommands[] = {"XRefName", "XRefSrcText", "XRefSrcFile", nullptr};
const Proc XRefProcs[] = {ProcXRefName, ProcXRefText, ProcXRefFile};
void ProcXRef() {
  if (frScanSideHead) {
    SkipCommand();
    shFormat |= 1;
    return;
  }
  Install(XRefCommands, XRefProcs, ProcEndXRef);
  gXRefText[0] = gXRefFile[0] = 0;
  gXRefKind = 13;
}
void ProcXRefEnd() {
  if (frScanSideHead) {
    shFormat |= 1;
    return;
  }
  PutBControl(XREFCONT, 0);
  PutBControl(X_REF, 0);
}

// Markers.
const char* const MarkerList[] = {"Header/Footer $1", "Header/Footer $2", "Index", "Comment", "Subject",
                                  "Author", "Glossary", "Equation", "Hypertext", "X-Ref", "Type 10",
                                  "Type 11", nullptr};

void ProcMType() {
  int32_t v = GetInt();
  gMarkType = v >= 0 && v <= 11 ? int(v) : -1;
}

void indexTokens(const char* text) {
  std::string collected, sort;
  bool inSort = false, sortSemicolon = false;
  int angle = 0;
  auto token = [](int kind, const std::string& s) {
    if (!s.empty()) PutBSControl(INDEXTOK, kind, s.c_str());
  };
  for (size_t i = 0; text[i]; ++i) {
    char c = text[i];
    if (c == '\\') {
      int n = 0;
      while (text[i] == '\\' && n < 3) ++i, ++n;
      if (!text[i]) break;
      c = text[i];
      (inSort ? sort : collected) += c;
      continue;
    }
    if (angle) {
      if (c == '>') --angle;
      continue;
    }
    if (c == '<') {
      ++angle;
      continue;
    }
    if (inSort) {
      if (c == ']') {
        token(4, sort);
        if (sortSemicolon) {
          PutBControl(INDEXTOK, 0);
          token(1, sort);
        }
        sort.clear();
        inSort = sortSemicolon = false;
      } else {
        sort += c;
      }
      continue;
    }
    if (c == ':') {
      token(1, collected);
      collected.clear();
    } else if (c == ';') {
      token(1, collected);
      collected.clear();
      PutBControl(INDEXTOK, 0);
    } else if (c == '[') {
      token(1, collected);
      collected.clear();
      inSort = true;
      sortSemicolon = text[i + 1] == ';';
      if (sortSemicolon) ++i;
    } else {
      collected += c;
    }
  }
  token(1, collected);
}

bool startsWithWord(const char* text, const char* word) { return strncmp(text, word, strlen(word)) == 0; }

void hypertext(const char* text) {
  bool message = startsWithWord(text, "message URL");
  if (!message && !startsWithWord(text, "gotolink") && !startsWithWord(text, "openlink")) return;
  const char* p = text + (message ? 11 : 8);
  while (*p == ' ') ++p;
  std::string target, dest;
  if (message) {
    target = p;
  } else {
    const char* colon = p;
    while (*colon && !(*colon == ':' && colon > p && colon[-1] != ' ')) ++colon;
    target.assign(p, size_t(colon - p));
    if (*colon == ':') dest = colon + 1;
  }
  if (inHypText) EndHyperText();
  PutSControl(HYPERTXT, target.c_str());
  const char* src = InFileName ? InFileName : "";
  bool inside = !message && !target.empty() &&
                (strstr(src, target.c_str()) || (src[0] && target.find(src) != std::string::npos));
  PutBControl(HYPERTXT, inside ? 2 : 3);
  if (!message && !dest.empty() && dest != "firstpage" && dest != "lastpage" &&
      !(dest[0] >= '0' && dest[0] <= '9'))
    PutSControl(HYPERTXT, dest.c_str());
  PutBControl(HYPERTXT, 12);
  PutBControl(HYPTCONT, 1);
  inHypText = true;
  hypChars = 0;
}

void ProcMText() {
  char raw[1024], text[1024];
  readQuoted(raw, sizeof raw);
  if (FontInvisible()) return;
  if (gMarkType == 2) {
    indexTokens(raw);
    return;
  }
  FixName(text, raw, sizeof text);
  if (gMarkType == 9) {
    PutSControl(X_REF, text);
    PutBControl(X_REF, 1);
    PutBControl(X_REF, 0);
  } else if (gMarkType == 8) {
    hypertext(text);
  }
}

void ProcEndMark() {
  if (gMarkType == 2 && !FontInvisible()) PutBControl(INDEXTOK, 0);
}

const char* const MarkCommands[] = {"MType", "MText", "MCurrPage", "MTypeName", nullptr};
const Proc MarkProcs[] = {ProcMType, ProcMText, skipIt, skipIt};
void ProcMark() {
  if (!CheckParaStart()) return;
  Install(MarkCommands, MarkProcs, ProcEndMark);
  gMarkType = -1;
}

// Variables.
void ProcVarDefName() {
  if (!currVariable) return SkipCommand();
  GetName();
  FixName(currVariable->name, NameBuf, kTag);
  currVariable->separator = '/';
  const char* n = currVariable->name;
  static const char* const kSystem[] = {"Page Count", "Current Page #", "Table Continuation", "Table Sheet",
                                        "Chapter Number", "Filename (Long)", "Filename (Short)", nullptr};
  static const char* const kLongDates[] = {"Current Date (Long)", "Modification Date (Long)",
                                           "Creation Date (Long)", nullptr};
  static const char* const kShortDates[] = {"Current Date (Short)", "Modification Date (Short)",
                                            "Creation Date (Short)", nullptr};
  currVariable->system = strncmp(n, "Running H/F", 11) == 0;
  for (int i = 0; kSystem[i]; ++i)
    if (strcmp(n, kSystem[i]) == 0) currVariable->system = 1;
  for (int i = 0; kLongDates[i]; ++i)
    if (strcmp(n, kLongDates[i]) == 0) currVariable->system = 1, currVariable->kind = 1, currVariable->format = 3;
  for (int i = 0; kShortDates[i]; ++i)
    if (strcmp(n, kShortDates[i]) == 0) currVariable->system = 1, currVariable->kind = 1, currVariable->format = 6;
}

void ProcVarDefPos() {
  if (!currVariable) return SkipCommand();
  currVariable->defPos = int32_t(Itell());
  char text[200];
  size_t n = 0;
  bool seen = false;
  for (;;) {
    int c = GetIn();
    if (Done) break;
    if (c == '>') {
      --IRead;
      break;
    }
    if (c == '\\') {
      int d = GetIn();
      if (Done) break;
      if (seen && n + 1 < sizeof text) text[n++] = char(d);
      continue;
    }
    if (!seen) {
      seen = c == '<';
      continue;
    }
    if (n + 1 < sizeof text) text[n++] = char(c);
  }
  text[n] = 0;
  std::string t = text;
  VarEl& v = *currVariable;
  auto sepBeforeSecond = [&t, &v]() {
    size_t second = t.find('<');
    if (second != std::string::npos && second > 0 && t[second - 1] != '>') v.separator = uint8_t(t[second - 1]);
  };
  size_t at;
  if ((at = t.find("monthname")) != std::string::npos) {
    v.kind = t.find("hour") != std::string::npos ? 3 : 1;
    v.format = at > 0 && t[at - 1] == 't' ? 4 : 3;
    v.separator = 0;
  } else if ((at = t.find("year")) != std::string::npos) {
    v.kind = 1;
    v.separator = '-';
    bool shortYear = at > 0 && t[at - 1] == 't';
    size_t month = t.find("monthnum"), day = t.find("daynum");
    bool ymd = month != std::string::npos && day != std::string::npos && at < month && month < day;
    bool dmy = month != std::string::npos && day != std::string::npos && day < month && month < at;
    v.format = uint8_t((ymd ? 9 : dmy ? 7 : 5) + (shortYear ? 1 : 0));
    sepBeforeSecond();
  } else if ((at = t.find("hour")) != std::string::npos) {
    v.kind = 2;
    bool h24 = at + 4 < t.size() && t[at + 4] == '2';
    bool seconds = t.find("second") != std::string::npos;
    v.format = uint8_t(h24 ? (seconds ? 2 : 1) : (seconds ? 3 : 4));
    sepBeforeSecond();
  }
}

void ProcEndVarDef() { CommandLevel = 2; }

const char* const VarDefCommands[] = {"VariableName", "VariableDef", nullptr};
const Proc VarDefProcs[] = {ProcVarDefName, ProcVarDefPos};
void ProcVarDef() {
  if (!variablesLL) variablesLL = _LList();
  auto* v = static_cast<VarEl*>(calloc(1, sizeof(VarEl)));
  currVariable = v;
  if (!v) return SkipCommand();
  CopyStr(v->name, "UNKNOWN_VAR", kTag);
  v->separator = '/';
  _LinkSetID(v, kIdVariable);
  _LListInsertEnd(variablesLL, v);
  Install(VarDefCommands, VarDefProcs, ProcEndVarDef);
}
const char* const VariablesCommands[] = {"VariableFormat", nullptr};
const Proc VariablesProcs[] = {ProcVarDef};

void putBraced(const char* name) {
  PutString("{{");
  PutString(name);
  PutString("}}");
}

// A user variable's definition, written as a string; a building block names a
// character format.
void writeUserVariable(const VarEl& v) {
  long back = Itell();
  Iseek(v.defPos);
  for (int c; (c = peek()) == ' ' || c == '\t';) GetIn();
  if (peek() == '`') GetIn();
  for (;;) {
    int c = GetIn();
    if (Done || c == '\'') break;
    if (c == '<') {
      char block[kTag];
      size_t n = 0;
      for (int d; (d = GetIn()) != '>' && !Done && d != '\'';) {
        if (d == '\\') continue;
        if (n + 1 < sizeof block) block[n++] = char(d);
      }
      block[n] = 0;
      if (strncmp(block, "Default ", 8) != 0) {
        if (Earlier) {
          if (EarlierApplyCatFont(block)) PutOutFont();
        } else if (FontEl* f = RetrieveFont(block)) {
          ApplyCatToFont(f->font, EditFntCurr());
          PutOutFont();
        }
      }
      continue;
    }
    if (c == '\\') {
      int e = GetIn();
      if (Done) break;
      if (e == 'q') PutOutText('\'');
      else if (e == 'Q') PutOutText('`');
      else if (e == 't') PutTab();
      else if (e == 'x') PutSpecial(readHexEscape());
      else PutOutText(e);
      continue;
    }
    PutOutText(c);
  }
  Done = 0;
  Iseek(back);
}

void WriteVariable(const char* name) {
  VarEl* v = nullptr;
  for (auto* e = static_cast<VarEl*>(_LListGetFirst(variablesLL)); e;
       e = static_cast<VarEl*>(_LListGetNext(variablesLL)))
    if (strncmp(e->name, name, kTag) == 0) {
      v = e;
      break;
    }
  if (!v) return putBraced(name);
  if (!v->system) return writeUserVariable(*v);
  if (strncmp(name, "Current Page", 12) == 0) return PutBControl(MERGTYPE, 0);
  if (strcmp(name, "Page Count") == 0) return PutBControl(MERGTYPE, 4);
  if (strstr(name, "Date")) {
    if (v->kind == 1) {
      PutBControl(DATESEP, v->separator);
      PutBControl(DATEFORM, v->format);
      PutBControl(MERGTYPE, 1);
    } else if (v->kind == 2) {
      PutBControl(TIMESEP, v->separator);
      PutBControl(TIMEFORM, v->format);
      PutBControl(MERGTYPE, 2);
    } else {
      PutBControl(MERGTYPE, v->kind);
    }
    return;
  }
  if (strncmp(name, "Filename", 8) == 0) {
    const char* path = InFileName ? InFileName : "";
    const char* slash = strrchr(path, '/');
    PutString(strstr(name, "Long") || !slash ? path : slash + 1);
    return;
  }
  if (strncmp(name, "Running H/F", 11) == 0 || strcmp(name, "Table Continuation") == 0) return;
  putBraced(name);
}

void ProcVarName() {
  if (!CheckParaStart()) return;
  GetName();
  char name[kTag];
  FixName(name, NameBuf, sizeof name);
  if (!FontInvisible()) WriteVariable(name);
}
const char* const VarCommands[] = {"VariableName", nullptr};
const Proc VarProcs[] = {ProcVarName};

}  // namespace

constexpr const char* const LineCommands[] = {"String", "Char", "Font", "FNote", "AFrame", "TextRectID", "Marker",
                                    "Variable", "ATbl", "ObColor", "XRef", "XRefEnd", "Conditional", nullptr};
const Proc LineProcs[] = {ProcString, ProcChar, ProcFnt, ProcPFNote, ProcPAFrame, skipIt, ProcMark,
                          ProcVar, ProcPATbl, skipIt, ProcXRef, ProcXRefEnd, skipIt};
static_assert(sizeof LineProcs / sizeof LineProcs[0] == sizeof LineCommands / sizeof LineCommands[0] - 1);

namespace {

// The plain run of a string's text at p copied to `to` (n bytes readable at p
// and free at to, no more read or written): its length.
size_t copyStringRun(const uint8_t* p, size_t n, uint8_t* to) {
  size_t k = 0;
  for (; k < n && StringByte(p[k]); ++k) to[k] = p[k];
  return k;
}

// The text of the string being read, from b[k] on (inside its text), in a font
// that shows its bytes as they stand, while it lies in the input buffer: runs
// of plain characters go out in one copy, escapes and other bytes as the
// string's loop puts them. True at the "'>" that closes it, *stop on its '>'
// (left for the statement's end); false at anything the loop reads otherwise
// (the buffer's end, an escape cut by it, a quote that closes no statement, a
// '>'), *stop on that byte, what came before it put out. b and limit: InBuf
// and ILimit (what the loop puts out leaves them). stringTextInBuffer leaves
// the place in IRead.
bool stringTextIn(const uint8_t* const b, const long limit, long k, long* stop) {
  while (k < limit) {
    // The run goes to the output buffer as it is found, where the buffer has
    // room for it; else it is found first and put after.
    const size_t have = size_t(limit - k);
    const size_t room = size_t(OWrite) < size_t(VdOutEnd) ? size_t(VdOutEnd - OWrite) - 1 : 0;
    size_t run;
    if (const size_t direct = std::min(have, room)) {
      run = copyStringRun(b + k, direct, OutBuf + OWrite);
      OWrite += long(run);
    } else {
      run = RunOf(b + k, have, StringByte);
      PutOutBytes(b + k, run);
    }
    k += long(run);
    if (k >= limit) break;
    const uint8_t c = b[k];
    if (c == '\'') {
      if (k + 1 >= limit || b[k + 1] != '>') break;
      *stop = k + 1;
      return true;
    }
    if (c == '>') break;
    if (c != '\\') {
      if (c >= 0x20 && c <= 0x7E) continue;  // the run stopped at the room's end
      PutOutText(c);
      ++k;
      continue;
    }
    // An escape, whole in the buffer with the byte after its hex digits.
    if (k + 1 >= limit) break;
    const uint8_t e = b[k + 1];
    if (e == 'x') {
      long j = k + 2;
      int v = 0;
      for (int d; j < limit && (d = hexValue(b[j])) >= 0; ++j) v = (v * 16 + d) & 0xFF;
      if (j >= limit) break;
      PutSpecial(v);
      k = j + 1;
      continue;
    }
    if (e == 'Q') PutOutText('`');
    else if (e == 'q') PutOutText('\'');
    else if (e == 't') PutTab();
    else PutOutText(e);
    k += 2;
  }
  *stop = k;
  return false;
}

bool stringTextInBuffer(long k) {
  long stop;
  const bool closed = stringTextIn(InBuf, ILimit, k, &stop);
  IRead = stop;
  return closed;
}

constexpr QuickName kLineNames[] = {quickName(LineCommands, "String"), quickName(LineCommands, "Font"),
                                    quickName(LineCommands, "Char")};

void startLine() {
  static_assert(NamesNoObject(LineCommands));
  InstallNoObject(LineCommands, LineProcs, nullptr);
  if (!frScanSideHead) {
    TabCount = 0;
    ++ParaLines;
  }
}

// At the '>' of a line, b[i]: where the paragraph's next line starts (its '<')
// when nothing but blanks comes between and its start lies in the buffer as
// the paragraph's walk would take it; -1 otherwise.
[[gnu::always_inline]] inline long nextLineAt(const uint8_t* b, long i, long limit) {
  const long j = PastBlanks(b, i + 1, limit);
  if (j + 10 > limit || word(b + j) != kParaLineWord || b[j + 8] != 'e' || (b[j + 9] != ' ' && b[j + 9] != '\n'))
    return -1;
  return j;
}

// Whether the line at the level given is the paragraph walk's: its next line is
// then started where it ends, else the walk would leave its end to its caller.
[[gnu::always_inline]] inline bool lineInWalk(unsigned level) {
  return level >= 1 && !ProcEndFuncs[level] && CommandNames[level - 1] == ParaCommands &&
         ProcFuncs[level - 1] == ParaProcs;
}

// A paragraph's lines read by a loop of their own while their statements lie
// in the input buffer: strings, font changes and characters, each taken as the
// walk takes it (its name, where it starts, its level, its handler, its end)
// but without the look-up and the call through the table, and a line's end
// with the paragraph's next line after it. Anything else (another statement, a
// name ended otherwise, a comment, the buffer's end) is left where it starts
// for the walk: true then; false where the walk would stop too (the line's
// end, a statement's end not found in the buffer, the level changed by an end
// handler). The read position is kept in the loop and given to IRead where a
// handler or the walk takes over.
bool readLinesInBuffer() {
  if constexpr (std::endian::native != std::endian::little) return true;
  const unsigned level = CommandLevel;
  if (frScanSideHead || level + 1 >= kLevels) return true;
  if (Done || ErrType != 0 || IRead < 0) return true;
  // What the handlers called last left (a statement's and its end's), told
  // again after each call: whether the text goes on with nothing due, in a
  // font that shows its bytes as they stand (a string's text and a
  // character's name are then read here).
  auto flowing = [] { return !startingHOF && !inTextLineText && !UsingFormat && !ParaStarting && textAsItStands(); };
  bool flows = flowing();
  // Whether no handler ran since the line's table was installed (the line's
  // start installs it again then, and nothing else of it changes), and
  // whether the line is the paragraph walk's, told at a line's end first
  // (-1: not yet since the last handler).
  bool untouched = true;
  int walk = -1;
  // The statement opened here last but left to no handler (a string ended
  // here, a line started), its '<' and its name's length: its name and start,
  // which the walk would have left, are left on the way out.
  long taken = -1;
  int takenLength = 0;
  auto leave = [&] {
    if (taken < 0) return;
    TakeShortName(taken + 1, takenLength);
    StartCommandPos = Bcount + taken + 1;
  };
  const uint8_t* b = InBuf;
  long limit = ILimit;
  long at = IRead;
  for (;;) {
    const long i = PastBlanks(b, at, limit);
    if (i + 10 > limit) {
      IRead = i;
      return leave(), true;
    }
    if (b[i] == '>') {
      if (walk < 0) walk = lineInWalk(level);
      const long line = walk ? nextLineAt(b, i, limit) : -1;
      if (line < 0) {
        IRead = i;
        return leave(), false;
      }
      taken = line;
      takenLength = 8;
      at = line + 9;
      if (untouched) {
        TabCount = 0;
        ++ParaLines;
      } else {
        startLine();
        untouched = true;
      }
      continue;
    }
    const uint64_t w = word(b + i);
    // The statement opened as the walk opens it, its name n bytes long.
    auto open = [&](int n) {
      taken = -1;
      TakeShortName(i + 1, n);
      StartCommandPos = Bcount + i + 1;
      CommandLevel = level + 1;
    };
    if (w == kStringWord) {
      const long q = b[i + 8] == '`' ? i + 8 : PastBlanks(b, i + 7, limit);
      if (flows && q + 1 < limit && b[q] == '`') {
        TextStarted = bodyTextWritten = true;  // the string handler's start, nothing due
        long stop;
        const bool closed = stringTextIn(b, limit, q + 1, &stop);
        if (closed && inHypText) EndHyperText();
        // Closed at once: ended here.
        if (closed && ErrType == 0 && !ProcEndFuncs[level + 1]) {
          at = stop + 1;
          taken = i;
          takenLength = 6;
          continue;
        }
        open(6);
        IRead = stop;
        if (!closed) stringRest();
      } else {
        open(6);
        IRead = i + 7;
        ProcString();
      }
    } else if ((w & kSixMask) == kFontWord) {
      open(4);
      IRead = i + 5;
      ProcFnt();
    } else if ((w & kSixMask) == kCharWord) {
      open(4);
      // A name that the statement's end follows: taken as GetName takes it.
      const long from = i + 6;
      const size_t run = flows && b[from] != '`' ? NameRun(b + from, size_t(limit - from)) : 0;
      if (run > 0 && run <= 16 && from + long(run) < limit && b[from + long(run)] == '>') {
        TextStarted = bodyTextWritten = true;
        TakeShortName(from, int(run));
        IRead = from + long(run);
        charNamed();
      } else {
        IRead = i + 5;
        ProcChar();
      }
    } else {
      IRead = i;
      return leave(), true;
    }
    untouched = false;
    walk = -1;
    // Most statements end at once and have no end handler: they only leave
    // their level.
    if (CommandLevel == level + 1 && !Done && ErrType == 0 && IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>' &&
        !ProcEndFuncs[level + 1]) {
      at = IRead + 1;
      CommandLevel = level;
    } else if (!EndInBuffer() || CommandLevel != level) {
      return false;
    } else if (Done || ErrType != 0 || IRead < 0) {
      return true;
    } else {
      at = IRead;
    }
    b = InBuf;
    limit = ILimit;
    flows = flowing();
  }
}

void ProcLine() {
  startLine();
  if (readLinesInBuffer()) WalkGroup(LineCommands, LineProcs, kLineNames);
}

}  // namespace

const char* const FlowCommands[] = {"Para", "Units", "Font", "TextRectID", nullptr};
const Proc FlowProcs[] = {ProcPara, GetUnits, ProcFnt, skipIt};

bool FontInvisible() { return FntCurr.size <= 0; }

void ResetTextState() {
  ParaStarting = TextStarted = inPara = inHypText = inFootnote = inTextLineText = false;
  ParaLines = StoredPLines = ParaNest = hypChars = 0;
  bodyTextWritten = false;
  gFNoteNum = 0;
  gMarkType = -1;
  currVariable = nullptr;
  gXRefText[0] = gXRefFile[0] = 0;
}

void ProcVariables() {
  if (!variablesLL) variablesLL = _LList();
  Install(VariablesCommands, VariablesProcs, nullptr);
}

void ProcVar() {
  if (frScanSideHead) {
    SkipCommand();
    shFormat |= 1;
    return;
  }
  Install(VarCommands, VarProcs, nullptr);
  WalkInstalled();
}

TextFormats SaveTextFormats() {
  return {PgfCurr, FntCurr, FntPrev, gPgfCurr.mark, gFntCurr.mark, gFntPrev.mark};
}

void RestoreTextFormats(const TextFormats& t) {
  CopyPgfCurr(t.pgf, t.pgfMark);
  SetFntCurr(t.cur, t.curMark);
  SetFntPrev(t.prev, t.prevMark);
  ParaStarting = false;
  TextStarted = true;
}

bool CheckParaStart() {
  if (frScanSideHead) {
    SkipCommand();
    shFormat |= 1;
    return false;
  }
  if (startingHOF) PutHofMargins();
  PutParStart();
  return true;
}

void PutParStart() {
  if (inTextLineText) return;
  TextStarted = true;
  bodyTextWritten = true;
  if (UsingFormat) {
    PutFormatCall();
    UsingFormat = false;
  }
  if (!ParaStarting) return;
  for (int i = 1; i < StoredPLines; ++i) PutOut(VIF_LINEBREAK);
  StoredPLines = 0;
  PutBControl(PARSTART, 0);
  prevChFmt[0] = 0;
  if (usePgfFnt) {
    FntPrevFromCurr();
  } else if (PgfCatEl* cat = GetPgfFromCat(PgfCurr.tag)) {
    SetFntPrev(cat->pgf.font, cat->mark);
  } else {
    FntPrevFromCurr();
  }
  ParaStarting = false;
  inPara = true;
  TabCount = 0;
  if (PgfCurr.anum.on) {
    if (PgfCurr.anum.atEnd)
      AnumFnt = FntCurr;
    else
      PutOutAnum();
  }
}

void ProcPara() {
  static_assert(NamesNoObject(ParaCommands));
  InstallNoObject(ParaCommands, ParaProcs, ProcEndPara);
  ParaStarting = true;
  TextStarted = false;
  usePgfFnt = false;
  ParaLines = 0;
  AnumVal[0] = 0;
  SaveParaFnt();
  static constexpr QuickName kParaNames[] = {quickName(ParaCommands, "ParaLine"), quickName(ParaCommands, "PgfTag")};
  WalkGroup(ParaCommands, ParaProcs, kParaNames);
}

void SaveParaFnt() {
  if (ParaNest >= kParaFonts) return;
  ++ParaNest;
  if (gFntCurr.mark && FntParaMark[ParaNest] == gFntCurr.mark) return;
  FntPara[ParaNest] = FntCurr;
  FntParaMark[ParaNest] = gFntCurr.mark;
}

void RestoreParaFnt() {
  if (ParaNest <= 0) return;
  SetFntCurr(FntPara[ParaNest], FntParaMark[ParaNest]);
  --ParaNest;
}

void EndHyperText() {
  if (!inHypText) return;
  PutBControl(HYPTCONT, 0);
  PutBControl(HYPERTXT, 0);
  inHypText = false;
}

namespace {
// The rest of the string being read, from the read position on inside its
// text, and the statement's end.
void stringRest() {
  const bool invisible = FontInvisible();
  for (;;) {
    // Most of a string is plain characters: they go out as one run.
    if (!invisible && plainFont() && !Done && IRead >= 0 && IRead < ILimit) {
      size_t n = RunOf(InBuf + IRead, size_t(ILimit - IRead), StringByte);
      if (n) {
        PutOutBytes(InBuf + IRead, n);
        IRead += long(n);
        continue;
      }
    }
    int c = GetIn();
    if (Done || c == '\'') break;
    if (c == '>') {
      --IRead;  // an open string ends at its statement's end
      break;
    }
    if (c == '\\') {
      int e = GetIn();
      if (Done) break;
      if (invisible) {
        if (e == 'x') readHexEscape();
        continue;
      }
      if (e == 'Q') PutOutText('`');
      else if (e == 'q') PutOutText('\'');
      else if (e == 't') PutTab();
      else if (e == 'x') PutSpecial(readHexEscape());
      else PutOutText(e);
      continue;
    }
    if (!invisible) PutOutText(c);
  }
  SkipCommand();
  if (inHypText) EndHyperText();
}

// A font whose text goes out as its bytes stand.
bool textAsItStands() { return !FontInvisible() && plainFont(); }
}  // namespace

[[gnu::flatten]] void ProcString() {
  if (!CheckParaStart()) return;
  if (!Done && IRead >= 0 && textAsItStands()) {
    const long i = PastBlanks(InBuf, IRead, ILimit);
    if (i + 1 < ILimit && InBuf[i] == '`') {
      if (!stringTextInBuffer(i + 1)) return stringRest();
      if (inHypText) EndHyperText();
      return;
    }
  }
  for (int c; (c = peek()) == ' ' || c == '\t' || c == '\r' || c == '\n';) GetIn();
  if (peek() == '`') GetIn();
  stringRest();
}

void ProcChar() {
  if (!CheckParaStart()) return;
  GetName();
  if (!FontInvisible()) charNamed();
}

namespace {
void charNamed() {
  if (inHypText && ++hypChars >= 6) EndHyperText();
  bool sym = strncmp(FntCurr.family, "Symbol", 6) == 0;
  struct CharName {
    const char* name;
    int byte;              // a text byte, or -1 for a name, -2 for a tab
    const char* special;
    const char* symbol;    // in a Symbol family
  };
  static const CharName kChars[] = {
      {"Tab", -2, nullptr, nullptr},          {"HardSpace", 31, nullptr, nullptr},
      {"SoftHyphen", 29, nullptr, nullptr},   {"DiscHyphen", 29, nullptr, nullptr},
      {"NoHyphen", 29, nullptr, nullptr},     {"Cent", -1, "cent", "minute"},
      {"Pound", -1, "sterling", "lessequal"}, {"Yen", -1, "yen", "multiply"},
      {"EnDash", 11, nullptr, "angle"},       {"EmDash", 12, nullptr, "gradient"},
      {"Dagger", -1, "dagger", nullptr},      {"DoubleDagger", -1, "daggerdbl", "diamond"},
      {"Bullet", -1, "bullet", "infinity"},   {"HardReturn", 10, nullptr, nullptr},
      {"EndOfPara", -1, "paragraph", nullptr}, {"EndOfFlow", -1, "section", nullptr},
      {"NumberSpace", 2, nullptr, nullptr},   {"EnSpace", 2, nullptr, nullptr},
      {"ThinSpace", 1, nullptr, nullptr},     {"EmSpace", 3, nullptr, nullptr},
  };
  for (const CharName& k : kChars) {
    if (strcmp(k.name, NameBuf) != 0) continue;
    if (sym && k.symbol)
      PutSControl(SPECIALC, k.symbol);
    else if (k.byte == -2)
      PutTab();
    else if (k.byte >= 0)
      PutOut(k.byte);
    else
      PutSControl(SPECIALC, k.special);
    return;
  }
}
}  // namespace

void PutSpecName(const char* name) { PutSControl(SPECIALC, name); }

void PutOutText(int c) {
  if (FontInvisible()) return;
  c &= 0xFF;
  if (c <= 0x20) {
    PutOut(c);
    return;
  }
  if (Dingbats) {
    if (c < 0x80)
      putSpecName(VdGlyphName(CharZapfList, kCharZapfListFirst, c));
    else if (c >= 0xA0)
      putSpecName(VdGlyphName(CharZapfHList, kCharZapfHListFirst, c));
    return;
  }
  if (SymbolFont) {
    std::string_view n = c < 0x80 ? VdGlyphName(CharSymList, kCharSymListFirst, c)
                         : c >= 0xA0 ? VdGlyphName(CharSymHList, kCharSymHListFirst, c)
                                     : std::string_view{};
    if (n.empty())
      PutOut(c);
    else
      putSpecName(n);
    return;
  }
  if (Wingdings) {
    putSpecName(VdGlyphName(CharWingdingList, kCharWingdingListFirst, c));
    return;
  }
  if (c < 0x80) {
    if (FntCurr.fcase == 1 && c >= 'a' && c <= 'z') c -= 32;
    else if (FntCurr.fcase == 2 && c >= 'A' && c <= 'Z') c += 32;
    PutOut(c);
    return;
  }
  std::string_view n = VdGlyphName(CharHList, kCharHListFirst, c);
  // Codes the character set leaves without a glyph ("charNNN") have no name.
  if (n.empty() || n.substr(0, 4) == "char") return;
  putSpecName(n);
}

void PutSpecial(int c) {
  if (FontInvisible()) return;
  if (c >= 0x20) return PutOutText(c);
  if (Earlier) {
    // The earlier files' codes moved at 2.00.
    bool old = FrameVer < 200;
    switch (c) {
      case 0x04: PutOut(old ? 2 : 29); return;
      case 0x08: if (!old) PutTab(); return;
      case 0x09: if (old) PutTab(); else PutOut(VIF_LINEBREAK); return;
      case 0x0D: if (old) PutOut(VIF_LINEBREAK); return;
      default: break;
    }
  }
  switch (c) {
    case 0x04: case 0x05: case 0x06: case 0x07: PutOut(29); break;
    case 0x08: PutTab(); break;
    case 0x09: PutOut(VIF_LINEBREAK); break;
    case 0x0A: PutSControl(SPECIALC, "paragraph"); break;
    case 0x0B: PutSControl(SPECIALC, "section"); break;
    case 0x10: case 0x13: PutOut(2); break;
    case 0x11: PutOut(31); break;
    case 0x12: PutOut(1); break;
    case 0x14: PutOut(3); break;
    case 0x15: PutOut(30); break;
    default: break;
  }
}

}  // namespace mifr
