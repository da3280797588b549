// Objects, pictures, data blocks and equations of the Dedir reader: embedded
// documents and their data in raw, escaped-text or hexadecimal form, pictures with
// their source, and equations token by token; also the equations document.
#include <algorithm>
#include <cstring>
#include <vector>

#include "eqne.h"
#include "wpbead.h"
#include "wphost.h"
#include "wpkeywords.h"
#include "wpnames.h"
#include "wpreadint.h"
#include "xlt.h"

namespace {

// The lookup by name runs once per keyword: callers keep the result in a function-level static,
// and later comparisons are between integers.
int kw(const char* k) { return WpTokCode(k); }
constexpr int LT = 3, GT = 4, COLON = 5;
// strchr also finds the terminating zero of this string, so a zero character has to be refused by
// a test of its own beside the search.
constexpr char HexDigits[] = "0123456789ABCDEFabcdef";



// Gives -1 for anything but a hex digit; the data readers check against HexDigits first, so that
// -1 is not shifted into a byte.
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Object names made of "object" or "inset" and a number keep the generator of new
// names above them.
void countObjectName(WPX* wp, const char* name) {
  // Stays -1 while no number has been found, which is what lets the second prefix be tried.
  int32_t n = -1;
  wpRaiseByNumber(name, "object", &n);
  if (n < 0) wpRaiseByNumber(name, "inset", &n);
  // The sign test must come before the cast: -1 taken as unsigned would be 4294967295 and push the
  // counter to its top. The counter only rises; at 7, a number 12 makes it 12 and a number 5
  // leaves it at 7.
  if (n >= 0 && uint32_t(n) > wp->objectNameCounter) wp->objectNameCounter = uint32_t(n);
}

// The "<" is already consumed when this is called: it is the character that ended the hex or text
// data, and after a raw document skipToStartBrace has gone to it.
void endOfData(WPX* wp) {
  static const int endData = kw("end_data");
  needTok(endData, wp);
  needTok(GT, wp);
}

// The next character of a data block's lines: decoded, continued lines joined
// (escaped text only from version 400 on).
int dataChar(WPX* wp, bool escapedText) {
  // Takes characters straight from the line area, past the token reader. At the end of a line
  // wpReadLine returns the first character of the next one and leaves linePos at 1, so the
  // following call goes on with the second; the end of the input gives -1.
  WpReadState& r = WPREAD;
  if (r.linePos < r.lineLen) return static_cast<unsigned char>(r.lineBuf[size_t(r.linePos++)]);
  return wpReadLine(wp, true, true, escapedText);
}

std::string firstWord(const char* line, int len) {
  int i = 0;
  while (i < len && line[i] != ' ' && line[i] != '\t' && line[i] != '\n' && line[i] != '\r') ++i;
  return std::string(line, size_t(i));
}

}  // namespace

void readBinaryData(WPX* wp, std::string* data) {
  // The first digit of a pair, or -1 between pairs. It outlives a newline, so a pair may be split
  // over two lines; a digit still waiting at the "<" adds no byte.
  int high = -1;
  for (;;) {
    int c = dataChar(wp, false);
    // The end of the input ends the data without asking for the closing statement; the bytes read
    // so far stay in the caller's string.
    if (c < 0) return;
    if (c == '\n') continue;
    if (c == '<') break;
    if (!strchr(HexDigits, c) || c == 0) wpReadError(wp, XLT("Invalid Hex Data"));
    if (high < 0) {
      high = hexValue(c);
    } else {
      // "4" then "1": high is 4, and 4 << 4 | 1 gives 0x41.
      data->push_back(char(high << 4 | hexValue(c)));
      high = -1;
    }
  }
  endOfData(wp);
}

// Newlines in the block are layout and are dropped; one that belongs to the data is written \n. A
// plain "<" ends the data, so a "<" inside it has to come as an escape, such as \x3C.
void readASCIIData(WPX* wp, std::string* data) {
  for (;;) {
    int c = dataChar(wp, true);
    if (c < 0) return;
    if (c == '\n') continue;
    if (c == '<') break;
    if (c == '\\') {
      int e = dataChar(wp, true);
      if (e < 0) return;
      if (e == 'n') c = '\n';
      else if (e == 't') c = '\t';
      else if (e == 'x') {
        // The end of the input inside the escape ends the data, as anywhere else.
        int h = dataChar(wp, true), l = h < 0 ? -1 : dataChar(wp, true);
        if (l < 0) return;
        if (!h || !l || !strchr(HexDigits, h) || !strchr(HexDigits, l)) wpReadError(wp, XLT("Invalid Hex Data"));
        // "3" and "C" give 3 << 4 | 12 = 60, the "<", which is stored here without ending the
        // data.
        c = hexValue(h) << 4 | hexValue(l);
      } else {
        // Any other character stands for itself, so a doubled backslash gives one. Up to version
        // 399 lines are not joined, and a backslash at the end of a line arrives here with its
        // newline, which is then stored as data.
        c = e;
      }
    }
    data->push_back(char(c));
  }
  endOfData(wp);
}

// The word is held in a string of its own, so that reading on to the closing brace cannot change
// it. Without the push-back for a bare ">", the skip would look for a later one and run into the
// data.
std::string wpDataFormWord(WPX* wp) {
  std::string form = oldGetTok(wp);
  // A bare "<start_data>" names no form: its ">" ends the statement.
  if (form == ">") unGetTok();
  skipToEndBrace(wp);
  return form;
}

// Returns 2 for hexadecimal, 1 for escaped text and 0 for a raw document; a form word other than
// "binary" or "ascii", or none at all, takes the raw path. The bytes are appended to data, which
// the callers pass in empty.
int readData(WPX* wp, std::string* data) {
  static const int startData = kw("start_data");
  WpReadState& r = WPREAD;
  needTok(LT, wp);
  needTok(startData, wp);
  std::string form = wpDataFormWord(wp);
  if (form == "binary") {
    readBinaryData(wp, data);
    return 2;
  }
  if (form == "ascii") {
    readASCIIData(wp, data);
    return 1;
  }
  // A raw embedded document: whole lines, undecoded, up to the "*END" of its
  // outermost "*BEGIN".
  int depth = 0;
  for (;;) {
    // Undecoded and unjoined, so carets, NUL bytes and trailing backslashes are kept as they are.
    // The first call drops what is left of the <start_data> line. wpReadLine counts the nesting
    // too: once the embedded "*BEGIN" has raised its depth above 1, "**" lines come through as
    // data instead of going to the outer document's comments.
    if (wpReadLine(wp, false, false, false) < 0) wpReadError(wp, XLT("missing *END"));
    data->append(r.lineBuf.data(), size_t(r.lineLen));
    std::string word = firstWord(r.lineBuf.data(), r.lineLen);
    // Marks the line as used up; otherwise the search for the next "<" after the loop would start
    // inside the "*END" line.
    r.linePos = r.lineLen;
    if (word == "*BEGIN" || word == "*START") {
      ++depth;
    } else if (word == "*END") {
      // Nested documents stay part of the data: "*BEGIN", "*BEGIN", "*END", "*END" takes depth
      // through 1, 2, 1, 0, and only the last ends the loop.
      if (--depth < 0) wpReadError(wp, XLT("*END missing matching *BEGIN"));
      if (depth == 0) break;
    }
  }
  skipToStartBrace(wp);
  endOfData(wp);
  return 0;
}

void readObject(WPX* wp) {
  static const int docType = kw("docType"), appType = kw("appType"), allow = kw("allowUnreferenced"),
                   cvtMacro = kw("cvtMacro"), appMacro = kw("appMacro"), changes = kw("Changes");
  // Reading errors leave by exception, so the bead stays in held until append, and held must be
  // given the new pointer whenever a resize returns one.
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_OBJECT)};
  auto* o = static_cast<EdObjectBead*>(held.bead);
  // The value kept when the statement has no docType item.
  o->docType = -1;
  o->appType = 0;
  wpCopyName(o->name, sizeof o->name, getStrTok(wp));
  countObjectName(wp, o->name);
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    if (c == docType || c == appType) {
      needTok(COLON, wp);
      (c == docType ? o->docType : o->appType) = getNumTok(wp);
    } else if (c == allow) {
      o->allowUnreferenced = 1;
    } else if (c == cvtMacro || c == appMacro) {
      needTok(COLON, wp);
      wpCopyName(c == cvtMacro ? o->cvtMacro : o->appMacro, sizeof o->cvtMacro, getStrTok(wp));
    } else if (c == changes) {
      wpReadChangedFlags(wp, o, true);
    } else {
      wpOtherItem(wp, c);
    }
  }
  std::string data;
  o->isBinary = readData(wp, &data) == 2;
  // The length goes in before the resize, which is given nothing but the bead to work out its size
  // from. The bead may move, so the old pointer is dropped and the data copied only afterwards.
  o->dataLen = uint32_t(data.size());
  o = edNormalizeObjectBeadSize(wp, o);
  held.bead = o;
  if (!data.empty()) memcpy(EdBeadData(o), data.data(), data.size());
  held.append();
}

void readGraphics(WPX* wp) {
  static const int changes = kw("Changes");
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_GRAPHICS)};
  auto* g = static_cast<EdGraphicsBead*>(held.bead);
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    // Unlike an object's name, this one is optional and may stand anywhere among the items. The
    // text starts one character into strValue.
    if (c == WP_TOK_STRING) {
      wpCopyName(g->name, sizeof g->name, WPREAD.strValue + 1);
      countObjectName(wp, g->name);
    } else if (c == changes) {
      wpReadChangedFlags(wp, g, true);
    } else {
      wpOtherItem(wp, c);
    }
  }
  std::string data;
  readData(wp, &data);
  g->dataLen = uint32_t(data.size());
  g = edNormalizeGraphicsBeadSize(wp, g);
  held.bead = g;
  if (!data.empty()) memcpy(EdBeadData(g), data.data(), data.size());
  held.append();
}

// The result belongs to the caller. It is built with the calls that take no task, so readBitmap
// stores a task copy and frees this one. Each add returns the array to go on with, and that must
// replace the old value.
KelData WpMakeUnitsStruct() {
  KelData units = KvMakeArray(4);
  units = KvAddIntToArray(units, 0, 1000);
  units = KvAddIntToArray(units, 1, 1);
  units = KvAddIntToArray(units, 2, 0);
  return KvAddStrToArray(units, 3, "mils");
}

void readBitmap(WPX* wp) {
  static const int appId = kw("appId"), xScale = kw("xScale"), yScale = kw("yScale"), clipMode = kw("clipMode"),
                   proportional = kw("proportional"), builtIn = kw("builtIn"), picSource = kw("picSource"),
                   changes = kw("Changes");
  // The order must match lengthFields below: a keyword's index here picks the field its measure is
  // stored in.
  static const int lengths[6] = {kw("picOrigXoffset"), kw("picOrigYoffset"), kw("picOrigWidth"),
                                 kw("picOrigHeight"), kw("width"), kw("height")};
  static const int box[4] = {kw("xOffset"), kw("yOffset"), kw("srcWidth"), kw("srcHeight")};
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_BITMAP)};
  auto* b = static_cast<EdBitmapBead*>(held.bead);
  b->appId = 0;
  // Of the first flags only the shown bit survives, and the low four of the second are cleared;
  // the items read below set them again.
  b->bitmapFlags &= ED_BM_SHOWN;
  b->bitmapFlags2 &= uint8_t(~0x0Fu);
  b->source = 0;
  b->xScale = b->yScale = 1.0;
  b->name = WpLinkName(wp, getStrTok(wp));
  int32_t boxValues[4] = {};
  // Tells a box given as all zeros from no box at all.
  bool boxGiven = false;
  int32_t* lengthFields[6] = {&b->picOrigXoffset, &b->picOrigYoffset, &b->picOrigWidth, &b->picOrigHeight,
                              &b->width, &b->height};
  for (;;) {
    int c = getTok(wp);
    if (c == GT) break;
    // A keyword not in the table gives the table's length, so i is 6 and k is 4 when there is no
    // match.
    int i = int(std::find(lengths, lengths + 6, c) - lengths);
    int k = int(std::find(box, box + 4, c) - box);
    if (c == appId) {
      needTok(COLON, wp);
      b->appId = getNumTok(wp);
    } else if (i < 6) {
      needTok(COLON, wp);
      *lengthFields[i] = getMeasure(wp);
    } else if (c == xScale || c == yScale) {
      needTok(COLON, wp);
      (c == xScale ? b->xScale : b->yScale) = getFloatTok(wp);
    } else if (c == clipMode) {
      needTok(COLON, wp);
      // The clip mode has three bits; clearing them first lets a repeated item replace the earlier
      // mode, and the other flags are left alone.
      b->bitmapFlags = uint8_t((b->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) | ((getNumTok(wp) & 7) << ED_BM_CLIP_SHIFT));
    } else if (c == proportional) {
      b->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
    } else if (c == builtIn) {
      b->bitmapFlags2 |= ED_BM2_BUILTIN;
    } else if (c == picSource) {
      needTok(COLON, wp);
      const char* text = getStrTok(wp);
      // An empty string leaves the source as it was, so a box can still supply it after the loop.
      if (text[0]) {
        KelData value = 0;
        try {
          KvErrorCatcher catcher;
          value = KvInsetStrToKelData(text);
        } catch (const KvException&) {
          wpReadError(wp, XLT("Unknown KEL value."));
        }
        // A second picSource replaces the first, hence the release before the store. The bead gets
        // a copy owned by the task, and the parsed value is freed here.
        KvTaskFreeData(wp->task, b->source);
        b->source = KvTaskCopyData(wp->task, value);
        KvFreeData(value);
      }
    } else if (k < 4) {
      needTok(COLON, wp);
      boxValues[k] = getMeasure(wp);
      boxGiven = true;
    } else if (c == changes) {
      wpReadChangedFlags(wp, b, true);
    } else {
      wpOtherItem(wp, c);
    }
  }
  // A picSource takes precedence over the box. Otherwise the box becomes a three-element array:
  // the four measures in the order of the box table at 0, the units at 2, and element 1 left as
  // the new array has it.
  if (!b->source && boxGiven) {
    KelData area = KvTaskMakeArray(wp->task, 4);
    for (int i = 0; i < 4; ++i) area = KvTaskAddIntToArray(wp->task, area, i, boxValues[i]);
    KelData source = KvTaskMakeArray(wp->task, 3);
    source = KvTaskAddArrayToArray(wp->task, source, 0, area);
    KelData units = WpMakeUnitsStruct();
    source = KvTaskAddArrayToArray(wp->task, source, 2, KvTaskCopyData(wp->task, units));
    KvFreeData(units);
    b->source = source;
  }
  held.append();
}

// ---------------------------------------------------------------------------
// Equations.

namespace {

// Row and column words share numbers: topAlign and leftAlign are both 0, and the keyword before
// the word tells which is meant. An unknown word is pushed back for the caller to read as its next
// item, and the alignment is 0.
int eqnAlignType(WPX* wp) {
  static constexpr struct { const char* word; int value; } kAligns[] = {
      {"leftAlign", 0}, {"rightAlign", 2}, {"centerAlign", 1}, {"equalsAlign", 3}, {"markerAlign", 4},
      {"topAlign", 0}, {"bottomAlign", 2}, {"baselineAlign", 3}, {"decimalAlign", 5}};
  const char* t = oldGetTok(wp);
  WPREAD.lastToken = t;
  for (const auto& a : kAligns)
    if (!strcmp(t, a.word)) return a.value;
  unGetTok();
  return 0;
}

// The template kind and variant of a template keyword, from the writer's own
// spelling of each (kind, variant); -1 when the word is none.
int wpEqnTmplType(const char* word, int* variant) {
  // The comma sets the variant and returns the kind. These two words are answered here because the
  // search below does not go through kinds 9 and 11.
  if (!strcmp(word, "matrix")) return *variant = 8, 9;
  if (!strcmp(word, "eqn_break")) return *variant = -1, 11;
  for (int kind : {1, 2, 4, 5, 6, 7, 8})
    for (int v = 0; v < 63; ++v)
      if (const char* w = eqnTmplString(kind, v); w && !strcmp(w, word)) return *variant = v, kind;
  return -1;
}

// The count is raised first, as the resize goes by it. The bead may move: callers must take the
// returned pointer and drop any EqnToken pointer from before. The new token is zeroed because the
// readers set only the fields that their kind uses.
EdEquationBead* addToken(WPX* wp, EdEquationBead* e) {
  ++e->numToks;
  e = edNormalizeEquationBeadSize(wp, e);
  memset(&EdEqnTokens(e)[e->numToks - 1], 0, sizeof(EqnToken));
  return e;
}

// A group's token uses the template fields for its alignments: type for the pile, subtype for
// matrix rows, aligns for matrix columns. Other words up to the ">" are passed over.
void readEqnAttrs(WPX* wp, EqnToken* t) {
  static const int pile = kw("pileAlign"), row = kw("matrixRowAlign"), col = kw("matrixColAlign");
  for (;;) {
    int c = getTok(wp);
    if (c == GT) return;
    if (c == pile || c == row || c == col) {
      needTok(COLON, wp);
      int v = eqnAlignType(wp);
      if (c == pile) t->type = v;
      else if (c == row) t->subtype = v;
      else t->aligns = uint32_t(v);
    }
  }
}

// Reads one template token (after "tmpl"); the bead may grow by the characters of
// a symbol.
EdEquationBead* readTemplate(WPX* wp, EdEquationBead* e) {
  static const int rows = kw("matrixRows"), cols = kw("matrixCols"), rowAlign = kw("matrixRowAlign"),
                   colAlign = kw("matrixColAlign"), equalCols = kw("equalColWidths"),
                   equalRows = kw("equalRowHeights"), charKw = kw("char"), space = kw("space"),
                   alignMarker = kw("alignMarker"), xnudge = kw("xnudge"), ynudge = kw("ynudge");
  WpReadState& r = WPREAD;
  // Points into the bead, so it holds only until the resize at the end of this function.
  EqnToken* t = &EdEqnTokens(e)[e->numToks - 1];
  t->kind = 2;
  const char* word = oldGetTok(wp);
  // A style name may come before the template word; its token still carries the opening quote,
  // which is skipped.
  if (word[0] == '"') {
    t->style = EqnHashName(wp, word + 1);
    word = oldGetTok(wp);
  }
  int variant = 0;
  int kind = wpEqnTmplType(word, &variant);
  if (kind < 0) wpReadError(wp, XLT("expected eqaution template token"));
  t->type = kind;
  t->subtype = variant;
  if (kind == 9) {
    needTok(rows, wp);
    needTok(COLON, wp);
    // A matrix keeps its row count in the first text byte and its column count in the second.
    t->text[0] = char(uint8_t(getNumTok(wp)));
    needTok(cols, wp);
    needTok(COLON, wp);
    t->text[1] = char(uint8_t(getNumTok(wp)));
    uint32_t rowA = 0, colA = 0, flags = 0;
    for (;;) {
      int c = getTok(wp);
      if (c == rowAlign || c == colAlign) {
        needTok(COLON, wp);
        (c == rowAlign ? rowA : colA) = uint32_t(eqnAlignType(wp)) & 0xFF;
      } else if (c == equalRows) {
        flags |= 1;
      } else if (c == equalCols) {
        flags |= 2;
      } else {
        // The alignment items are optional and come in any order; the first token that is none of
        // them belongs to the code below.
        unGetTok();
        break;
      }
    }
    // Rows in the low byte, columns in the next, the equal-size flags above. Baseline rows (3),
    // centred columns (1) and both flags (3) give 0x30103.
    t->aligns = rowA | colA << 8 | flags << 16;
  }
  std::string chars;
  int c = getTok(wp);
  if (c == WP_TOK_STRING) {
    // Copied out now, since more tokens are read before the characters are used.
    chars = r.strValue + 1;
  } else if (c == charKw) {
    needTok(COLON, wp);
    t->text[0] = char(uint8_t(getNumTok(wp)));
  } else if (c == space) {
    needTok(COLON, wp);
    uint32_t amount = uint32_t(getNumTok(wp));
    t->subtype = 4;
    // The amount is stored most significant byte first.
    t->text[0] = char(uint8_t(amount >> 24));
    // An amount of 1000 is 0x000003E8 and is stored as the bytes 00 00 03 E8.
    t->text[1] = char(uint8_t(amount >> 16));
    t->text[2] = char(uint8_t(amount >> 8));
    t->text[3] = char(uint8_t(amount));
  } else if (c == alignMarker) {
    t->subtype = 4;
  } else {
    unGetTok();
  }
  // wpReadAttrs works on a 16-bit mask, so the flags go through a local and are written back.
  uint16_t mask = uint16_t(t->attrFlags);
  wpReadAttrs(&mask, &t->attrs, wp);
  t->attrFlags = mask;
  for (;;) {
    int n = getTok(wp);
    if (n == GT) break;
    if (n != xnudge && n != ynudge) wpReadError(wp, XLT("expected xnudge or ynudge"));
    needTok(COLON, wp);
    (n == xnudge ? t->xnudge : t->ynudge) = getNumTok(wp);
  }
  if (kind == 1 && !chars.empty()) {
    // A symbol's text is one token per character.
    EqnToken proto = *t;
    // The token already added serves for the first character, so only size - 1 more are needed.
    // With 5 tokens and "ab", first is 4, the count becomes 6, and tokens 4 and 5 take "a" and
    // "b". Style, attributes and nudges are repeated in each from the copy made before the resize.
    int first = e->numToks - 1;
    e->numToks += int(chars.size()) - 1;
    e = edNormalizeEquationBeadSize(wp, e);
    for (size_t i = 0; i < chars.size(); ++i) {
      EqnToken& tok = EdEqnTokens(e)[size_t(first) + i];
      tok = proto;
      memset(tok.text, 0, sizeof tok.text);
      tok.text[0] = chars[i];
    }
  }
  return e;
}

}  // namespace

// Only the face is set for the two styles, and the mask says so. It has to run before the
// statement's own settings and styles are read, which then override these values.
EdEquationBead* EqnLoadDefaults(WPX* wp, EdEquationBead* e) {
  wpEqnDefaultSettings(e);
  const char* names[2] = {EqnHashName(wp, "Math"), EqnHashName(wp, "Other")};
  for (int i = 0; i < 2; ++i) {
    e->styles[i].name = names[i];
    e->styles[i].attrs.face = WpFontName(wp, "Times");
    e->styles[i].attrFlags = WP_TM_FACE;
  }
  return e;
}

void readEquation(WPX* wp) {
  static const int eqnBegin = kw("eqn_begin"), eqnEnd = kw("eqn_end"), tmpl = kw("tmpl"), style = kw("style"),
                   endDocument = kw("end_document");
  static int settings[11];
  static bool settingsKnown = false;
  if (!settingsKnown) {
    // Same order as kEqnSettingFields, so the index found for a keyword also selects the member to
    // store into.
    for (int i = 0; i < 11; ++i) settings[i] = kw(kEqnSettingFields[i].name);
    settingsKnown = true;
  }
  WpHeldBead held{wp, wpReaderAlloc(wp, ED_EQUATION)};
  auto* e = EqnLoadDefaults(wp, static_cast<EdEquationBead*>(held.bead));
  for (;;) {
    int c = getTok(wp);
    if (c == LT) break;
    if (c == GT) wpReadError(wp, XLT("Premature end of file... expected < char."));
    int i = int(std::find(settings, settings + 11, c) - settings);
    if (i < 11) {
      needTok(COLON, wp);
      e->*kEqnSettingFields[i].field = getNumTok(wp);
    }
  }
  for (;;) {
    int c = getTok(wp);
    if (c == eqnBegin) {
      // Pushed back so that the token loop below reads it as the equation's first token.
      unGetTok();
      break;
    }
    if (c != style) wpReadError(wp, XLT("expected equation style definition."));
    const char* name = EqnHashName(wp, getStrTok(wp));
    WpTextAttrs attrs{};
    uint16_t mask = 0;
    wpReadAttrs(&mask, &attrs, wp);
    EqnDefineStyle(wp, e, name, &attrs, mask);
    needTok(GT, wp);
    // Takes the "<" of the next statement too, so every pass of this loop starts at a keyword.
    needTok(LT, wp);
  }
  int open = 0;
  for (;;) {
    // The slot is made before the token's kind is known; the end_document branch takes it back.
    e = addToken(wp, e);
    held.bead = e;
    EqnToken* t = &EdEqnTokens(e)[e->numToks - 1];
    int c = getTok(wp);
    if (c == eqnBegin) {
      t->kind = 0;
      ++open;
      readEqnAttrs(wp, t);
    } else if (c == eqnEnd) {
      t->kind = 1;
      --open;
      needTok(GT, wp);
    } else if (c == tmpl) {
      e = readTemplate(wp, e);
      held.bead = e;
    } else if (c == endDocument && wp->eqnMode) {
      // In an equations document this statement closes the equation, so the slot just added is
      // given up and holds no token.
      --e->numToks;
    } else if (c == endDocument) {
      wpReadError(wp, XLT("Premature end of file... expected eqn token."));
    } else {
      wpReadError(wp, XLT("Premature end of file... expected > char."));
    }
    wpReadChangedFlags(wp, e, false);
    int n = getTok(wp);
    if (n == LT) continue;
    if (n == GT) {
      // A ">" here ends the equation as a whole, which is an error while groups are still open. It
      // is pushed back for the skipToEndBrace at the end of the function.
      if (open > 0) wpReadError(wp, XLT("Premature end of file... expected > char."));
      unGetTok();
      break;
    }
    unGetTok();
  }
  e = edNormalizeEquationBeadSize(wp, e);
  if (!eqnTokensWellFormed(EdEqnTokens(e), e->numToks)) {
    // A template with a part too few (or a group no template takes): the parts it
    // has are kept and laid out, the missing ones empty, and the read says so.
    int mended = 0;
    std::vector<const EqnToken*> lacking;
    const std::vector<EqnToken> fixed = EqnFillMissingParts(EdEqnTokens(e), e->numToks, &mended, &lacking);
    // The mended tokens are taken only if they pass the same check; otherwise the equation keeps
    // its tokens as they were read.
    if (mended && eqnTokensWellFormed(fixed.data(), int(fixed.size()))) {
      // The notice names each template given parts, once.
      std::string names;
      for (const EqnToken* t : lacking) {
        const char* word = eqnTmplString(int(t->type), int(t->subtype));
        // The quotes are part of the search text, so a word that is a piece of a longer one
        // already listed is still added.
        const std::string quoted = std::string("\"") + (word ? word : "?") + "\"";
        if (names.find(quoted) == std::string::npos) names += (names.empty() ? "" : ", ") + quoted;
      }
      const std::string notice =
          names.empty() ? std::string(XLT("An equation holds a group no template takes; its items are laid out in its place."))
                        : XLT("Equation templates without all their parts: ") + names +
                              XLT("; the missing parts are left empty.");
      // Done after the names are gathered, because that loop still reads the tokens through the
      // pointers in lacking. As before, the count is set ahead of the resize and the copy follows
      // it.
      e->numToks = int(fixed.size());
      e = edNormalizeEquationBeadSize(wp, e);
      std::copy(fixed.begin(), fixed.end(), EdEqnTokens(e));
      // Kept only if the read has no error text yet, so with several mended equations the first
      // notice stands.
      wpReadNotice(wp, notice.c_str());
    }
  }
  held.bead = e;
  held.append();
  skipToEndBrace(wp);
}

void wpReadEqnDoc(WPX* wp, bool empty) {
  wpOpenSkeleton(wp, WPREAD.info, false);
  if (empty) {
    auto* e = static_cast<EdEquationBead*>(wpReaderAlloc(wp, ED_EQUATION));
    e->numToks = 2;
    e = EqnLoadDefaults(wp, edNormalizeEquationBeadSize(wp, e));
    // An empty equation is one group with nothing in it: zeroed tokens have kind 0, the begin, and
    // the second is then made kind 1, the end.
    memset(EdEqnTokens(e), 0, 2 * sizeof(EqnToken));
    EdEqnTokens(e)[1].kind = 1;
    addBead(e, wp);
  } else {
    // Must be set before the read: without it readEquation treats end_document as an error.
    wp->eqnMode = true;
    readEquation(wp);
  }
  wpCloseSkeleton(wp);
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
}
