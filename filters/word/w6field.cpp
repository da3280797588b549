// Word fields while the text is written: the stack of open fields, the gathering
// of each instruction, and its evaluation into a Dedir field, a character or text.
#include "w6field.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "w6global.h"
#include "w6notes.h"
#include "w6picout.h"
#include "w6write.h"
#include "wpbead.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

// The innermost open field, or null when none is open. Fetch it again after a push or pop, which
// can leave an earlier pointer dangling.
W6FieldEntry* top(FilterGlobal* g) { return g->fieldStack.empty() ? nullptr : &g->fieldStack.back(); }

const char* skipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Case counts, so callers that accept both spellings test the lower and the upper case form.
bool startsWith(const char* p, const char* word) { return std::strncmp(p, word, std::strlen(word)) == 0; }

// The text up to a blank, a backslash or the end.
std::string wordAt(const char* p) {
  std::string w;
  while (*p && *p != ' ' && *p != '\\') w += *p++;
  return w;
}

// A fieldType above 0 means that a field start bead is written for the entry and an end bead is
// owed; 0 means the entry leaves no field of its own.
void setMethod(W6FieldEntry* e, int type, std::string method) {
  e->fieldType = type;
  e->method = std::move(method);
}

// The instruction's first blank-separated word, upper-cased.
std::string firstWordUpper(const char* instruction) {
  std::string w;
  for (const char* p = skipBlanks(instruction); *p && *p != ' '; ++p)
    w += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return w;
}

// The picture-link and embedding keywords by the document's language.
struct LangKeywords {
  int lid;
  const char* link;
  const char* embed;
};
// Looked up by the lid of the FIB. The English keywords are accepted for any lid by the two
// functions that search here.
constexpr LangKeywords kLangKeywords[] = {
    {1033, "INCLUDEPICTURE", "EMBED"},     {1031, "INCLUDEPICTURE", "EMBED"}, {1036, "INCLUREIMAGE", "INCORPORER"},
    {3084, "INCLUREIMAGE", "INCORPORER"}, {4108, "INCLUREIMAGE", "INCORPORER"}, {2055, "INCLUDEPICTURE", "EMBED"},
    {2060, "INCLUREIMAGE", "INCORPORER"},
};


// The words of an instruction: blank-separated, a word opening with a double quote
// running to its closing quote, so that a quoted target keeps its blanks.
std::vector<std::string> instructionWords(const char* instruction) {
  std::vector<std::string> words;
  const char* p = instruction;
  while (*p) {
    p = skipBlanks(p);
    if (!*p) break;
    std::string w;
    if (*p == '"') {
      // The quotes stay part of the word; W6MethodArgument takes them off later. Without a closing
      // quote the word runs to the end of the text.
      w += *p++;
      while (*p && *p != '"') w += *p++;
      if (*p) w += *p++;
    }
    while (*p && *p != ' ') w += *p++;
    words.push_back(w);
  }
  return words;
}

// "SEQ Figure \r 3" becomes "series Figure -set 3" for Word 97 and "series Figure" for Word 6/95,
// whose name function ignores switches.
void seriesField(FilterGlobal* g, W6FieldEntry* e, const char* instruction, bool word97) {
  // An instruction with \h and no \* switch makes no series field.
  if (std::strstr(instruction, "\\h") && !std::strstr(instruction, "\\*")) {
    e->fieldType = 0;
    return;
  }
  setMethod(e, W6_FLD_SERIES,
            "series " + (word97 ? GetSeriesFieldStr(g, instruction) : W6GetSeriesName(instruction)));
}

// Writes the character straight into the text as a one-character bead instead of a field, with
// face and size set only when the instruction gives them.
void symbolField(FilterGlobal* g, W6FieldEntry* e, const char* instruction) {
  e->fieldType = 0;
  int code = -1, size = 0;
  std::string font;
  W6GetSymFieldFontAndChar(instruction, &code, &font, &size);
  if (code < 0) return;
  // Only the low byte is kept: a code of 0xF0B7 gives the character 0xB7.
  const char text[2] = {static_cast<char>(code & 0xFF), 0};
  auto* b = static_cast<EdTextBead*>(AddBeadP(g, EDBeadAllocText(g->doc, text)));
  if (!font.empty()) {
    b->attrs->text.v.face = WpFontName(g->doc, font.c_str());
    b->attrs->text.textMask |= WP_TM_FACE;
  }
  if (size > 0) {
    b->attrs->text.v.size = static_cast<int16_t>(size);
    b->attrs->text.textMask |= WP_TM_SIZE;
  }
}

// Makes no field. The path goes to g->linkMethod, which outlives this entry and stays until it is
// replaced or the fields are reset.
void linkField(FilterGlobal* g, W6FieldEntry* e, const char* instruction) {
  e->fieldType = 0;
  const std::string path = W6GetFldLinkPath(g, instruction);
  if (!path.empty()) g->linkMethod = "link \"" + path + "\"";
}

// The fields both evaluators make alike; false for a code they treat apart.
bool commonField(FilterGlobal* g, W6FieldEntry* e, int flt, const char* instruction, bool word97) {
  switch (flt) {
    case W6_FLT_SEQ: seriesField(g, e, instruction, word97); return true;
    case W6_FLT_NUMPAGES: setMethod(e, W6_FLD_PAGE_COUNT, "page_count "); return true;
    case W6_FLT_DATE:
      e->dateFormat = W6GetDateFieldType(instruction);
      setMethod(e, W6_FLD_DATE, "date " + std::to_string(e->dateFormat) + " ");
      return true;
    case W6_FLT_TIME: setMethod(e, W6_FLD_TIME, "time "); return true;
    case W6_FLT_PAGE: setMethod(e, W6_FLD_PAGE_NUMBER, "page_number "); return true;
    case W6_FLT_INCLUDE:
      setMethod(e, W6_FLD_INCLUDE, "include " + W6MethodArgument(W6GetIncludeField_filename(instruction)));
      return true;
    case W6_FLT_ASK:
      // The answer to the prompt is not document text, so the result is dropped as well as the
      // field.
      e->keepResult = 0;
      e->fieldType = 0;
      return true;
    case W6_FLT_SYMBOL: symbolField(g, e, instruction); return true;
    case W6_FLT_INCLUDEPICTURE: linkField(g, e, instruction); return true;
    default: return false;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Finds the story holding cp and its first character position. Positions in a field table count
// from the start of their story, so callers add storyStart before comparing. With ccpText 1000 and
// ccpFtn 50, cp 1020 gives the footnote table and a start of 1000. Null means cp lies outside the
// eight stories, and storyStart is then not set.
const FieldTable* W6FieldTableOf(FilterGlobal* g, int32_t cp, int32_t* storyStart) {
  // An empty table for the stories whose fields are not looked up: no mark can match in it, so a
  // field there becomes a dead one.
  static const FieldTable none;
  const W6Fib& f = g->fib;
  const struct {
    uint32_t length;
    const FieldTable* table;
  } stories[] = {{f.ccpText, &g->fldMain},     {f.ccpFtn, &g->fldFootnote}, {f.ccpHdd, &g->fldHeader},
                 {f.ccpMcr, &none},            {f.ccpAtn, &none},           {f.ccpEdn, &g->fldEndnote},
                 {f.ccpTxbx, &g->fldTextBox},  {f.ccpHdrTxbx, &g->fldHeaderTextBox}};
  if (cp < 0) return nullptr;
  // 64 bits, because the sum of eight 32-bit lengths from the file may not fit in 32.
  int64_t start = 0;
  for (const auto& s : stories) {
    if (cp < start + s.length) {
      *storyStart = static_cast<int32_t>(start);
      return s.table;
    }
    start += s.length;
  }
  return nullptr;
}

bool W6InField(FilterGlobal* g) { return !g->fieldStack.empty() || g->fieldOverflow > 0; }

// Forgets the open fields without writing end beads; W6CloseFields is the one that balances the
// starts already written.
void W6ResetFields(FilterGlobal* g) {
  g->fieldStack.clear();
  g->fieldOverflow = 0;
  g->linkMethod.clear();
}

// Ends the fields from the innermost outwards, so that the end beads nest properly.
void W6CloseFields(FilterGlobal* g) {
  while (!g->fieldStack.empty()) {
    if (g->fieldStack.back().fieldType > 0) AddBeadType(g, ED_FIELD_END);
    g->fieldStack.pop_back();
  }
  W6ResetFields(g);
}

// One entry still gathering its instruction is enough to close the whole stack, finished outer
// fields included.
void W6DropOpenInstructions(FilterGlobal* g) {
  for (const W6FieldEntry& e : g->fieldStack)
    if (e.hasInstruction) {
      W6CloseFields(g);
      // The loop must stop here: closing has emptied the stack it walks over.
      return;
    }
}

// Opens the field whose begin mark stands at cp. A mark found in the story's table starts the
// gathering of the instruction; one that is not found makes a dead entry, which keeps the later
// end mark paired.
void BeginReadField(FilterGlobal* g, int32_t cp) {
  int32_t start = 0;
  const FieldTable* table = W6FieldTableOf(g, cp, &start);
  if (!table) W6Error(g, "BeginReadField: which field table");
  // Deeper fields are only counted. EndReadField counts them down again, so their end marks do not
  // close the fields on the stack.
  if (g->fieldStack.size() >= W6_FIELD_STACK_MAX) {
    ++g->fieldOverflow;
    return;
  }
  W6FieldEntry e;
  e.table = table;
  e.storyStart = start;
  for (int32_t i = 0; i < table->count; ++i) {
    if (table->cps[static_cast<size_t>(i)] + start != cp) continue;
    // 19 is the field begin character of Word; a separator or end mark at this position means the
    // table and the text disagree.
    if (table->flds[static_cast<size_t>(i)].ch != 19) W6Error(g, "BeginReadField: improper boundary");
    e.beginIndex = i;
    e.begin = table->flds[static_cast<size_t>(i)];
    e.hasInstruction = true;
    g->fieldStack.push_back(std::move(e));
    return;
  }
  e.dead = true;
  // No instruction is gathered and no result is written; W6DeadFieldText looks at the text
  // instead.
  e.keepResult = 0;
  g->fieldStack.push_back(std::move(e));
}

// Moves the entry's index on to the mark at cp. The begin mark's FLD, which the evaluators use for
// the field code, stays in e->begin.
void EndReadFieldInstr(FilterGlobal* g, int32_t cp) {
  if (g->fieldOverflow) return;
  int32_t start = 0;
  const FieldTable* table = W6FieldTableOf(g, cp, &start);
  if (!table) W6Error(g, "EndReadFieldInstr: which field table");
  W6FieldEntry* e = top(g);
  if (!e || e->dead) return;
  for (int32_t i = 0; i < table->count; ++i)
    if (table->cps[static_cast<size_t>(i)] + start == cp) {
      e->beginIndex = i;
      return;
    }
}

void EndReadField(FilterGlobal* g) {
  // The innermost open fields are the counted ones, so they end first.
  if (g->fieldOverflow) {
    --g->fieldOverflow;
    return;
  }
  W6FieldEntry* e = top(g);
  if (!e) return;
  // Pairs with the start written by InsertFieldType. A dead index field has its end already and a
  // fieldType of 0, so it gets no second one.
  if (e->fieldType > 0) AddBeadType(g, ED_FIELD_END);
  g->fieldStack.pop_back();
}

// Evaluates the gathered text once. It is reached from W6FieldChar at the last character, or from
// W6FieldTextEnd when Word 97 text stops short of the mark.
void W6FinishFieldInstr(FilterGlobal* g) {
  W6FieldEntry* e = top(g);
  if (!e || !e->hasInstruction) return;
  // Cleared before the evaluation, so a second call does nothing and the characters that follow
  // count as result text.
  e->hasInstruction = false;
  const std::string instruction = std::move(e->instruction);
  e->instruction.clear();
  if (GetWordVersion(g) == 2) {
    W8EvalFieldInstr(g, e->table, &e->begin, instruction.c_str());
  } else {
    W6EvalFieldInstr(g, e->table, &e->begin, instruction.c_str());
    // W8EvalFieldInstr writes the field start itself; for Word 6/95 it is done here, after the
    // method is known.
    if (top(g) && top(g)->fieldType > 0) InsertFieldType(g);
  }
}

// Tells the text writer whether to write the character: 1 for text outside fields, 0 for
// instruction text, which is gathered instead, and the entry's keepResult for the result.
int W6FieldChar(FilterGlobal* g, int32_t cp, unsigned ch) {
  W6FieldEntry* e = top(g);
  // Inside fields too deep for the stack, the innermost stored field decides.
  if (g->fieldOverflow) return e ? e->keepResult : 1;
  if (!e) return 1;
  if (e->closed) return 0;
  if (!e->hasInstruction) return e->keepResult;
  const size_t i = static_cast<size_t>(e->beginIndex);
  // The instruction lies strictly between its begin mark and the next mark of any kind. With marks
  // at 100 and 107, the characters 101 to 106 are gathered, and 106 sets off the evaluation.
  const int32_t b = e->table->cps[i] + e->storyStart, m = e->table->cps[i + 1] + e->storyStart;
  if (cp <= b || cp >= m) W6Error(g, "W6ReadFieldInstr: cp out of field range");
  // A zero character is left out of the text but still moves the position on, so the end is not
  // missed.
  if (ch) e->instruction += static_cast<char>(ch & 0xFF);
  if (cp + 1 >= m) W6FinishFieldInstr(g);
  return 0;
}

// The same answer as W6FieldChar for something that is not a plain character, but without
// gathering or evaluating.
int W6FieldWritesSpecial(FilterGlobal* g) {
  const W6FieldEntry* e = top(g);
  if (!e) return 1;
  if (g->fieldOverflow) return e->keepResult;
  return e->closed || e->hasInstruction ? 0 : e->keepResult;
}

void W6FieldTextEnd(FilterGlobal* g, int32_t cpAfter) {
  W6FieldEntry* e = top(g);
  if (!e || !e->hasInstruction || g->fieldOverflow || GetWordVersion(g) != 2) return;
  // Word 97 text that stops one character before the next mark ends the
  // instruction: that character is the field's data mark, not instruction text.
  const int32_t m = e->table->cps[static_cast<size_t>(e->beginIndex) + 1] + e->storyStart;
  if (m - cpAfter < 2) W6FinishFieldInstr(g);
}

// A dead field has no FLD to give its code, so its kind is judged by the keyword that opens the
// text.
void W6DeadFieldText(FilterGlobal* g, const std::string& text) {
  W6FieldEntry* e = top(g);
  if (!e || !e->dead || e->closed || g->fieldOverflow) return;
  const char* argument = nullptr;
  const int kind = get_dead_field(text.c_str(), &argument);
  if (kind) W8EvalDeadField(g, argument, kind);
}

// Writes the start bead, the method text and the split. What is written afterwards is the field's
// result, until an ED_FIELD_END. Call it once per entry, with fieldType above 0.
void InsertFieldType(FilterGlobal* g) {
  W6FieldEntry* e = top(g);
  if (!e) return;
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = e->fieldType;
  if (e->fieldType == W6_FLD_SERIES) {
    // Everything after the first blank: "series Figure -set 3" gives "Figure -set 3", cut to the
    // size of the bead's array.
    const size_t blank = e->method.find(' ');
    const std::string name = blank == std::string::npos ? "" : e->method.substr(blank + 1);
    std::snprintf(f->seriesName, sizeof f->seriesName, "%s", name.c_str());
  }
  AddBeadP(g, EDBeadAllocText(g->doc, e->method.c_str()));
  AddBeadType(g, ED_FIELD_SPLIT);
}

// Written complete at one go with an empty result, so it needs no stack entry and can stand inside
// an open field.
void W6InsertSoftHyphenField(FilterGlobal* g) {
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = W6_FLD_HYPHEN;
  AddBeadP(g, EDBeadAllocText(g->doc, "-"));
  AddBeadType(g, ED_FIELD_SPLIT);
  AddBeadType(g, ED_FIELD_END);
}

void W6EvalFieldInstr(FilterGlobal* g, const FieldTable*, const FLD* fld, const char* instruction) {
  W6FieldEntry* e = top(g);
  if (!e || !fld) return;
  // A code outside 1 to 70 counts as 0; Word 97 allows up to 90.
  const int flt = fld->flt >= 1 && fld->flt <= 70 ? fld->flt : 0;
  if (!commonField(g, e, flt, instruction, false)) e->fieldType = 0;
}

int W8EvalFieldInstr(FilterGlobal* g, const FieldTable*, const FLD* fld, const char* instruction) {
  W6FieldEntry* e = top(g);
  if (!e || !fld) return 1;
  // A drawing placed in the line keeps its result, the drawing's anchor.
  e->shape = fld->flt == W6_FLT_SHAPE || firstWordUpper(instruction) == "SHAPE";
  const int flt = fld->flt >= 1 && fld->flt <= 90 ? fld->flt : 0;
  if (!commonField(g, e, flt, instruction, true)) {
    switch (flt) {
      case W6_FLT_SET:
      case W6_FLT_FILLIN:
        e->keepResult = 0;
        e->fieldType = 0;
        break;
      case W6_FLT_AUTONUM:
      case W6_FLT_LISTNUM: seriesField(g, e, instruction, true); break;
      case W6_FLT_HYPERLINK: {
        std::string method;
        if (W8HyperlinkMethod(instruction, &method))
          setMethod(e, W6_FLD_MACRO, method);
        else
          e->fieldType = 0;
        break;
      }
      // An embedded object's field keeps its result: the object character in it
      // is offered again when the text writer meets it.
      case W6_FLT_EMBED: {
        e->fieldType = 0;
        // InsertEmbeddedObj and the message for an unhandled object read the names kept here, so
        // they must be called while this entry is on top.
        e->hasEmbed = true;
        e->embed = get_embed_field_info(g, instruction);
        char line[512];
        std::snprintf(line, sizeof line, XLT("Found embedded %s %s %s Object"), e->embed.application.c_str(),
                      e->embed.objectClass.c_str(), e->embed.version.c_str());
        W6Log(line);
        break;
      }
      default: e->fieldType = 0; break;
    }
  }
  // Types of 0 leave no beads, and EndReadField then writes no end.
  if (e->fieldType > 0) InsertFieldType(g);
  return 1;
}

// Returns a code for the opening keyword, or 0, with argument pointing into text just past the
// keyword and one blank. The text 'xe "pear"' gives 4 and '"pear"'. The pointer lives only as long
// as text does.
int get_dead_field(const char* text, const char** argument) {
  static const struct {
    const char* keyword;
    int code;
    size_t skip;
  } kDead[] = {{"xe", 4, 3}, {"ex", 4, 3}, {"e", 4, 2}, {"tc", 9, 3},
               {"te", 9, 3}, {"inhalt", 9, 7}, {"rd", 11, 3}, {"ta", 74, 3}};
  *argument = nullptr;
  // The first match wins, so "ex" must stand before "e", which would match it too.
  for (const auto& d : kDead)
    if (startsWith(text, d.keyword)) {
      *argument = text + std::min(d.skip, std::strlen(text));
      return d.code;
    }
  return 0;
}

void W8EvalDeadField(FilterGlobal* g, const char* argument, int kind) {
  W6FieldEntry* e = top(g);
  // Of the codes get_dead_field returns, only 4 yields output; the others leave the entry as it
  // was.
  if (kind != 4 || !e) return;
  setMethod(e, W6_FLD_INDEX, std::string("index ") + (argument ? argument : ""));
  InsertFieldType(g);
  // The index field is complete at once; the dead field's own end mark comes later
  // and ends the entry, so an enclosing field is not ended by it.
  AddBeadType(g, ED_FIELD_END);
  e->fieldType = 0;
  // Makes W6FieldChar and W6FieldWritesSpecial refuse everything up to the end mark, and
  // W6DeadFieldText ignore further text.
  e->closed = true;
}

int W6GetDateFieldType(const char* instruction) {
  const char* p = skipBlanks(instruction);
  if (startsWith(p, "date") || startsWith(p, "DATE")) p = skipBlanks(p + 4);
  // Every date picture answers the standard format.
  return 0;
}

std::string W6GetSeriesName(const char* instruction) {
  const char* p = skipBlanks(instruction);
  if (!startsWith(p, "seq") && !startsWith(p, "SEQ")) {
    Error("W6GetSeriesName: seq field error");
    return "";
  }
  // The name ends at a blank or a backslash, so a switch set right against it is not taken in.
  return wordAt(skipBlanks(p + 3));
}

// Builds the name part of a Word 97 series method. SEQ uses the given name, LISTNUM puts a free
// list in front of it, and AUTONUM uses a fresh list alone. With list 0 used and list 1 free,
// "LISTNUM Legal \s 3" gives "MSWList1 Legal -set 3".
std::string GetSeriesFieldStr(FilterGlobal* g, const char* instruction) {
  const char* p = skipBlanks(instruction);
  char letter = 0;
  std::string name;
  if (const char* s = std::strstr(p, "seq") ? std::strstr(p, "seq") : std::strstr(p, "SEQ")) {
    p = skipBlanks(s + 3);
    letter = 'r';
  } else if (const char* l = std::strstr(p, "listnum") ? std::strstr(p, "listnum") : std::strstr(p, "LISTNUM")) {
    p = skipBlanks(l + 7);
    letter = 's';
    // Claims the first unused list for good. When none is free the name carries no list prefix.
    for (size_t i = 0; i < g->lsts.size(); ++i)
      if (!g->lsts[i].used) {
        g->lsts[i].used = 1;
        name = "MSWList" + std::to_string(i) + " ";
        break;
      }
  } else if (std::strstr(p, "autonum") || std::strstr(p, "AUTONUM")) {
    // Numbering starts just past the document's own lists, so names do not clash: with five lists
    // the first two fields get MSWList5 and MSWList6.
    if (g->autonumIx < 0) g->autonumIx = static_cast<int32_t>(g->lsts.size());
    return "MSWList" + std::to_string(g->autonumIx++) + " ";
  }
  name += wordAt(p);
  if (!letter) return name;
  const char switchText[3] = {'\\', letter, 0};
  // The restart switch is \r for SEQ and \s for LISTNUM, and counts only when a digit follows it.
  if (const char* s = std::strstr(p + std::min(std::strlen(p), wordAt(p).size()), switchText)) {
    const std::string number = wordAt(skipBlanks(s + 2));
    if (!number.empty() && isDigit(number[0])) name += " -set " + std::to_string(std::atoi(number.c_str()));
  }
  return name;
}

std::string W6GetIncludeField_filename(const char* instruction) {
  const char* p = skipBlanks(instruction);
  if (!startsWith(p, "include") && !startsWith(p, "INCLUDE")) {
    Error("W6GetIncludeField_filename: IncludeField error");
    return "";
  }
  p = skipBlanks(p + 7);
  // Unlike wordAt this does not stop at a backslash, which would cut a path after its drive.
  std::string name;
  while (*p && *p != ' ') name += *p++;
  return name;
}

// Leaves code at -1 and size at 0 for what is not given. 'SYMBOL 183 \f "Symbol" \s 10' yields
// 183, Symbol and 10.
void W6GetSymFieldFontAndChar(const char* instruction, int* code, std::string* font, int* size) {
  *code = -1;
  *size = 0;
  font->clear();
  // Starts at the first blank, which passes over the keyword; a word that fits no case is skipped.
  const char* p = std::strchr(instruction, ' ');
  while (p && *p) {
    p = skipBlanks(p);
    if (!*p) break;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      *code = static_cast<int>(std::strtol(p + 2, nullptr, 16));
    } else if (isDigit(*p)) {
      *code = std::atoi(p);
    } else if (p[0] == '\\' && (p[1] == 'f' || p[1] == 'F')) {
      const char* open = std::strchr(p, '"');
      const char* close = open ? std::strchr(open + 1, '"') : nullptr;
      if (open && close) {
        font->assign(open + 1, std::min<size_t>(static_cast<size_t>(close - open - 1), 51));
        // Goes on behind the closing quote, since a font name may hold blanks and a digit after
        // one would be taken for the code.
        p = close + 1;
        continue;
      }
    } else if (p[0] == '\\' && (p[1] == 's' || p[1] == 'S')) {
      const char* q = skipBlanks(p + 2);
      if (isDigit(*q)) *size = std::atoi(q);
      // Moves on to the number itself, so the search for the next blank passes it; otherwise the
      // size would be read again as the character code.
      p = q;
    }
    p = std::strchr(p, ' ');
  }
}

bool is_link_instr(FilterGlobal* g, const char* instruction) {
  const std::string w = firstWordUpper(instruction);
  for (const LangKeywords& k : kLangKeywords)
    if (k.lid == g->fib.lid && w == k.link) return true;
  return w == "INCLUDEPICTURE";
}

bool is_embed_instr(FilterGlobal* g, const char* instruction) {
  const std::string w = firstWordUpper(instruction ? instruction : "");
  for (const LangKeywords& k : kLangKeywords)
    if (k.lid == g->fib.lid && w == k.embed) return true;
  return w == "EMBED";
}

// From 'INCLUDEPICTURE \d "pics\\a.bmp"' it skips the keyword, the switch and the opening quote
// and returns pics\\a.bmp, with the doubled backslash unchanged. Other instructions give an empty
// path.
std::string W6GetFldLinkPath(FilterGlobal* g, const char* instruction) {
  if (!is_link_instr(g, instruction) || !*instruction) return "";
  auto quoteOrBlank = [](char c) { return c == '"' || c == ' '; };
  // The step past the first character stays inside the text, because is_link_instr has already
  // found a keyword there.
  const char* p = skipBlanks(instruction) + 1;
  while (*p && !quoteOrBlank(*p)) ++p;
  while (*p && quoteOrBlank(*p)) ++p;
  // One backslash opens a switch, two open a network path in its doubled form, which must be kept.
  if (p[0] == '\\' && p[1] != '\\') {
    while (*p && !quoteOrBlank(*p)) ++p;
    while (*p && quoteOrBlank(*p)) ++p;
  }
  std::string path;
  while (*p && !quoteOrBlank(*p) && path.size() < 1023) path += *p++;
  return path;
}

// Makes a value fit to stand as one argument of a method string. The value C:\a becomes "C:\\a" in
// quotes, while a single plain word is returned as it is.
std::string W6MethodArgument(const std::string& value) {
  auto plain = [](const std::string& s) { return s.find_first_of("\"\\ ") == std::string::npos; };
  // An empty value passes as plain and stays empty, so W8HyperlinkMethod writes the pair of quotes
  // itself.
  if (plain(value)) return value;
  std::string inner = value;
  // Quotes around the whole value are only delimiters; left in place they would be escaped as part
  // of it.
  if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"') inner = inner.substr(1, inner.size() - 2);
  if (inner.find_first_of("\"\\") == std::string::npos) return "\"" + inner + "\"";
  std::string out = "\"";
  for (char c : inner) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// For 'HYPERLINK "a.htm" \l "top"' the method passes "top" first and "a.htm" second; the macro
// call depends on that order. False means there is nothing to link to, and the caller then makes
// no field.
bool W8HyperlinkMethod(const char* instruction, std::string* method) {
  const std::vector<std::string> words = instructionWords(instruction);
  if (words.empty() || words[0] != "HYPERLINK") {
    *method = std::string(XLT("Cannot interpret hyperlink field text: ")) + (words.empty() ? "" : words[0]);
    return true;
  }
  if (words.size() < 2) return false;
  std::string target, bookmark;
  size_t i = 1;
  if (words[1][0] != '\\') target = words[i++];
  for (; i < words.size(); ++i) {
    if (words[i] == "\\l" && i + 1 < words.size()) {
      bookmark = words[++i];
    } else if (words[i] == "\\o" || words[i] == "\\t") {
      // Stepping over the argument keeps it from being taken as the target when none has been
      // found yet.
      ++i;  // a switch with its argument
    } else if (words[i][0] != '\\' && target.empty()) {
      target = words[i];  // other switches stand alone
    }
  }
  if (target.empty() && bookmark.empty()) return false;
  *method = "macro \"WP_HYPERLINK@\" -pass " + (bookmark.empty() ? std::string("\"\"") : W6MethodArgument(bookmark)) +
            " -pass " + (target.empty() ? std::string("\"\"") : W6MethodArgument(target)) +
            " -textStyle \"html_hyperlink_text\" -noEval";
  return true;
}

// "EMBED Excel.Chart.8 \s" gives application Excel, class Chart, version 8, type 2 and subtype 1;
// with Sheet as the class the subtype is 3. An unknown application keeps the default type.
W6EmbedInfo get_embed_field_info(FilterGlobal* g, const char* instruction) {
  W6EmbedInfo info;
  if (!is_embed_instr(g, instruction)) return info;
  const char* p = skipBlanks(instruction);
  while (*p && *p != ' ') ++p;
  if (*p) ++p;
  // Application up to ".", a blank, the end or a "\s" switch; class and version
  // after it.
  auto part = [&p](const char* stops) {
    // Each call goes on from where the last one stopped, since p is shared. The test for the end
    // must come first: strchr would also find the terminating zero.
    std::string out;
    while (*p && !std::strchr(stops, *p) && !(p[0] == '\\' && p[1] == 's')) out += *p++;
    return out;
  };
  info.application = part(". ");
  if (*p == '.') ++p;
  info.objectClass = part(". \\");
  if (*p == '.') ++p;
  info.version = part(" \\");
  static const struct {
    const char* application;
    int type;
    const char* objectClass;
    int subtype;
  } kKinds[] = {{"Word", 0, "Picture", 0},  {"MSDraw", 1, nullptr, 3}, {"Excel", 2, "Chart", 1},
                {"Visio", 3, "Drawing", 2}, {"MSGraph", 4, "Chart", 1}, {"PBrush", 5, nullptr, 3},
                {"MS_ClipArt_Gallery", 6, nullptr, 3}};
  for (const auto& k : kKinds)
    if (info.application == k.application) {
      info.type = k.type;
      info.subtype = k.objectClass && info.objectClass == k.objectClass ? k.subtype : 3;
    }
  return info;
}

// The entry of an inline drawing once its instruction is complete, else null. Only the innermost
// field counts, and not while deeper fields are merely being counted.
W6FieldEntry* W6ShapeResult(FilterGlobal* g) {
  W6FieldEntry* e = top(g);
  return e && e->shape && !e->hasInstruction && !g->fieldOverflow ? e : nullptr;
}

bool W6InEmbedField(FilterGlobal* g) {
  const W6FieldEntry* e = top(g);
  return e && e->hasEmbed;
}

// Returns -1 when no field is open; otherwise the id last stored by W6SetFieldObject, or the
// entry's initial value.
int32_t W6FieldObject(FilterGlobal* g) {
  const W6FieldEntry* e = top(g);
  return e ? e->objectId : -1;
}

void W6SetFieldObject(FilterGlobal* g, int32_t objectId) {
  if (W6FieldEntry* e = top(g)) e->objectId = objectId;
}

void insert_embed_field_info(FilterGlobal* g) {
  W6EmbedInfo none;
  const W6FieldEntry* e = top(g);
  const W6EmbedInfo& info = e && e->hasEmbed ? e->embed : none;
  char text[512];
  std::snprintf(text, sizeof text, "  - Unhandled %s %s %s Object -  ", info.application.c_str(), info.version.c_str(),
                info.objectClass.c_str());
  InsertUnhandledMessage(g, text);
}

// Returns 0 when the object was converted. Otherwise a message naming the object goes into the
// text, unless silent is set.
int InsertEmbeddedObj(FilterGlobal* g, int32_t objectId, bool silent) {
  W6EmbedInfo none;
  const W6FieldEntry* e = top(g);
  const W6EmbedInfo& info = e && e->hasEmbed ? e->embed : none;
  // A Word document or an Excel sheet by name; any other object of a Word 97 file
  // by what the host makes of it.
  int result = 1;
  // In a Word 6/95 file other types are not offered for conversion at all; result stays 1 and
  // counts as a failure.
  if (info.type == 0)
    result = W6ConvertObject(g, objectId, 200, info.subtype);
  else if (info.type == 2)
    result = W6ConvertObject(g, objectId, 203, info.subtype);
  else if (g->wordVersion == 2)
    result = W6ConvertObject(g, objectId, 0, info.subtype);
  if (result != 0 && !silent) insert_embed_field_info(g);
  return result;
}
