// Typing at the cursor.
#include "wptop.h"

#include <cctype>
#include <cstring>
#include <string>

#include "eqne.h"
#include "eqnedit.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpdelete.h"
#include "wpinsert.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpput.h"
#include "ofruntime.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "xlt.h"

// Carries out typing at the cursor: inserting text, erasing either way, breaking paragraphs and
// widening the selection to paragraphs or the whole flow. Typed text is filtered, replaces any
// selection, passes through smart quotes and spacing, and then goes to an equation, to an entry
// area in form mode, or into the plain text. The steps share the selection, the typing attributes
// and the typing undo step held in WPX. Nested operations run under an InsideTyping guard so that
// they do not end that step, and the typing attributes are refreshed once the edit is done. Both
// hooks are optional and are called only when set.
void (*WpQuickFormatLocationHook)(WPX* wp) = nullptr;
void (*WpQuickFormatHook)(WPX* wp, int mode) = nullptr;

namespace {

constexpr int kEntryFieldType = 26;
constexpr int kRecordTypedChar = 22;
// These named marks keep hold of beads whose indexes shift during edits: the first follows the
// area being filled, the second the area the cursor last moved into.
constexpr const char* kAreaMark = "$$InsertTextInEntryArea$$";
constexpr const char* kPrevCellMark = "$$PrevSelectedCell$$";

bool isClass(WPX* wp, int b, int cls) { return b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

void clearHints(WPX* wp) { wp->eolRequest = wp->eolShown = false; }

void setCursor(WPX* wp, WpLoc at) {
  wp->selStart = wp->selEnd = at;
  // The anchor is itself a range and must collapse too, or it would still hold the old selection.
  wp->selAnchor = {at, at};
}

void quickLocation(WPX* wp) {
  if (WpQuickFormatLocationHook) WpQuickFormatLocationHook(wp);
}

void quickFormat(WPX* wp, int mode) {
  if (WpQuickFormatHook) WpQuickFormatHook(wp, mode);
  DsScrollToQuickFormatLine(wp);
}

// While a typing operation calls an operation that opens steps of its own, those
// steps belong to the typing step rather than closing it.
struct InsideTyping {
  WPX* wp;
  bool open;
  explicit InsideTyping(WPX* w) : wp(w), open(w->typingStepOpen) { w->typingStepOpen = false; }
  // The flag returns only if it was set on entry and undoDepth is still above 0, so typing never
  // continues a step that is gone.
  ~InsideTyping() { wp->typingStepOpen = open && wp->undoDepth > 0; }
};

// The characters typing may insert: the controls are left out, but not the euro sign
// (128) and the trade mark sign (153) of the suite's set, which a key may type.
bool keptChar(unsigned char c) {
  // Tab and line feed are the only control codes kept; 127 and the codes from 129 to 159 other
  // than 153 are dropped.
  return (c >= 32 && c <= 126) || c == 9 || c == 10 || c == 128 || c == 153 || c >= 160;
}

// The innermost field whose method holds bead b, 0 when none.
bool inFieldMethod(WPX* wp, int b) {
  int inner = b;
  // Climbs outward, keeping in inner the child through which each field was reached. With a start
  // at 10 and a split at 14, bead 12 is in the method, while bead 17 sends the search on to the
  // enclosing field. A field without a split counts as all method.
  for (int f = EdEnclosingFieldStart(wp, b); f; inner = f, f = EdEnclosingFieldStart(wp, f)) {
    int split = EdSearchForFieldSplit(wp, f);
    if (!split || inner < split) return true;
  }
  return false;
}

// Classes of what precedes the cursor for sentence spacing.
enum { kOrdinary, kSentenceEnd, kSpace };

int classOf(int c) {
  if (c == ' ') return kSpace;
  // strchr also finds the terminating null, so the test on c keeps 0 from counting as a sentence
  // end.
  return std::strchr("!.:?", c) && c ? kSentenceEnd : kOrdinary;
}

// The class of the character before *loc, which moves back over it: a step back
// over a bead's start goes to the bead before in reading order (none counts as a
// sentence end), a TEXT bead gives its last character, a picture, object or
// equation counts as an ordinary character, markers and field ends are passed
// over, and any other bead ends a sentence.
int classBefore(WPX* wp, WpLoc* loc) {
  for (;;) {
    if (loc->offset > 0 && isClass(wp, loc->bead, ED_TEXT)) {
      --loc->offset;
      return classOf(static_cast<unsigned char>(EdBeadText(WpBead<EdTextBead>(wp, loc->bead))[loc->offset]));
    }
    // A positive offset on a bead that is not text means the cursor is behind that bead, so the
    // bead itself is what comes before.
    const int b = loc->offset > 0 ? loc->bead : WpPrevVisibleBead(wp, loc->bead);
    if (!b) return kSentenceEnd;
    const int c = WpClassOf(wp, b);
    *loc = {b, c == ED_TEXT ? edBeadEnd(wp, b) : 0};
    // For text, loc now sits at the bead's end and the next pass reads its last character; an
    // empty TEXT bead is simply passed over.
    if (c == ED_TEXT || c == ED_MARKER || c == ED_FIELD_END) continue;
    return c == ED_BITMAP || c == ED_OBJECT || c == ED_EQUATION ? kOrdinary : kSentenceEnd;
  }
}

// Returns the spacing state that WpSmartTextInsert carries on from: 0 after an ordinary character,
// 1 after a sentence end, 2 after one space following an ordinary character, 3 after one space
// following a sentence end, 4 after two or more spaces. Another space is refused in states 2 and
// 4, which allows one space between words and two between sentences.
int spacingState(WPX* wp) {
  WpLoc at = wp->selStart;
  int c1 = classBefore(wp, &at);
  if (c1 == kOrdinary) return 0;
  if (c1 == kSentenceEnd) return 1;
  int c2 = classBefore(wp, &at);
  return c2 == kOrdinary ? 2 : c2 == kSentenceEnd ? 3 : 4;
}

// Whether a quote is open in the cursor's paragraph before the cursor: the last of
// the two sequences in a standard-encoded face is the opening one.
bool quoteOpen(WPX* wp) {
  int first = WpFindFirstBeadOfPara(wp, wp->selStart.bead);
  if (!first) first = wp->selStart.bead;
  std::string faces;
  std::string text = WpGetRawTextFaceArray(wp, {{first, 0}, wp->selStart}, true, false, false, &faces);
  // Scans backward so that the nearest pair decides. The loop test leaves i at 1 or more in the
  // body, which keeps i - 1 in range.
  for (size_t i = text.size(); i-- > 1;) {
    // Both characters need a standard face, since the same codes in another encoding need not be
    // quotes.
    bool standard = i < faces.size() && faces[i] == 1 && faces[i - 1] == 1;
    if (!standard) continue;
    if (text[i] == '\'' && text[i - 1] == '\'') return false;
    if (text[i] == '`' && text[i - 1] == '`') return true;
  }
  return false;
}

// Spaces that follow the cursor in its text.
int spacesAfter(WPX* wp, int most) {
  int n = 0;
  WpLoc at = wp->selStart;
  while (n < most && isClass(wp, at.bead, ED_TEXT)) {
    const char* t = EdBeadText(WpBead<EdTextBead>(wp, at.bead));
    // A run of spaces may continue in the next TEXT bead; a bead of another class ends it.
    if (at.offset >= int(std::strlen(t))) {
      at = {at.bead + 1, 0};
      continue;
    }
    if (t[at.offset] != ' ') break;
    ++at.offset;
    ++n;
  }
  return n;
}

// Moves the cursor over n spaces of its text.
void skipSpaces(WPX* wp, int n) {
  // The characters passed over are not checked, so n must come from spacesAfter at the same
  // cursor.
  WpLoc at = wp->selStart;
  while (n > 0 && isClass(wp, at.bead, ED_TEXT)) {
    if (at.offset >= edBeadEnd(wp, at.bead)) {
      at = {at.bead + 1, 0};
      continue;
    }
    ++at.offset;
    --n;
  }
  setCursor(wp, at);
}

// The characters after the cursor, as far as `n`: the end of the range they take.
WpLoc charsAfter(WPX* wp, int n) {
  WpLoc at = wp->selStart;
  while (n > 0) {
    // Markers are stepped over without using up n.
    if (isClass(wp, at.bead, ED_MARKER)) {
      at = {at.bead + 1, 0};
      continue;
    }
    // Other beads stop the range, so overtyping near the end of a text run takes fewer than n
    // characters.
    if (!isClass(wp, at.bead, ED_TEXT)) break;
    int room = edBeadEnd(wp, at.bead) - at.offset;
    if (room <= 0) {
      at = {at.bead + 1, 0};
      continue;
    }
    // With n = 5 and three characters left in this bead, three are taken here and two from the
    // text that follows.
    int take = room < n ? room : n;
    at.offset += take;
    n -= take;
  }
  return at;
}

// An entry area's settings.
struct Area {
  int bead = 0;  // CELL_END or entry FIELD_START
  bool cell = false;
  int maxChars = 0;
  int caseMode = 0;
  bool nextIfFull = false, locked = false;
  const char* exitMacro = nullptr;
  const char* prompt = nullptr;
};

Area areaOf(WPX* wp, int bead) {
  // A bead that is neither class keeps the defaults, where maxChars 0 means no limit.
  Area a;
  a.bead = bead;
  if (isClass(wp, bead, ED_CELL_END)) {
    auto* c = WpBead<EdCellEndBead>(wp, bead);
    a.cell = true;
    a.maxChars = int(c->maxChars);
    a.caseMode = (c->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT;
    a.nextIfFull = c->cellFlags & ED_CELL_NEXTIFFULL;
    a.locked = c->cellFlags & ED_CELL_LOCKED;
    a.exitMacro = c->exitMacro;
    a.prompt = c->promptText;
  } else if (isClass(wp, bead, ED_FIELD_START)) {
    auto* f = WpBead<EdFieldStartBead>(wp, bead);
    a.maxChars = f->block[WP_FLD_MAX_CHARS];
    // Bits 3 and 4 hold the case mode, bit 1 next-if-full and bit 0 locked: entryFlags 18 gives
    // case mode 2, moves on when full and is not locked.
    a.caseMode = (f->entryFlags >> 3) & 3;
    a.nextIfFull = f->entryFlags & 2;
    a.locked = f->entryFlags & 1;
    a.exitMacro = f->entryNames[WP_ENTRY_EXIT_MACRO];
    a.prompt = f->entryNames[WP_ENTRY_PROMPT_TEXT];
  }
  return a;
}

// The first and last beads of an area's content.
void areaBounds(WPX* wp, int area, int* first, int* last) {
  if (isClass(wp, area, ED_CELL_END)) {
    // Walks back to the bead after the previous cell boundary. An empty cell yields first = area
    // and last = area - 1, so loops from first to last do nothing.
    int f = area;
    while (f > 1 && WpClassOf(wp, f - 1) != ED_CELL_END && WpClassOf(wp, f - 1) != ED_ROW_START) --f;
    *first = f;
    *last = area - 1;
  } else {
    *first = EdSearchForFieldSplit(wp, area) + 1;
    *last = EdSearchForFieldEnd(wp, area) - 1;
  }
}

bool isEntryArea(WPX* wp, int b) {
  if (isClass(wp, b, ED_CELL_END)) return true;
  return isClass(wp, b, ED_FIELD_START) && WpBead<EdFieldStartBead>(wp, b)->fieldType == kEntryFieldType;
}

// The next entry area of the main flow after `area`, wrapping round; locked
// areas are passed over.
int nextEntryArea(WPX* wp, int area) {
  // The first pass runs from the next bead to the end of the flow, the second from its start up to
  // the area itself. Getting the same area back tells the caller there is nowhere to go.
  for (int pass = 0; pass < 2; ++pass)
    for (int b = pass ? wp->flowStart + 1 : area + 1; b < wp->flowEnd && (pass == 0 || b <= area); ++b)
      if (isEntryArea(wp, b) && !areaOf(wp, b).locked) return b;
  return area;
}

// The entry field whose value holds the cursor, 0 when none.
int entryFieldOfCursor(WPX* wp) {
  for (int f = EdEnclosingFieldStart(wp, wp->selStart.bead); f; f = EdEnclosingFieldStart(wp, f))
    if (WpBead<EdFieldStartBead>(wp, f)->fieldType == kEntryFieldType) {
      // Only the innermost entry field is considered: a cursor in its method gives 0 rather than
      // an outer field.
      int split = EdSearchForFieldSplit(wp, f);
      return split && wp->selStart.bead > split ? f : 0;
    }
  return 0;
}

int cellOfCursor(WPX* wp) {
  int b = wp->selStart.bead;
  // A ROW_START is part of a row but of no cell, so it is turned away here.
  if (!EdInTable(wp->beads[b]) || WpClassOf(wp, b) == ED_ROW_START) return 0;
  while (b < wp->numBeads && WpClassOf(wp, b) != ED_CELL_END) ++b;
  return b < wp->numBeads ? b : 0;
}

}  // namespace

void WPInsertWCharAtCursor(WPX* wp, int ch, bool record) {
  char text[2] = {char(ch), 0};
  WpInsertWTextAtCursor(wp, text, false, record);
}

void WpInsertWTextAtCursor(WPX* wp, const char* text, bool fromMacro, bool record) {
  clearHints(wp);
  if (wp->viewOnly) {
    WpRingTheBell(wp);
    return;
  }
  std::string t;
  for (const char* p = text; p && *p; ++p)
    if (keptChar(static_cast<unsigned char>(*p))) t += *p;
  // Tested before the selection is deleted, so null text or text made only of dropped characters
  // leaves the selection in place.
  if (t.empty()) return;
  if (WpHaveSelection(wp)) {
    // A frame selection ending on a paragraph bead is pulled back to the end of the bead before,
    // so the deletion spares the paragraph mark.
    if (wp->frameSelected && isClass(wp, wp->selEnd.bead, ED_PARAGRAPH) && wp->selEnd.bead > 1) {
      wp->selEnd = {wp->selEnd.bead - 1, edBeadEnd(wp, wp->selEnd.bead - 1)};
      wp->frameSelected = false;
    }
    WpDelete(wp);
  }
  char* replacement = nullptr;
  // Must follow the deletion, because smart typing declines while there is a selection.
  if (WpSmartTextInsert(wp, t.c_str(), &replacement)) {
    t = replacement ? replacement : "";
    // The replacement was allocated for this caller, and its text has already been copied into t.
    TaskFree(wp->task, replacement);
  }
  // Smart typing may leave nothing to insert, as when a typed space only moved the cursor over an
  // existing one.
  if (t.empty()) return;
  // The converted characters are recorded, not the keys pressed, and text coming from a macro is
  // not recorded again.
  if (record && !fromMacro)
    for (unsigned char c : t) WpKelRecord(kRecordTypedChar, c);
  if (wp->eqnMode && isClass(wp, wp->selStart.bead, ED_EQUATION)) {
    EqnInsertText(wp, t.c_str());
    WpLegalizeCursor(wp);
    return;
  }
  WpUndoTypingNotify(wp);
  if (wp->formMode) {
    // The entry field is tried before the cell, so a field inside a table cell applies its own
    // limit and case.
    if (int f = entryFieldOfCursor(wp)) return wpInsertWTextInEntryArea(wp, t.c_str(), 0, f, 0);
    if (int c = cellOfCursor(wp)) return wpInsertWTextInEntryArea(wp, t.c_str(), 0, 0, c);
  }
  wpInsertWText(wp, t.c_str(), 0, nullptr, 0);
  WpLegalizeCursor(wp);
  WpUpdateTypingAttrs(wp, 1);
}

bool WpSmartTextInsert(WPX* wp, const char* text, char** replacement) {
  *replacement = nullptr;
  const int mode = wp->smartTyping;
  if (mode == 0 || WpHaveSelection(wp) || !text) return false;
  // The paired quote characters rely on the standard encoding, so another typing face switches the
  // whole conversion off.
  if ((wp->typingFlags & WP_TM_FACE) && wp->typingAttrs.face &&
      !WpFontIsStandardEncoding(wp, wp->typingAttrs.face))
    return false;
  if (inFieldMethod(wp, wp->selStart.bead)) return false;
  // Bit 0 of mode turns on smart quotes and bit 1 smart spacing.
  bool open = (mode & 1) && quoteOpen(wp);
  int state = (mode & 2) ? spacingState(wp) : 0;
  bool changed = false;
  std::string in = text;
  if (mode & 2) {
    size_t lead = 0;
    while (lead < in.size() && in[lead] == ' ') ++lead;
    // Leading typed spaces first use up spaces already after the cursor: typing one space in front
    // of an existing one moves past it and inserts nothing.
    if (int n = lead ? spacesAfter(wp, int(lead)) : 0) {
      skipSpaces(wp, n);
      in.erase(0, size_t(n));
      // Advances the state as if the skipped spaces had been typed: from 0, one space leads to 2
      // and more to 4; from 1, one leads to 3 and more to 4.
      state = state == 0 ? (n == 1 ? 2 : 4) : state == 1 ? (n == 1 ? 3 : 4) : 4;
      changed = true;
    }
  }
  std::string out;
  for (char c : in) {
    if (c == ' ' && (mode & 2)) {
      // After a word, the first space is kept and moves state 0 to 2, so a second is dropped here.
      // After a full stop the path is 1, 3, 4, and only a third space is dropped.
      if (state == 2 || state == 4) {
        changed = true;
        continue;
      }
      out += c;
      state = state == 0 ? 2 : state == 1 ? 3 : 4;
    } else if (c == '"' && (mode & 1)) {
      // The direction alternates from what quoteOpen found, so with no quote open a typed "hi"
      // becomes ``hi''.
      out += open ? "''" : "``";
      open = !open;
      state = 0;
      changed = true;
    } else {
      out += c;
      state = classOf(static_cast<unsigned char>(c)) == kSentenceEnd ? 1 : 0;
    }
  }
  // Returning false leaves *replacement null and the caller keeps its own text; on true the caller
  // owns the buffer and frees it with TaskFree.
  if (!changed) return false;
  *replacement = static_cast<char*>(TaskAlloc(wp->task, out.size() + 1));
  std::memcpy(*replacement, out.c_str(), out.size() + 1);
  return true;
}

void wpInsertWText(WPX* wp, const char* text, int, const WpTextAttrs* attrs, uint32_t mask) {
  clearHints(wp);
  const int len = int(std::strlen(text));
  if (len == 0) return;
  if (!wp->typingAttrsKnown) WpUpdateTypingAttrs(wp, 1);
  // Works on a copy, so overrides last for this insertion only and do not change the typing
  // attributes.
  WpTextAttrs typing = wp->typingAttrs;
  if (attrs && mask) {
    // The overrides take the attributes they set.
    WpTextAttrs over = *attrs;
    WpMergeAttrs(wp, &over, mask, &typing);
    typing = over;
  }
  if (wp->overtype) {
    // Overtyping removes as many following characters as will be inserted, or fewer where the text
    // run ends.
    WpRange r{wp->selStart, charsAfter(wp, len)};
    if (WpLocLessThanLoc(wp, r.start, r.end)) {
      InsideTyping nest(wp);
      EdLegalDelete(wp, &r);
      setCursor(wp, r.start);
    }
  }
  WpLoc at = wp->selStart;
  // At the start of a bead with text before it, the cursor moves to the end of that text, so the
  // new characters extend the earlier run.
  if (at.offset == 0 && isClass(wp, at.bead - 1, ED_TEXT)) setCursor(wp, {at.bead - 1, edBeadEnd(wp, at.bead - 1)});
  WpInsertText(wp, text);
  WpTextAttrs here{};
  WpResolveTextAttrs(wp, &here, wp->selStart.bead);
  uint32_t agree = WP_TM_ALL;
  // The inserted text is checked against the wanted attributes; when they already agree, no
  // attribute change is needed.
  if (WpMatchTextAttrs(wp, &agree, &here, &typing)) return;
  // Counting back len relies on the cursor standing right after the new characters in the same
  // bead.
  WpRange typed{{wp->selStart.bead, wp->selStart.offset - len}, wp->selStart};
  InsideTyping nest(wp);
  // Only the attributes that differ are applied, hence the complement of agree.
  edApplyAttrs(wp, WP_TM_ALL & ~agree, nullptr, &typing, &typed);
}

int wpNumCharsInEntryArea(WPX* wp, int area) {
  int first = 0, last = 0;
  areaBounds(wp, area, &first, &last);
  int n = 0;
  for (int b = first; b <= last && b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_TEXT) continue;
    int len = edBeadEnd(wp, b);
    // When overtyping, characters after the cursor are about to be replaced and do not count: with
    // a limit of 10, ten characters present and the cursor at 4, there is still room for 6.
    if (wp->overtype && b == wp->selStart.bead) return n + wp->selStart.offset;
    if (wp->overtype && b > wp->selStart.bead) break;
    n += len;
  }
  return n;
}

void wpInsertWTextInEntryArea(WPX* wp, const char* text, int flag, int entryField, int cellEnd) {
  clearHints(wp);
  const bool form = wp->formMode;
  // Form mode is off while the text goes in and the caller's value is put back on the last line,
  // so the loop must be left by break, not return.
  wp->formMode = false;
  int area = entryField ? entryField : cellEnd;
  const int startArea = area;
  std::string rest = text;
  while (!rest.empty()) {
    Area a = areaOf(wp, area);
    std::string part = rest;
    bool full = false;
    if (a.maxChars > 0) {
      int room = a.maxChars - wpNumCharsInEntryArea(wp, area);
      if (room < 0) room = 0;
      // An exact fit also counts as full, so the cursor moves on with the last character that
      // fits. With a limit of 5 and 3 present, "abcd" puts in "ab" and leaves "cd" for the next
      // area.
      if (room <= int(rest.size())) {
        part = rest.substr(0, size_t(room));
        full = true;
      }
    }
    rest.erase(0, part.size());
    for (char& c : part)
      c = char(a.caseMode == 1 ? std::tolower(static_cast<unsigned char>(c))
               : a.caseMode == 2 ? std::toupper(static_cast<unsigned char>(c))
                                 : c);
    // Inserting can shift bead indexes, so the area is found again through a mark instead of its
    // old number.
    WpAddNamedMark(wp, kAreaMark, area, 0);
    if (!part.empty()) wpInsertWText(wp, part.c_str(), flag, nullptr, 0);
    area = WpNamedMarkLoc(wp, kAreaMark, __LINE__).bead;
    WpDeleteNamedMark(wp, kAreaMark);
    // Without next-if-full the text that did not fit stays in rest, which rings the bell at the
    // end.
    if (!full || !a.nextIfFull) {
      WpLegalizeCursor(wp);
      break;
    }
    wp->formMode = true;
    int next = nextEntryArea(wp, area);
    wp->formMode = false;
    if (next == area) break;
    if (a.exitMacro && *a.exitMacro) WpRunContentMacro(a.exitMacro, area);
    WpDeleteNamedMark(wp, kPrevCellMark);
    int first = 0, last = 0;
    areaBounds(wp, next, &first, &last);
    // Overtyping starts at the front of the new area to replace its content; otherwise the cursor
    // goes behind that content.
    if (wp->overtype) setCursor(wp, {first, 0});
    else if (isClass(wp, next, ED_CELL_END)) setCursor(wp, {next - 1, 0});  // before the cell's paragraph mark
    else setCursor(wp, {last + 1, 0});
    WpLegalizeCursor(wp);
    WpAddNamedMark(wp, kPrevCellMark, next, 0);
    area = next;
    // Outside overtype, an area that already holds text receives the cursor but none of the
    // remaining text.
    if (!wp->overtype && wpNumCharsInEntryArea(wp, area) > 0) break;
  }
  if (area != startArea) {
    const char* prompt = areaOf(wp, area).prompt;
    WpSetStatusLine(wp, prompt ? prompt : "");
  }
  if (!rest.empty()) WpRingTheBell(wp);
  wp->formMode = form;
}

void WpDeleteChar(WPX* wp) {
  clearHints(wp);
  if (WpHaveSelection(wp)) {
    WpDelete(wp);
    WpUpdateTypingAttrs(wp, 1);
    return;
  }
  WpLoc at = wp->selStart;
  const int c = WpClassOf(wp, at.bead);
  // A field is deleted as a unit: the selection grows from its start to its end.
  if (c == ED_FIELD_START && at.offset == 0) {
    int end = WpGetFieldEnd(wp, at.bead);
    wp->selEnd = {end, edBeadEnd(wp, end)};
  } else if (c == ED_FIELD_END || c == ED_FIELD_SPLIT) {
    // Deleting a split or an end alone would break its field, so this is refused.
    WpRingTheBell(wp);
    return;
  } else if (!EdNextVisibleLoc(wp, &wp->selEnd)) {
    return;
  }
  WpUndoTypingNotify(wp);
  WpLegalizeCursor(wp);
  WpUpdateTypingAttrs(wp, -1);
  {
    InsideTyping nest(wp);
    EdLegalDeleteCursor(wp);
  }
  WpUpdateTypingAttrs(wp, 1);
}

void WpEraseBackward(WPX* wp) {
  clearHints(wp);
  quickLocation(wp);
  DsUnPaintCursor(wp);
  WpUndoTypingNotify(wp);
  WpUpdateTypingAttrs(wp, -1);
  if (WpHaveSelection(wp)) {
    InsideTyping nest(wp);
    WpDelete(wp);
  } else {
    const WpLoc at = wp->selStart;
    WpRange r{at, at};
    if (at.offset > 0) {
      // Offsets in an equation are not all legal cursor positions, so the equation code chooses
      // the previous one.
      r.start.offset = WpClassOf(wp, at.bead) == ED_EQUATION ? EqnPrevLegalOffset(wp, at.bead, at.offset)
                                                             : at.offset - 1;
    } else {
      // Markers do not show, so erasing acts on what lies before them.
      int prev = at.bead - 1;
      while (prev > 1 && WpClassOf(wp, prev) == ED_MARKER) --prev;
      const int c = WpClassOf(wp, prev);
      if (c == ED_PARAGRAPH) {
        // Joining two paragraphs: the paragraph after gives the joined one its
        // style and frame, which the user must not lose unawares.
        int before = prev - 1;
        // The paragraph before is empty when its mark directly follows another paragraph mark or a
        // boundary of a flow, cell or row.
        bool empty = isClass(wp, before, ED_PARAGRAPH) || isClass(wp, before, ED_FLOW_START) ||
                     isClass(wp, before, ED_CELL_END) || isClass(wp, before, ED_ROW_START) ||
                     WpIsFlowStartClass(WpClassOf(wp, before));
        int next = WpFindParaBeadOfPara(wp, at.bead);
        // A differing style blocks the join only if the earlier paragraph has content; differing
        // frame attributes block it even when that paragraph is empty.
        if ((!empty && next && EdParaStyle(wp, prev) != EdParaStyle(wp, next)) ||
            (next && !EdSameFrameAttrs(wp, prev, next))) {
          WpRingTheBell(wp);
          return;
        }
      }
      switch (c) {
        case ED_TEXT:
        case ED_PARAGRAPH:
        case ED_BITMAP:
        case ED_OBJECT:
        case ED_COLUMN_BREAK:
        case ED_PAGE_BREAK:
        case ED_EQUATION:
          // Takes the last position of the bead: one character of text, or the final unit of
          // another bead.
          r = {{prev, edBeadEnd(wp, prev) - 1}, {prev, edBeadEnd(wp, prev)}};
          break;
        case ED_FIELD_END:
          // Erasing back over a field end takes the whole field, from its start marker on.
          r = {{EdGetStartMarker(wp, prev), 0}, {prev, 1}};
          break;
        default:
          // Any other bead, such as a cell or row boundary, must not be erased by a keystroke.
          WpRingTheBell(wp);
          return;
      }
    }
    wp->selStart = r.start;
    wp->selEnd = r.end;
    InsideTyping nest(wp);
    EdLegalDeleteCursor(wp);
  }
  WpUpdateTypingAttrs(wp, 1);
  quickFormat(wp, 2);
}

void WpInsertParagraph(WPX* wp) {
  clearHints(wp);
  quickLocation(wp);
  DsUnPaintCursor(wp);
  if (WpHaveSelection(wp)) WpDelete(wp);
  WpUndoTypingNotify(wp);
  WpLegalizeCursor(wp);
  const int para = WpFindSafeParaBeadOfPara(wp, wp->selStart.bead);
  const int style = para ? EdParaStyle(wp, para) : 0;
  const char* styleName = style ? WpBead<EdStyleBead>(wp, style)->attrs->styleName : nullptr;
  WpLoc after{};
  {
    InsideTyping nest(wp);
    EdInsertParagraph(wp, wp->selStart, &after);
  }
  setCursor(wp, after);
  const int newPara = WpFindSafeParaBeadOfPara(wp, after.bead);
  const int newStyle = newPara ? EdParaStyle(wp, newPara) : 0;
  const char* newName = newStyle ? WpBead<EdStyleBead>(wp, newStyle)->attrs->styleName : nullptr;
  // The names are compared by address, not spelling; two null names count as the same style.
  WpUpdateTypingAttrs(wp, newName == styleName ? 1 : 0);
  // A copy goes into the document, so the default bead stays available for later paragraphs.
  if (wp->defaultParaBead && newPara) edReplaceBead(wp, newPara, edCopyBead(wp, wp->defaultParaBead));
  quickFormat(wp, 1);
}

void WpSelectAll(WPX* wp) {
  if (wp->frameSelected) DsUnPaintCursor(wp);
  int last = wp->flowEnd - 1;
  // The beads that bound the flow stay outside the selection.
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {last, edBeadEnd(wp, last)};
  wp->selAnchor = {wp->selStart, wp->selEnd};
  wp->frameSelected = false;
  wp->selColumns = 0;
  WpLegalizeCursor(wp);
}

void WpSelectWholeParas(WPX* wp) {
  if (wp->selColumns) return;
  WpLoc s = wp->selStart, e = wp->selEnd;
  // The selection may run backward, and the steps below need s to come first.
  if (WpLocLessThanLoc(wp, e, s)) std::swap(s, e);
  if (int f = WpFindFirstBeadOfPara(wp, s.bead)) s = {f, 0};
  const bool onFieldEnd = isClass(wp, e.bead, ED_FIELD_END);
  const int fieldEnd = e.bead;
  // From a field end, the search starts one bead earlier, inside the field.
  int b = onFieldEnd && e.bead > 1 ? e.bead - 1 : e.bead;
  int para = WpFindParaBeadOfPara(wp, b);
  // With no paragraph mark to be found for b, the nearest one before it in the main flow is used.
  if (!para) para = EdTrySearchBackForBeadType(wp, b, ED_PARAGRAPH, wp->flowStart);
  if (para) e = {para, edBeadEnd(wp, para)};
  // If the field began within the selection, its end is taken in again so that the field is not
  // cut in two.
  if (onFieldEnd && EdGetStartMarker(wp, fieldEnd) >= s.bead) e = {fieldEnd, e.offset};
  wp->selStart = s;
  wp->selEnd = e;
  WpLegalizeCursor(wp);
  // Set after the cursor is legalized, so the anchor matches the final limits.
  wp->selAnchor = {wp->selStart, wp->selEnd};
}

void WpGotoPara(WPX* wp, int n) {
  int para = EdGetNthParaBead(wp, n);
  if (!para) return;
  int first = WpFindFirstBeadOfPara(wp, para);
  // Falls back to the paragraph mark itself when no first bead is found.
  setCursor(wp, {first ? first : para, 0});
}

int WpParaNumberOfCursor(WPX* wp) { return WpParaNumberOfLocation(wp, wp->selStart); }

bool WpRangeLimits(WPX* wp, WpLoc loc, WpRange* range) {
  WpRange r;
  // On failure *range is left untouched.
  if (!WpFlowLimits(wp, loc.bead, &r)) return false;
  r.start.offset = r.end.offset = 0;
  // Moves the start to the first visible place, then the end back to the flow's last paragraph
  // mark, without letting it pass the start.
  EdNextVisibleLoc(wp, &r.start);
  while (!isClass(wp, r.end.bead, ED_PARAGRAPH) && WpLocLessThanLoc(wp, r.start, r.end))
    if (!EdPrevVisibleLoc(wp, &r.end)) break;
  *range = r;
  return true;
}
