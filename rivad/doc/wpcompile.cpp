// Field compilation.
#include "wpcompile.h"

#include "kvtaskmem.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wpinsettypes.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpreadint.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "wpwords.h"

namespace {

// Turns a field's method text into a newly built FIELD_START bead. EdCompileField gathers the text
// with its face codes, and EdCompileWFieldStr splits it into null-terminated arguments stored in
// the bead, takes the kind from the first one and lets the option passes set flags and slots from
// the rest. Those passes read the stored arguments through Args, so the splitting has to be
// finished before they run. The old bead supplies what the text cannot tell, such as the saved
// value, and all its settings when neither method names a kind. The new bead takes the old one's
// place only at the end.
struct Keyword {
  const char* name;
  int type;
};
// The match is exact and case-sensitive. "series" and "number" share type 3 and so compile alike.
// "plain" is a kind of its own, 29, unlike 0, which stands for a first word not listed here.
constexpr Keyword kFieldKinds[] = {
    {"date", 1},         {"time", 2},          {"series", 3},       {"number", 3},
    {"footnote", 4},     {"footnote_body", 5}, {"link", 6},         {"local_inset", 7},
    {"glossary", 9},     {"xref", 10},         {"xref_source", 11}, {"index", 12},
    {"make_index", 13},  {"make_TOC", 14},     {"merge", 15},       {"macro", 16},
    {"hyper_target", 17}, {"-", 18},           {"page_number", 19}, {"page_count", 20},
    {"if_var", 21},      {"if_macro", 22},     {"macro_string", 23}, {"macro_beads", 24},
    {"var_string", 25},  {"entry", 26},        {"html_tag", 27},    {"printer_code", 28},
    {"plain", 29},
};

int gEvalFieldRanges = 0;  // named marks of compilations in progress



// A null first argument matches nothing, so an argument past the end of the list can be compared
// without a check of the count.
bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// A name too long for the field is cut to size - 1 characters, and a null name is stored as the
// empty string; the result is terminated in both cases.
void copyName(char* to, size_t size, const char* from) {
  std::snprintf(to, size, "%s", from ? from : "");
}

const char* seriesOf(const char* name) { return is(name, "FootnoteEndDoc$") ? "Endnote$" : name; }

}  // namespace

int EdFieldTypeFromName(WPX*, const char* name) {
  for (const Keyword& k : kFieldKinds)
    if (is(name, k.name)) return k.type;
  return 0;
}

// The single-byte build keeps suite strings as multibyte text.
int EdFieldTypeFromWName(WPX* wp, const char* name) { return EdFieldTypeFromName(wp, name); }


// The buffer length is set before the bead is resized, and the destination is worked out only
// afterwards because the resized bead may be another one. With offset 0, "date" gives bufLen 5 and
// start 0; "-noEval" then starts at 5 and gives bufLen 13. The caller must use the returned bead
// from then on.
EdFieldStartBead* EdCompileFieldWStrAdd(WPX* wp, EdFieldStartBead* b, const char* first, const char* last,
                                        int* offset, int* symbolFlag) {
  size_t len = size_t(last - first);
  int at = *offset;
  b->bufLen = int32_t(at + len + 1);
  b = edNormalizeFieldBeadSize(wp, b);
  char* dst = reinterpret_cast<char*>(EdBeadData(b)) + at;
  std::memcpy(dst, first, len);
  dst[len] = '\0';
  // Nothing here checks for room in argOffsets: the caller keeps numArgs below ED_MAX_FIELD_ARGS.
  b->argOffsets[b->numArgs++] = int16_t(at);
  *offset = at + int(len) + 1;
  *symbolFlag = is(dst, "-dtext") || is(dst, "-stext");
  return b;
}

namespace {

// The arguments of a field as they were just stored.
struct Args {
  // A borrowed pointer: an Args made before another argument is added may point to a bead that the
  // resizing has replaced.
  const EdFieldStartBead* f;
  int count() const { return f->numArgs; }
  const char* operator[](int k) const { return k < f->numArgs ? EdFieldArg(f, k) : nullptr; }
  bool has(const char* option) const {
    for (int k = 0; k < f->numArgs; ++k)
      if (is(EdFieldArg(f, k), option)) return true;
    return false;
  }
};

// Runs for every kind, before the kind's own options. It only adds bits, so the caller must have
// set the flags to their starting value first.
void generalOptions(WPX* wp, EdFieldStartBead* f) {
  static constexpr struct { const char* option; uint8_t bit; } kFlags[] = {
      {"-readEval", ED_FLD_BIT3},  {"-saveOutOfDate", ED_FLD_BIT3}, {"-printEval", ED_FLD_PRINT_EVAL},
      {"-saveEval", ED_FLD_SAVE_EVAL}, {"-noEval", ED_FLD_NO_EVAL},    {"-emptyValue", ED_FLD_EMPTY_VALUE}};
  Args a{f};
  for (int k = 0; k < a.count(); ++k) {
    // Every option starts with a dash: the other arguments are passed over at once.
    if (!a[k] || a[k][0] != '-') continue;
    for (const auto& o : kFlags)
      if (is(a[k], o.option)) f->fieldFlags |= o.bit;
    if (is(a[k], "-preserveVal")) f->word2 |= ED_FLD_PRESERVE_VAL;
    // The style name is stepped over, so a style whose name looks like an option is not read as
    // one. As the last argument "-textStyle" has no name to take and is passed over.
    if (is(a[k], "-textStyle") && k + 1 < a.count()) f->fieldStyle = WpStyleName(wp, a[++k]);
  }
}

// A series field or a footnote mark is numbered afresh once compiled: until series
// execution gives it its values it counts on from the series' field before it.
void resetSeriesValues(EdFieldStartBead* f) {
  f->block[WP_SER_LEVEL] = -1;
  f->block[WP_SER_LEVEL_GIVEN] = 0;
  for (int k = 0; k < 10; ++k) f->block[WP_SER_COUNTERS + k] = -1;
}

void footnoteOptions(EdFieldStartBead* f) {
  Args a{f};
  bool given = false;
  f->footnoteKind = 0;
  for (int k = 0; k < a.count(); ++k) {
    const char* s = a[k];
    // A text option or a series name of its own keeps the default series below from being filled
    // in.
    if (is(s, "-text") || is(s, "-dtext") || is(s, "-stext") || is(s, "-series")) given = true;
    if (is(s, "-endDoc")) f->footnoteKind = 1;
    if (is(s, "-series") && k + 1 < a.count()) {
      const char* name = seriesOf(a[++k]);
      copyName(f->compiledName, sizeof f->compiledName, name);
      copyName(f->seriesName, sizeof f->seriesName, name);
    }
  }
  // Chosen after the scan because "-endDoc" may stand anywhere in the method: "footnote" alone
  // gets "Footnote$", "footnote -endDoc" gets "Endnote$".
  if (!given) {
    const char* name = f->footnoteKind == 1 ? "Endnote$" : "Footnote$";
    copyName(f->compiledName, sizeof f->compiledName, name);
    copyName(f->seriesName, sizeof f->seriesName, name);
  }
}

// Argument 1 is the entry's tag, so options are looked for from argument 2 on. Most settings go
// into the FIELD_START being built, but the minimum width belongs to the field's FIELD_END, which
// is replaced here as well.
void entryOptions(WPX* wp, EdFieldStartBead* f, int fieldStart) {
  static constexpr struct { const char* option; int slot; } kNames[] = {
      {"-dblClickMacro", WP_ENTRY_DBLCLICK_MACRO}, {"-enterMacro", WP_ENTRY_ENTER_MACRO},
      {"-exitMacro", WP_ENTRY_EXIT_MACRO},         {"-typingMacro", WP_ENTRY_TYPING_MACRO},
      {"-nextId", WP_ENTRY_NEXT_ID},               {"-startValue", WP_ENTRY_START_VALUE},
      {"-endValue", WP_ENTRY_END_VALUE},           {"-promptText", WP_ENTRY_PROMPT_TEXT}};
  static constexpr struct { const char* option; uint8_t bit; } kFlags[] = {
      {"-locked", 1u << 0}, {"-nextIfFull", 1u << 1}, {"-underline", 1u << 2}};
  Args a{f};
  for (const char*& n : f->entryNames) n = nullptr;
  f->entryFlags = 0;
  f->block[WP_FLD_MAX_CHARS] = 0;
  f->entryNames[WP_ENTRY_TAG] = WpTagName(wp, a[1]);
  int32_t minWidth = 0;
  for (int k = 2; k < a.count(); ++k) {
    const char* s = a[k];
    bool valued = k + 1 < a.count();
    // Tested before the check for a following argument, so that a flag standing last still counts.
    for (const auto& o : kFlags)
      if (is(s, o.option)) f->entryFlags |= o.bit;
    if (!valued) continue;
    bool consumed = true;
    if (is(s, "-maxChars")) f->block[WP_FLD_MAX_CHARS] = std::atoi(a[k + 1]);
    else if (is(s, "-case")) f->entryFlags = uint8_t((f->entryFlags & ~0x18u) | (std::atoi(a[k + 1]) & 3) << 3);
    else if (is(s, "-minWidth")) minWidth = std::atoi(a[k + 1]);
    else {
      consumed = false;
      for (const auto& o : kNames)
        if (is(s, o.option)) {
          f->entryNames[o.slot] = WpTagName(wp, a[k + 1]);
          consumed = true;
        }
    }
    // Steps over a value that was used, so a prompt text reading "-locked" does not lock the
    // entry. After an unknown option the next argument is still looked at as an option.
    if (consumed) ++k;
  }
  int end = EdSearchForFieldEnd(wp, fieldStart);
  // Without a proper FIELD_END the minimum width is dropped, while the settings already stored in
  // the FIELD_START stay.
  if (end <= 0 || end >= wp->numBeads || WpClassOf(wp, end) != ED_FIELD_END) return;
  auto* e = static_cast<EdFieldEndBead*>(edCopyBead(wp, wp->beads[end]));
  e->word = uint32_t(minWidth);
  e->flags |= ED_ENTRY_FIELD_END;
  edReplaceBead(wp, end, e);
}

}  // namespace

void WpProcessInsetFieldArgs(WPX* wp, EdFieldStartBead* f) {
  WpInsetSettings& in = f->inset;
  in = WpInsetSettings{};
  in.xScale = in.yScale = 1.0;
  in.srcWidth = in.srcHeight = -1;
  // -1 and 0 stand for types not yet known; the options and then the lookup in the file or object
  // may set them.
  f->block[WP_INSET_DOC_TYPE] = -1;
  f->block[WP_INSET_APP_TYPE] = 0;
  // The last member picks the byte the bit goes to: true for fieldFlags2 of the bead, false for
  // insetFlags of the inset settings.
  static constexpr struct { const char* option; uint8_t bit; bool second; } kFlags[] = {
      {"-proportional", WP_INSET_PROPORTIONAL, false}, {"-lastSection", WP_INSET_LAST_SECTION, false},
      {"-picture", ED_FLD2_PICTURE, true},             {"-shrinkToFit", 1u << 2, true},
      {"-printerResource", 1u << 3, true}};
  static constexpr struct { const char* name; int type; } kTypes[] = {
      {"WP", 1}, {"GR", 2}, {"SS", 3}, {"QRY", 7}, {"ME", 4}, {"EQN", 6}, {"AUDIO", 5}};
  Args a{f};
  for (int k = 2; k < a.count(); ++k) {
    const char* s = a[k];
    for (const auto& o : kFlags)
      if (is(s, o.option)) (o.second ? f->fieldFlags2 : in.insetFlags) |= o.bit;
    if (is(s, "-ssObject")) in.ssMode = 0;
    if (is(s, "-ssRange")) in.ssMode = 1;
    if (is(s, "-ssView")) in.ssMode = 2;
    // The options below need a value, so the last argument can only be one of the plain switches
    // above.
    if (k + 1 >= a.count()) continue;
    const char* v = a[k + 1];
    // "-cvtcmd" stores nothing but still counts as consumed, so its command text is not taken for
    // an option.
    bool consumed = true;
    if (is(s, "-appType")) {
      // "-appType" and "-type" write the same slot, so the later one wins; a "-type" name missing
      // from the table leaves the slot as it was.
      f->block[WP_INSET_APP_TYPE] = WpAppTypeFromName(wp, v);
    } else if (is(s, "-type")) {
      for (const auto& t : kTypes)
        if (is(v, t.name)) f->block[WP_INSET_APP_TYPE] = t.type;
    } else if (is(s, "-docType")) f->block[WP_INSET_DOC_TYPE] = std::atoi(v);
    else if (is(s, "-cvt")) copyName(in.cvtName, sizeof in.cvtName, v);
    else if (is(s, "-cvtcmd")) {}
    else if (is(s, "-app")) copyName(in.appName, sizeof in.appName, v);
    else if (is(s, "-view")) copyName(in.viewName, sizeof in.viewName, v);
    else if (is(s, "-clipMode")) in.clipMode = is(v, "clipToFit");
    else if (is(s, "-xscale")) in.xScale = std::atof(v);
    else if (is(s, "-yscale")) in.yScale = std::atof(v);
    else if (is(s, "-xoffset")) { in.xOffset = std::atoi(v); in.insetFlags |= WP_INSET_XOFFSET; }
    else if (is(s, "-yoffset")) { in.yOffset = std::atoi(v); in.insetFlags |= WP_INSET_YOFFSET; }
    else if (is(s, "-srcWidth")) { in.srcWidth = std::atoi(v); in.insetFlags |= WP_INSET_SRC_WIDTH; }
    else if (is(s, "-srcHeight")) { in.srcHeight = std::atoi(v); in.insetFlags |= WP_INSET_SRC_HEIGHT; }
    else if (is(s, "-htmlImg")) {
      // Only whether the value holds something other than white space is recorded, not the value
      // itself.
      if (v[std::strspn(v, " \t\r\n")]) in.insetFlags |= WP_INSET_HTML_IMG;
    } else consumed = false;
    if (consumed) ++k;
  }
  // What the linked file or the object itself says of its types and texts fills in
  // what the options leave unset.
  const char* name = a.count() > 1 ? a[1] : nullptr;
  // For a link, argument 1 is a file name that is first made absolute; for a local inset it names
  // an object. The absolute name belongs to this function and is freed here, and when none can be
  // made the file is not asked.
  if (name && f->fieldType == 6) {
    if (char* abs = WpAbsolutifyLink(wp, name)) {
      WpDocInfoFromFile(wp, abs, &f->block[WP_INSET_DOC_TYPE], &f->block[WP_INSET_APP_TYPE], in.cvtName, in.appName);
      TaskFree(wp->task, abs);
    }
  } else if (name) {
    WpDocInfoFromObject(wp, name, &f->block[WP_INSET_DOC_TYPE], &f->block[WP_INSET_APP_TYPE], in.cvtName, in.appName);
  }
  // A picture inset whose method names only its object (as the Word filter writes
  // it) is a picture by the object's type: without the flag a save drops its value.
  if (f->block[WP_INSET_APP_TYPE] == 2) f->fieldFlags2 |= ED_FLD2_PICTURE;
  // Tested last because the application name may have come from the file or object rather than
  // from "-app". The 13 is the length of the prefix, and case does not matter.
  if (strncasecmp(in.appName, "HELP_DISPLAY_", 13) == 0) in.insetFlags |= WP_INSET_HELP_DISPLAY;
}

namespace {

// A field read from a file carries its kind and settings, which its method text need
// not name. When the method names no kind (there is none, or its words are the field's
// own) and the kind did not come from a method either, the field keeps what it was read
// with: compiling it on opening must not turn a typed field, a footnote reference among
// them, into a plain one whose body the next save then drops. A field whose method
// named its kind and no longer does takes kind 0.
void keepKind(EdFieldStartBead* f, const EdFieldStartBead* old) {
  // The arguments, the footnote name and the saved value are missing here because the caller has
  // already dealt with them. A new setting of the bead must be added to this list, or a field
  // whose kind came from the file loses it when compiled.
  f->fieldType = old->fieldType;
  f->word = old->word;
  std::memcpy(f->compiledName, old->compiledName, sizeof f->compiledName);
  f->fieldFlags = old->fieldFlags;
  f->word2 = old->word2;
  f->fieldStyle = old->fieldStyle;
  f->blockName = old->blockName;
  std::memcpy(f->block, old->block, sizeof f->block);
  std::memcpy(f->seriesName, old->seriesName, sizeof f->seriesName);
  f->footnoteKind = old->footnoteKind;
  std::memcpy(f->further, old->further, sizeof f->further);
  f->fieldFlags2 = old->fieldFlags2;
  std::memcpy(f->entryNames, old->entryNames, sizeof f->entryNames);
  f->entryFlags = old->entryFlags;
  f->inset = old->inset;
}

}  // namespace

// A single pass over the characters: blanks end a word, double quotes enclose an argument with
// blanks, and a backslash takes the next character as it is. An empty or null text gives a bead
// without arguments.
void EdCompileWFieldStr(WPX* wp, int fieldStart, const char* text, const unsigned char* faces) {
  std::string t(text ? text : "");
  // Without face codes every character gets face 1, which never triggers the literal reading of
  // faces 2 and 3 below. Given codes must be at least as many as the characters.
  std::string face = faces ? std::string(reinterpret_cast<const char*>(faces), t.size()) : std::string(t.size(), 1);
  auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
  f->numArgs = 0;
  f->bufLen = 0;
  int offset = 0, symbol = 0;
  std::string cur;
  bool have = false, quoted = false;
  auto store = [&] {
    f = EdCompileFieldWStrAdd(wp, f, cur.data(), cur.data() + cur.size(), &offset, &symbol);
    cur.clear();
    have = false;
  };
  size_t n = t.size(), i = t.find_first_not_of(" \t");
  // Once the limit of arguments is reached, the rest of the text is ignored.
  for (; i < n && f->numArgs < ED_MAX_FIELD_ARGS; ++i) {
    char c = t[i];
    // Comes before the tests for backslash and quote: in the quoted text right after "-dtext" or
    // "-stext", a character of face 2 or 3 is plain data, even if its code is that of a quote.
    if (quoted && symbol && (face[i] == 2 || face[i] == 3)) {
      cur += c;
    } else if (c == '\\') {
      if (i + 1 < n) cur += t[++i];
      have = true;
    } else if (quoted) {
      // Stored even when empty, so "" gives an empty argument and keeps the later ones in their
      // places.
      if (c == '"') { store(); quoted = false; }
      else cur += c;
    } else if (c == ' ' || c == '\t') {
      if (have) store();
    } else if (c == '"') {
      // A quote also ends the word in front of it: ab"c d" gives the two arguments ab and c d.
      if (have) store();
      quoted = true;
    } else {
      cur += c;
      have = true;
    }
  }
  // The end of the text closes a pending word or an open quote. The limit is tested again because
  // a word stored by an opening quote may have filled the last place.
  if ((have || quoted) && f->numArgs < ED_MAX_FIELD_ARGS) store();

  auto* old = WpBead<EdFieldStartBead>(wp, fieldStart);
  std::memcpy(f->footnoteName, old->footnoteName, sizeof f->footnoteName);
  // A copy, because the old bead with its own value is about to be replaced.
  f->savedValue = old->savedValue ? WpCopyBeadArray(wp, old->savedValue) : nullptr;
  f->fieldFlags = 0;
  f->fieldFlags2 = 0;
  f->word2 = 0;
  f->fieldStyle = nullptr;
  f->fieldType = 0;
  if (f->numArgs > 0) {
    Args a{f};
    f->fieldType = EdFieldTypeFromName(wp, a[0]);
    // Only these state bits pass from the old bead. The option bits are read from the text again,
    // so an option removed from the method is also switched off.
    f->fieldFlags = old->fieldFlags & (ED_FLD_EDITABLE | ED_FLD_OUTDATED | ED_FLD_ERROR);
    generalOptions(wp, f);
    switch (f->fieldType) {
      case 3: {
        const char* name = seriesOf(a[1] ? a[1] : "");
        copyName(f->compiledName, sizeof f->compiledName, name);
        copyName(f->seriesName, sizeof f->seriesName, name);
        resetSeriesValues(f);
        break;
      }
      case 4:
        footnoteOptions(f);
        resetSeriesValues(f);
        break;
      case 6:
      case 7:
        // The method text does not give the date, so it is carried over; WpProcessInsetFieldArgs
        // leaves this slot alone and only adds to fieldFlags2.
        f->block[WP_INSET_DATE] = old->block[WP_INSET_DATE];
        f->fieldFlags2 |= old->fieldFlags2 & ED_FLD2_IN_USE;
        WpProcessInsetFieldArgs(wp, f);
        break;
      case 9:
        f->blockName = a[1] ? WpGlossaryName(wp, WpUpdateOldFootnoteGlossaryNamePtr(wp, a[1])) : nullptr;
        break;
      case 10: f->block[WP_FLD_PAGE_BASED] = a.has("-pageTop") || a.has("-pageBottom"); break;
      case 11: f->block[WP_FLD_LIVE] = a.has("-live"); break;
      case 15: f->block[WP_FLD_MERGE_COLUMN] = old->block[WP_FLD_MERGE_COLUMN]; break;
      case 16: f->block[WP_FLD_DOUBLE_CLICK] = 1; break;
      case 22:
      case 23:
      case 24: f->block[WP_FLD_DOUBLE_CLICK] = a.has("-doubleClick"); break;
      case 26: entryOptions(wp, f, fieldStart); break;
      default: break;
    }
  }
  // The kind's own options (an entry field's among them) may have replaced the bead
  // the field was read into: it is looked up again, and only for a field of no kind.
  if (f->fieldType == 0) {
    old = WpBead<EdFieldStartBead>(wp, fieldStart);
    const char* oldKind = Args{old}[0];
    // A field read as type 4 without a method stays a footnote. One whose method was "date" and is
    // now "foo" falls to kind 0, since its old first word did name a kind.
    if (old->fieldType != 0 && (!oldKind || EdFieldTypeFromName(wp, oldKind) == 0)) keepKind(f, old);
  }
  edReplaceBead(wp, fieldStart, f);
}

int EdCompileField(WPX* wp, int fieldStart) {
  WpUndoStart(wp, "Compile Field");
  int split = EdSearchForFieldSplit(wp, fieldStart);
  std::string text, faces;
  // A field with no bead between FIELD_START and the split, or with no split at all, is compiled
  // from an empty text.
  if (fieldStart + 1 <= split - 1) {
    char name[48];
    // The counter makes the name unique while compilations are nested: an inner one uses -2 while
    // the outer holds -1. The mark keeps hold of the field should gathering the text move beads,
    // and the index is read back from it.
    std::snprintf(name, sizeof name, "$$EvalFieldRange$$-%d", ++gEvalFieldRanges);
    WpAddNamedMark(wp, name, fieldStart, 0);
    WpRange method{{fieldStart + 1, 0}, {split - 1, wpRawTextBeadEnd(wp, split - 1)}};
    text = WpGetRawTextFaceArray(wp, method, true, true, false, &faces);
    fieldStart = WpGetNamedMark(wp, name)->loc.bead;
    WpDeleteNamedMark(wp, name);
    --gEvalFieldRanges;
  }
  EdCompileWFieldStr(wp, fieldStart, text.c_str(), reinterpret_cast<const unsigned char*>(faces.data()));
  WpUndoEnd(wp, "Compile Field");
  return fieldStart;
}

void WpCompileAllFields(WPX* wp) {
  WpUndoStart(wp, "Compile All Fields");
  // Carries on from the index the compilation answers, one bead at a time, so fields nested in a
  // method or value are compiled too, after the field around them.
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_FIELD_START) i = EdCompileField(wp, i);
  WpUndoEnd(wp, "Compile All Fields");
}
