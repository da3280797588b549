// Field evaluators.
#include "wpevaluators.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kvvalue.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpexecute.h"
#include "wpinset.h"
#include "wpfield.h"
#include "wpfind.h"
#include "wpfldstruct.h"
#include "wpgloss.h"
#include "wpkelbeads.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wpnumber.h"
#include "wpobject.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpstyle.h"
#include "wputils.h"
#include "wpvars.h"
#include "ofruntime.h"
#include "xlt.h"

// Works out what a field shows. WpEvaluatorOfKind picks a function by the field's kind; that
// function reads the field's arguments and answers 0 with a list of beads in *value, or an error
// code, at times with details in the document's error buffers. Values come from the clock, other
// fields, document variables or macros that the host runs through hooks. Argument 0 is the
// method's own word and the options follow it, so a field that needs a name checks for two
// arguments before it reads argument 1.
std::time_t (*WpFieldClockHook)() = nullptr;

namespace {

EdFieldStartBead* fieldAt(WPX* wp, int f) { return WpBead<EdFieldStartBead>(wp, f); }
// Evaluators ask for the argument behind an option without checking the count first, and take null
// to mean that the option came last.
const char* arg(WPX* wp, int f, int k) { return EdFieldArg(fieldAt(wp, f), k); }
int numArgs(WPX* wp, int f) { return fieldAt(wp, f)->numArgs; }
bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The first argument from argument `from` on that equals tag, or 0.
int findArg(WPX* wp, int f, int from, const char* tag) {
  // Searches start at argument 1 or later, which leaves 0 free to mean that the tag was not found.
  for (int k = from; k < numArgs(wp, f); ++k)
    if (is(arg(wp, f, k), tag)) return k;
  return 0;
}

// This helper and the two below answer 0, so an evaluator can end by returning the call that makes
// its value.
int one(WPX* wp, EdBead* b, EdBead*** value) {
  *value = WpValueList(wp, &b, 1);
  return 0;
}
int text(WPX* wp, const char* t, EdBead*** value) { return one(wp, EDBeadAllocMbText(wp, t), value); }
int nothing(WPX* wp, EdBead*** value) {
  *value = WpValueList(wp, nullptr, 0);
  return 0;
}

std::time_t now() { return WpFieldClockHook ? WpFieldClockHook() : std::time(nullptr); }

int evalTime(WPX* wp, int f, EdBead*** value, bool time) {
  const std::time_t t = now();
  // An explicit pattern wins over a numbered style, and date and time fields then behave alike;
  // the time flag matters only for choosing a style table.
  if (const int k = findArg(wp, f, 1, "-format")) {
    const char* pattern = arg(wp, f, k + 1);
    if (!pattern) return WP_FLD_ERR_VALUE;
    return text(wp, WpFormatFieldTime(wp, t, pattern).c_str(), value);
  }
  const char* s = arg(wp, f, 1);
  // A missing or non-numeric style counts as 0 and gets the default of its table, 4 for dates and
  // 600 for times. Style 2 gives a date code 5, "%b %d, %Y", and a time code 300, "%I:%M %p".
  const int style = s ? std::atoi(s) : 0;
  const int code = time ? WpTimeStyleCode(style) : WpDateStyleCode(style);
  return text(wp, WpFormatFieldTime(wp, t, WpDateFormatPattern(code)).c_str(), value);
}

// The variable the field's first argument names, its use by a field recorded;
// the caller frees it.
KelData fieldVar(WPX* wp, int f) {
  // The name is used unchecked, so callers make sure of two arguments before they come here.
  const char* name = arg(wp, f, 1);
  WpSetDocWVarField(wp, name, 1);
  return WpGetDocWVar(wp, name);
}

// A document variable's truth: 1, 0, or -1 for a kind that cannot be shown.
int varTruth(KelData v) {
  // A variable without a value is false, not an error.
  if (!v) return 0;
  if (KvIsInt(v)) return KvIntFromDataPtr(v) != 0;
  if (KvIsFloat(v)) return KvFloatFromDataPtr(v) != 0;
  // Only the length counts for a string: "0" is true and "" is false.
  if (KvIsString(v)) return *KvStrPtrFromDataPtr(v) != 0;
  if (KvIsArray(v)) return KvArraySize(v) > 0;
  return -1;
}

}  // namespace

int WpCallFieldMacro(WPX* wp, const char* name, const KelData* args, int count, KelData* result) {
  *result = KV_NULL;
  // Without a host hook no macro can run, and the caller sees an ordinary evaluation error.
  if (!WpFieldMacroHook) return WP_FLD_ERR_CANNOT;
  const int status = WpFieldMacroHook(wp, name, args, count, result);
  // After a 0 the result belongs to the caller, who must free it. After any other status it is
  // already freed and null, so callers can return the status at once.
  if (status == 0) return 0;
  // A failing macro may answer an array whose first string is the message and whose second is its
  // context. Elements of another kind leave the matching buffer as it was.
  if (*result && KvIsArray(*result)) {
    if (KvArraySize(*result) > 0 && KvIsString(KvArrayElement(*result, 0)))
      WpSetErrorBuffer(wp->errorText, KvStrPtrFromArray(*result, 0));
    if (KvArraySize(*result) > 1 && KvIsString(KvArrayElement(*result, 1)))
      WpSetErrorBuffer(wp->errorContext, KvStrPtrFromArray(*result, 1));
  }
  // Freed only now, since the texts above are read out of it.
  KvFreeData(*result);
  *result = KV_NULL;
  return status;
}

// ---------------------------------------------------------------------------
// Dates and times.

const char* WpDateFormatPattern(int code) {
  // Codes 1 to 13 are dates and the hundreds are times. An unknown code falls through to the
  // pattern of 600, so even a wrong date code prints a time.
  switch (code) {
    case 1: return "%m/%d/%y";
    case 2: return "%B %d, %Y";
    case 3: return "%d %B %Y";
    case 4: return "%m/%d/%Y";
    case 5: return "%b %d, %Y";
    case 6: return "%A, %B %d, %Y";
    case 7: return "%d.%m.%Y";
    case 8: return "%Y-%m-%d";
    case 9: return "%d/%m/%y";
    case 10: return "%d/%m/%Y";
    case 11: return "%B %Y";
    case 12: return "%d %b %Y";
    case 13: return "%A %d %B %Y";
    case 100: return "%H:%M";
    case 200: return "%H:%M:%S";
    case 300: return "%I:%M %p";
    case 400: return "%I:%M:%S %p";
    case 500: return "%H.%M";
    default: return "%H:%M:%S";  // 600
  }
}

int WpDateStyleCode(int s) {
  static const int codes[] = {2, 5, 3, 1, 6, 7, 8, 9, 10, 11, 12, 13};
  // Styles count from 1, hence the shift: style 4 reads codes[3] and gives code 1, "%m/%d/%y".
  // Code 4 is missing from the table because it is the answer for styles outside 1 to 12.
  return s >= 1 && s <= 12 ? codes[s - 1] : 4;
}

int WpTimeStyleCode(int s) {
  static const int codes[] = {100, 300, 200, 400, 500};
  // As with dates, a style outside the table gets a code the table does not hold, here 600.
  return s >= 1 && s <= 5 ? codes[s - 1] : 600;
}

std::string WpFormatFieldTime(WPX*, std::time_t when, const char* pattern) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char out[1026];
  // strftime answers 0 when the text does not fit, and the buffer's contents are then undefined.
  // Building the string from the count gives an empty text in that case.
  const size_t n = std::strftime(out, sizeof out, pattern, &tm);
  return std::string(out, n);
}

int EdEvalDateField(WPX* wp, int f, EdBead*** value) { return evalTime(wp, f, value, false); }
int EdEvalTimeField(WPX* wp, int f, EdBead*** value) { return evalTime(wp, f, value, true); }

// ---------------------------------------------------------------------------
// Footnotes.

EdTextBead* WpMakeSpecialText(WPX* wp, const char* option, const char* t) {
  EdTextBead* b = EDBeadAllocMbText(wp, t);
  // "-text" matches neither symbol face, so its bead keeps the face it was allocated with.
  const char* face = is(option, "-dtext") ? "Zapf Dingbats" : is(option, "-stext") ? "Symbol" : nullptr;
  if (face) {
    b->attrs->text.v.face = WpFontName(wp, face);
    b->attrs->text.textMask |= WP_TM_FACE;
  }
  return b;
}

namespace {

// The last "-text", "-dtext" or "-stext" with a non-empty text from argument
// `from` on: 0 with the bead in *out (none when there is no such option), or
// 19472 for an option given last.
int specialTextOption(WPX* wp, int f, int from, EdTextBead** out) {
  *out = nullptr;
  // Later options replace earlier ones, so the loop runs through all arguments instead of stopping
  // at the first hit.
  for (int k = from; k < numArgs(wp, f); ++k) {
    const char* o = arg(wp, f, k);
    if (!is(o, "-text") && !is(o, "-dtext") && !is(o, "-stext")) continue;
    const char* t = arg(wp, f, k + 1);
    if (!t) {
      // An option without its text fails the whole field, so a bead made for an earlier option has
      // to go first.
      if (*out) EdFreeBead(wp, *out);
      *out = nullptr;
      return WP_FLD_ERR_OPTION;
    }
    // An empty text does not clear an earlier one: "-text A" followed by "-text" with an empty
    // string still shows A.
    if (!*t) continue;
    if (*out) EdFreeBead(wp, *out);
    *out = WpMakeSpecialText(wp, o, t);
    // Steps over the text, which could itself read like an option.
    ++k;
  }
  return 0;
}

}  // namespace

int WpEvalFootnoteField(WPX* wp, int f, EdBead*** value) {
  // Comes before any value is made, so the note's body is looked after even when the options turn
  // out to be wrong.
  WpVerifyFootnoteBody(wp, f);
  EdTextBead* special;
  if (const int code = specialTextOption(wp, f, 1, &special)) return code;
  // Without a text of its own the note shows its regular mark; with one, that text is shown raised
  // instead.
  if (!special) return WpEvalNoteMark(wp, f, value);
  one(wp, special, value);
  WpSuperscriptValue(*value);
  return 0;
}

void wpUpdateFootnoteBodyNumber(WPX* wp, int ref) {
  const int body = WpGetMatchingFootnoteBody(wp, ref);
  if (!body) return;
  int b = body;
  // Looks for the body's first field of kind 5, which repeats the note's mark. The footnote's end
  // stops the walk, so a neighbouring note is not touched.
  do b = WpNextVisibleBead(wp, b);
  while (b > 0 && b < wp->numBeads && WpClassOf(wp, b) != ED_FOOTNOTE_END &&
         !(WpClassOf(wp, b) == ED_FIELD_START && fieldAt(wp, b)->fieldType == 5));
  // The walk may also have stopped at the footnote's end or outside the document; then the body
  // has no number to update.
  if (b <= 0 || b >= wp->numBeads || WpClassOf(wp, b) != ED_FIELD_START) return;
  EdBead** value = WpFieldValueToBeadArray(wp, ref);
  WpTextAttrs attrs{};
  uint32_t flags = 0;
  WpGetFieldValueAttrs(wp, b, &attrs, &flags);
  WpReplaceFieldValue(wp, b, value);
  WpFreeValueList(wp, value, false);
  // The flag is cleared in a copy that replaces the bead, so the change goes through an edit
  // primitive and the stored bead is not altered in place.
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[b]));
  copy->fieldFlags &= uint8_t(~ED_FLD_OUTDATED);
  edReplaceBead(wp, b, copy);
}

int EdEvalFootnoteBodyField(WPX* wp, int f, EdBead*** value) {
  const int body = EdSearchBackForBeadType(wp, f, ED_FOOTNOTE_START);
  // The nearest footnote start further back is not enough: the field could stand in a flow after
  // that note. Only when its own flow starts at that bead is it inside the body.
  if (!body || WpStartOfFlow(wp, f) != body) return WP_FLD_ERR_NO_REF;
  const char* name = WpBead<EdNamedStartBead>(wp, body)->name;
  // The body's field has no number of its own. It takes over the value of the first reference, a
  // field of kind 4, that carries the same footnote name.
  for (int i = wp->flowStart; i > 0 && i < wp->flowEnd; i = WpNextVisibleBead(wp, i)) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    const EdFieldStartBead* r = fieldAt(wp, i);
    if (r->fieldType == 4 && std::strcmp(r->footnoteName, name) == 0) {
      // A reference that has no value yet gives an empty one here, not an error.
      EdBead** copy = WpFieldValueToBeadArray(wp, i);
      *value = copy ? copy : WpValueList(wp, nullptr, 0);
      return 0;
    }
  }
  WpSetErrorBuffer(wp->errorContext, name);
  return WP_FLD_ERR_NO_REF;
}

// ---------------------------------------------------------------------------
// Glossaries, cross references, index entries, merge placeholders, macro fields.

int EdEvalXrefField(WPX* wp, int f, EdBead*** value) {
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  // 2 stands when neither "-next" nor "-prev" is given; when both are, the later one decides.
  int direction = 2;
  bool mainFlow = false, page = false;
  for (int k = 2; k < numArgs(wp, f); ++k) {
    const char* a = arg(wp, f, k);
    if (is(a, "-next")) direction = 0;
    if (is(a, "-prev")) direction = 1;
    if (is(a, "-mainFlow")) mainFlow = true;
    if (is(a, "-pageTop") || is(a, "-pageBottom")) page = true;
  }
  // Page references get a placeholder without a search for the source, so an unknown name is not
  // reported for them.
  if (page) {
    edEditBeads(wp, f, EdSearchForFieldEnd(wp, f), 0);
    return text(wp, XLT2("Bad field value", "???"), value);
  }
  const char* name = arg(wp, f, 1);
  const int source = WpFindXrefSource(wp, f, name, direction, mainFlow);
  if (!source) {
    WpSetErrorBuffer(wp->errorContext, name);
    return WP_FLD_ERR_XREF;
  }
  EdBead** copy = WpFieldValueToBeadArray(wp, source);
  // A source that exists but shows nothing is no error; only a missing source is.
  if (!copy) return nothing(wp, value);
  WpUnFieldBeadArray(wp, copy);
  *value = copy;
  return 0;
}

int EdEvalIndexField(WPX* wp, int, EdBead*** value) { return nothing(wp, value); }
int EdEvalHyphenField(WPX* wp, int, EdBead*** value) { return nothing(wp, value); }

int EdEvalMergeField(WPX* wp, int f, EdBead*** value) {
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  // With an untranslated label, the name City shows as [Merge 'City'].
  std::string t = std::string("[") + XLT2("WP Merge Print function", "Merge") + " '" + arg(wp, f, 1) + "']";
  return text(wp, t.c_str(), value);
}

// On 0 the temporary file is left to the caller, who has to see to its deletion. When the macro
// fails, the file is deleted here and its name emptied.
int EdEvalMacroFieldButtonFile(WPX* wp, int f, const char* label, char* fileName) {
  fileName[0] = 0;
  WpTextAttrs attrs{};
  if (const int top = EdFindStyleByName(wp, WpGetTopStyleName(wp)))
    attrs = WpBead<EdStyleBead>(wp, top)->attrs->text.v;
  attrs.textFlags |= WP_TF_BOLD;
  attrs.size = 14;
  // The mask tells the macro which attributes count. Bold and size 14 are the defaults; a style
  // that is found replaces the attributes and widens the mask to all, while an unknown style name
  // changes nothing.
  uint32_t flags = WP_TM_BOLD | WP_TM_SIZE;
  int width = 0;
  for (int k = 2; k < numArgs(wp, f); ++k) {
    const char* o = arg(wp, f, k);
    const char* v = arg(wp, f, k + 1);
    if (is(o, "-textStyle")) {
      if (!v) return WP_FLD_ERR_OPTION;
      if (const int s = EdFindStyleByName(wp, v)) {
        attrs = WpBead<EdStyleBead>(wp, s)->attrs->text.v;
        flags = WP_TM_ALL;
      }
    } else if (is(o, "-buttonWidth")) {
      if (!v) return WP_FLD_ERR_VALUE;
      width = std::atoi(v);
    }
  }
  // The host makes the file exclusively and readable by its owner only.
  char pattern[64];
  // Doubled percent signs come out of snprintf as single ones, which KvTempFile receives as part
  // of its pattern.
  std::snprintf(pattern, sizeof pattern, "kv%%%%%%%%%%%%.%s", WpSfxFromAppType(wp, 2));
  if (!KvTempFileService || !KvTempFile(pattern, fileName)) return WP_FLD_ERR_CANNOT;
  KelData args[7] = {KvMakeStrData(int(std::strlen(fileName)), fileName),
                     KvMakeWideStrData(int(std::strlen(label)), label),
                     KvMakeIntData(0),
                     KvMakeIntData(0),
                     KvMakeIntData(0),
                     WpBeadForKelTattrsLocal(wp, &attrs, flags),
                     KvMakeIntData(width)};
  KelData result;
  const int status = WpCallFieldMacro(wp, "WP_CREATE_BUTTON$", args, 7, &result);
  // The arguments are freed whether or not the call worked. A result from a successful call is
  // dropped too, as only the file it wrote matters.
  for (KelData a : args) KvFreeData(a);
  if (result) KvFreeData(result);
  if (status) {
    KvDeleteTempfile(fileName);
    fileName[0] = 0;
  }
  return status;
}

// Uses up the file: its contents go into a new object, and the bitmap bead refers to that object
// by name.
EdBead* EdEvalMacroFieldGraphics(WPX* wp, const char* fileName) {
  // A new name: one already in use would give the picture another object's data.
  char name[1026];
  do WpGenerateNewObjectName(wp, name, sizeof name);
  while (WpObjectBeadFromMbName(wp, name));
  const int object = WpCreateNewObjectBead(wp, name, 201, 2, 0, nullptr);
  WpSnapshotObject(wp, object, fileName);
  // The picture's bytes are in the object now.
  KvDeleteTempfile(fileName);
  auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
  b->name = WpLinkName(wp, name);
  b->appId = 2;
  b->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
  // The clip setting takes three bits. They are cleared before 1 is put in, since a plain OR would
  // turn an earlier 4 into 5; the other flags stay.
  b->bitmapFlags = uint8_t((b->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) | (1u << ED_BM_CLIP_SHIFT));
  b->xScale = b->yScale = 1.0;
  return b;
}

int EdEvalMacroField(WPX* wp, int f, EdBead*** value) {
  bool shown = false;
  *value = nullptr;
  for (int k = 2; k < numArgs(wp, f); ++k) {
    const char* o = arg(wp, f, k);
    const bool special = is(o, "-text") || is(o, "-dtext") || is(o, "-stext");
    // Other arguments, such as "-pass" and its value, are passed over here.
    if (!special && !is(o, "-textButton") && !is(o, "-iconButton") && !is(o, "-glossary")) continue;
    const char* t = arg(wp, f, k + 1);
    // Set before the text is looked at, so a field whose only text is empty returns 0 with *value
    // still null.
    shown = true;
    if (!t) {
      WpFreeValueList(wp, *value, true);
      *value = nullptr;
      return WP_FLD_ERR_OPTION;
    }
    // Skips the option's value so that it is not read as an option in the next round.
    ++k;
    EdBead** made = nullptr;
    if (is(o, "-glossary")) {
      if (const int code = WpGlossaryValue(wp, t, &made)) {
        WpFreeValueList(wp, *value, true);
        *value = nullptr;
        return code;
      }
    } else if (special) {
      if (!*t) continue;
      EdBead* b = WpMakeSpecialText(wp, o, t);
      made = WpValueList(wp, &b, 1);
    } else if (is(o, "-textButton")) {
      char file[1026];
      // The file made here goes straight to EdEvalMacroFieldGraphics, which deletes it, so no
      // later exit has to clean it up.
      if (const int code = EdEvalMacroFieldButtonFile(wp, f, t, file)) {
        WpFreeValueList(wp, *value, true);
        *value = nullptr;
        return code;
      }
      EdBead* b = EdEvalMacroFieldGraphics(wp, file);
      made = WpValueList(wp, &b, 1);
    } else {
      // Only "-iconButton" gets here. It fails the field even when an earlier option has already
      // made a value.
      WpFreeValueList(wp, *value, true);
      *value = nullptr;
      return WP_FLD_ERR_CANNOT;
    }
    // The last option that yields a value wins. The earlier value is freed only once its successor
    // exists.
    WpFreeValueList(wp, *value, true);
    *value = made;
  }
  return shown ? 0 : WP_FLD_ERR_MISSING;
}

int EdEvalHyperTargetField(WPX* wp, int f, EdBead*** value) {
  // Unlike the macro field, the first text option decides, even when its text is empty. Without
  // one the target shows nothing and is still valid.
  for (int k = 2; k < numArgs(wp, f); ++k) {
    const char* o = arg(wp, f, k);
    if (!is(o, "-text") && !is(o, "-dtext") && !is(o, "-stext")) continue;
    const char* t = arg(wp, f, k + 1);
    if (!t) return WP_FLD_ERR_OPTION;
    if (!*t) return nothing(wp, value);
    return one(wp, WpMakeSpecialText(wp, o, t), value);
  }
  return nothing(wp, value);
}

// No page is worked out here; the stored value is a placeholder.
int EdEvalPageNumField(WPX* wp, int, EdBead*** value) { return text(wp, XLT2("Bad field value", "???"), value); }

int EdEvalPageCountField(WPX* wp, int, EdBead*** value) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", int(wp->numPages));
  return text(wp, t, value);
}

// ---------------------------------------------------------------------------
// Conditional text and variables.

int wpFieldGetMaterial(WPX* wp, int f, EdBead*** value, const char* pattern) {
  // Finds what follows the method and its name inside the field. With the pattern IF "x" and the
  // field text IF "x" Yes, the value is Yes.
  const int split = EdSearchForFieldSplit(wp, f);
  // Walk the method's characters against the pattern; blanks on both sides are
  // passed over.
  int bead = f + 1, offset = 0;
  auto atText = [&]() {
    // Moves the shared position to the next character: used-up text beads and beads of other
    // classes are stepped over, and reaching the split means the text has ended. current() may be
    // called only after this answered true.
    while (bead < split && (WpClassOf(wp, bead) != ED_TEXT ||
                            offset >= int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, bead)))))) {
      ++bead;
      offset = 0;
    }
    return bead < split;
  };
  auto current = [&]() { return EdBeadText(WpBead<EdTextBead>(wp, bead))[offset]; };
  auto skipBlanks = [&]() {
    while (atText() && (current() == ' ' || current() == '\t')) ++offset;
  };
  for (const char* p = pattern; *p; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    skipBlanks();
    // Blanks are ignored but the other characters must match exactly, case included. A field text
    // that disagrees with its own arguments is refused.
    if (!atText() || current() != *p) return WP_FLD_ERR_CANNOT;
    ++offset;
  }
  // One character after the pattern is dropped whatever it is, then any blanks, so a separator
  // such as a comma does not show up in the value.
  if (atText()) ++offset;
  skipBlanks();
  if (!atText()) return nothing(wp, value);
  std::vector<EdBead*> beads;
  const char* first = EdBeadText(WpBead<EdTextBead>(wp, bead)) + offset;
  // Only the rest of the first bead belongs to the value, so it becomes a new bead modelled on the
  // old one. Later beads up to the split are copied whole, including those that hold no text.
  beads.push_back(WpTextBeadLike(wp, WpBead<EdTextBead>(wp, bead), first, std::strlen(first)));
  for (int i = bead + 1; i < split; ++i) beads.push_back(edCopyBead(wp, wp->beads[i]));
  *value = WpValueList(wp, beads.data(), int(beads.size()));
  return 0;
}

int EdEvalIfVarField(WPX* wp, int f, EdBead*** value) {
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  KelData v = fieldVar(wp, f);
  const int truth = varTruth(v);
  // Freed before the first return, as the truth is all that is needed from it.
  WpFreeDocVar(wp, v);
  if (truth < 0) return WP_FLD_ERR_VAR_KIND;
  if (!truth) return nothing(wp, value);
  // Rebuilds the start of the field text from its arguments, so that the matcher can find where
  // the conditional text begins.
  const std::string pattern = std::string(arg(wp, f, 0)) + " \"" + arg(wp, f, 1) + "\"";
  return wpFieldGetMaterial(wp, f, value, pattern.c_str());
}

KelData wpMacroFieldParms(WPX* wp, int f) {
  std::vector<const char*> pass;
  // The bound makes sure that a value follows, so a "-pass" given last is ignored. The inner step
  // then skips the value itself.
  for (int k = 1; k + 1 < numArgs(wp, f); ++k)
    if (is(arg(wp, f, k), "-pass")) pass.push_back(arg(wp, f, ++k));
  if (pass.empty()) return KV_NULL;
  // A single value goes to the macro as a plain string, two or more as an array in argument order,
  // so a macro has to be ready for both.
  if (pass.size() == 1) return KvMakeWideStrData(int(std::strlen(pass[0])), pass[0]);
  KelData array = KvMakeArray(int(pass.size()));
  for (size_t i = 0; i < pass.size(); ++i) array = KvAddWideStrToArray(array, int(i), pass[i]);
  return array;
}

namespace {

// Calls the macro named by argument 1 with the field's parameters and its index,
// after the host's security test; 0 with the result, or the status, with the
// failure's texts in errorText and errorContext.
int callFieldMacro(WPX* wp, int f, KelData* result) {
  *result = KV_NULL;
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  const char* name = arg(wp, f, 1);
  // Without a security hook every macro named by a field counts as forbidden. The test stands
  // before the arguments are made, so nothing needs freeing on this exit.
  if (!WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(name)) return WP_FLD_ERR_FORBIDDEN;
  KelData args[2];
  int count = 0;
  // The parameters come first when there are any. Without "-pass" the field's index is the macro's
  // only argument.
  if (KelData parms = wpMacroFieldParms(wp, f)) args[count++] = parms;
  args[count++] = KvMakeIntData(f);
  const int status = WpCallFieldMacro(wp, name, args, count, result);
  for (int i = 0; i < count; ++i) KvFreeData(args[i]);
  return status;
}

}  // namespace

int EdEvalIfMacroField(WPX* wp, int f, EdBead*** value) {
  KelData result;
  if (const int status = callFieldMacro(wp, f, &result)) return status;
  // An answer that is not a truth value cannot be read as one: the macro language
  // would stop the program over it.
  const bool readable = !result || KvIsNumber(result);
  // No result at all reads as false; one that is not a number is kept away from the conversion.
  const bool truth = result && readable && KvBoolFromDataPtr(result);
  if (result) KvFreeData(result);
  if (!readable) return WP_FLD_ERR_CANNOT;
  if (!truth) return nothing(wp, value);
  const std::string pattern = std::string(arg(wp, f, 0)) + " \"" + arg(wp, f, 1) + "\"";
  return wpFieldGetMaterial(wp, f, value, pattern.c_str());
}

namespace {

// Whether beads a macro made may stand in a value: content classes only (the
// document's own sections, names and flows may not), and every field whole, its
// start, split and end in order.
bool contentBeads(const std::vector<EdBead*>& beads) {
  // Works as a stack, so nested fields are checked innermost first. Start, split, start, split,
  // end, end passes; start, end fails because the split is missing.
  std::vector<bool> split;  // of each open field
  for (const EdBead* b : beads) {
    switch (b->beadClass) {
      case ED_TEXT: case ED_PARAGRAPH: case ED_BITMAP: case ED_COLUMN_BREAK: case ED_PAGE_BREAK:
      case ED_MARKER: case ED_CELL_END: case ED_ROW_START: case ED_SECTION: break;
      case ED_FIELD_START: split.push_back(false); break;
      case ED_FIELD_SPLIT:
        // Refuses a split outside any field and a second split in the same field.
        if (split.empty() || split.back()) return false;
        split.back() = true;
        break;
      case ED_FIELD_END:
        if (split.empty() || !split.back()) return false;
        split.pop_back();
        break;
      default: return false;
    }
  }
  // A field still open at the end would swallow what follows the value, so it is refused as well.
  return split.empty();
}

// The beads of a macro's array result, in order (elements that name no bead class
// give none); 19463 for beads that may not stand in a value.
int beadsOfResult(WPX* wp, KelData result, EdBead*** value) {
  // A result that is null or no array gives an empty list, not an error.
  std::vector<EdBead*> beads;
  for (int i = 0; result && KvIsArray(result) && i < KvArraySize(result); ++i)
    if (EdBead* b = WpBeadFromKel(wp, KvArrayElement(result, i))) beads.push_back(b);
  if (!contentBeads(beads)) {
    // One bad bead rejects the whole result. The beads were made here and no list holds them yet,
    // so they are freed one by one.
    for (EdBead* b : beads) EdFreeBead(wp, b);
    return WP_FLD_ERR_CANNOT;
  }
  *value = WpValueList(wp, beads.data(), int(beads.size()));
  return 0;
}

// An index or contents table: the macro answers the table's beads.
int tableField(WPX* wp, int f, const char* macro, EdBead*** value) {
  KelData args[2] = {KvMakeIntData(-1), KvMakeIntData(f)};
  KelData result;
  const int status = WpCallFieldMacro(wp, macro, args, 2, &result);
  KvFreeData(args[0]);
  KvFreeData(args[1]);
  // WpCallFieldMacro has already freed the result of a failed call.
  if (status) return status;
  const int code = beadsOfResult(wp, result, value);
  KvFreeData(result);
  return code;
}

// Kinds 23 and 24: the macro's string as a text, or its array as beads; 19463
// for a result of another kind.
int macroValue(WPX* wp, int f, EdBead*** value, bool beads) {
  KelData result;
  if (const int status = callFieldMacro(wp, f, &result)) return status;
  int code = 0;
  // A macro that answers nothing is an error here, whereas the conditional field takes that as
  // false.
  if (!result || !(beads ? KvIsArray(result) : KvIsString(result)))
    code = WP_FLD_ERR_CANNOT;
  else if (beads)
    code = beadsOfResult(wp, result, value);
  else if (const char* s = KvStrPtrFromDataPtr(result); *s)
    text(wp, s, value);
  else
    nothing(wp, value);
  // Comes last because the value is built from the result's string or elements.
  KvFreeData(result);
  return code;
}

}  // namespace

int EdEvalKelStrField(WPX* wp, int f, EdBead*** value) { return macroValue(wp, f, value, false); }
int EdEvalKelBeadsField(WPX* wp, int f, EdBead*** value) { return macroValue(wp, f, value, true); }

int EdEvalMakeIndexField(WPX* wp, int f, EdBead*** value, const char* mark) {
  if (const int code = tableField(wp, f, "WP_CREATE_INDEX@", value)) return code;
  // The cursor goes after the field, found again through its mark.
  if (WpNamedMark* m = WpGetNamedMark(wp, mark); m && WpClassOf(wp, m->loc.bead) == ED_FIELD_START) {
    // The field's place is taken from the mark, not from f, because beads may have shifted while
    // the table was made.
    const int end = EdSearchForFieldEnd(wp, m->loc.bead);
    if (end > 0 && end + 1 < wp->numBeads) {
      // The bead after the field may be one the cursor cannot stand in front of, so the position
      // is legalized right away.
      wp->selStart = wp->selEnd = {end + 1, 0};
      WpLegalizeCursor(wp);
    }
  }
  return 0;
}

int EdEvalMakeTocField(WPX* wp, int f, EdBead*** value) {
  if (const int code = tableField(wp, f, "WP_CREATE_TOC@", value)) return code;
  if (!*value) return 0;
  // The fields inside the table are evaluated later, in idle time.
  bool marked = false;
  // Relies on the value list ending in a null pointer.
  for (int i = 0; (*value)[i]; ++i)
    if ((*value)[i]->beadClass == ED_FIELD_START) {
      static_cast<EdFieldStartBead*>((*value)[i])->fieldFlags |= ED_FLD_OUTDATED;
      marked = true;
    }
  // Set only when a field was marked, so a table without fields causes no further evaluation.
  if (marked) wp->fieldsNeedEval = true;
  return 0;
}

int EdEvalVarStrField(WPX* wp, int f, EdBead*** value) {
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  KelData v = fieldVar(wp, f);
  // The branches below record an error here and do not return, so that the variable is freed at
  // the single exit.
  int code = 0;
  char t[64];
  if (!v) {
    nothing(wp, value);
  } else if (KvIsInt(v)) {
    std::snprintf(t, sizeof t, "%d", KvIntFromDataPtr(v));
    text(wp, t, value);
  } else if (KvIsFloat(v)) {
    // Gives six decimals, so 2.5 shows as 2.500000; text beyond 63 characters is cut.
    std::snprintf(t, sizeof t, "%f", KvFloatFromDataPtr(v));
    text(wp, t, value);
  } else if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    *s ? text(wp, s, value) : nothing(wp, value);
  } else if (KvIsArray(v)) {
    // An array becomes beads laid out to the cursor's width, with the field's own paragraph as the
    // template, or none when no paragraph is found.
    const int32_t width = WpCursorRectWidth(wp);
    const int para = WpFindParaBeadOfPara(wp, f);
    const auto* templatePara = para ? WpBead<EdParagraphBead>(wp, para) : nullptr;
    WpBeadsFromKELArray(wp, v, width, templatePara, value);
  } else {
    code = WP_FLD_ERR_VAR_KIND;
  }
  WpFreeDocVar(wp, v);
  return code;
}

int EdEvalHtmlTagField(WPX* wp, int f, EdBead*** value) {
  // Tags show only in the HTML editor while its view shows them.
  if (wp->htmlMode != 1 || !wp->viewHtmlTags) return nothing(wp, value);
  if (numArgs(wp, f) < 2) return WP_FLD_ERR_MISSING;
  const int k = findArg(wp, f, 1, "-text");
  if (!k) return WP_FLD_ERR_MISSING;
  const char* t = arg(wp, f, k + 1);
  if (!t) return WP_FLD_ERR_OPTION;
  return text(wp, t, value);
}

// ---------------------------------------------------------------------------

WpFieldEvaluator WpEvaluatorOfKind(int kind) {
  // Kinds without a case, such as 8, 11, 13 and 26, answer null, which the caller has to test.
  // EdEvalMakeIndexField is not in the table: it needs a mark's name as an extra argument and has
  // to be called directly.
  switch (kind) {
    case 1: return EdEvalDateField;
    case 2: return EdEvalTimeField;
    case 3: return EdEvalNumberField;
    case 4: return WpEvalFootnoteField;
    case 5: return EdEvalFootnoteBodyField;
    case 6: return EdEvalLinkFileField;
    case 7: return EdEvalLocalInsetField;
    case 9: return EdEvalGlossaryField;
    case 10: return EdEvalXrefField;
    case 12: return EdEvalIndexField;
    case 15: return EdEvalMergeField;
    case 16: return EdEvalMacroField;
    case 17: return EdEvalHyperTargetField;
    case 18: return EdEvalHyphenField;
    case 19: return EdEvalPageNumField;
    case 20: return EdEvalPageCountField;
    case 21: return EdEvalIfVarField;
    case 22: return EdEvalIfMacroField;
    case 14: return EdEvalMakeTocField;
    case 23: return EdEvalKelStrField;
    case 24: return EdEvalKelBeadsField;
    case 25: return EdEvalVarStrField;
    case 27: return EdEvalHtmlTagField;
    default: return nullptr;
  }
}
