// Named paragraph and character formats in the output manager: their definitions
// (read in a state of their own), the lists that keep them, their use by name, and
// the writing of a paragraph's format in full or as its changes.
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "ominternal.h"

// Stands in for an empty name while a paragraph format is being defined. Om_EndFormatDef compares
// against it and keeps such a definition out of the list.
static constexpr const char* kNoName = "_vd_format_error_";

// Both lists hold owning pointers, so a format stays at its address while the vector grows.
// Om_FormatSearch, Om_CharFmtSearch and om.activeCharFormat hand out or keep raw pointers that
// rely on this.
static std::vector<std::unique_ptr<OmParaFormat>> formatList;
static std::vector<std::unique_ptr<OmCharFormat>> charFormatList;

// The active pointer refers into charFormatList, so it has to be cleared together with the list.
void Om_FormatsReset() {
  formatList.clear();
  charFormatList.clear();
  om.activeCharFormat = nullptr;
}

OmParaFormat* Om_FormatSearch(const char* name) {
  if (!name) return nullptr;
  for (auto& f : formatList)
    if (strcmp(f->name, name) == 0) return f.get();
  return nullptr;
}

OmCharFormat* Om_CharFmtSearch(const char* name) {
  if (!name || !name[0]) return nullptr;
  for (auto& f : charFormatList)
    if (strcmp(f->name, name) == 0) return f.get();
  return nullptr;
}

// Stores a copy under a target name that the module may adjust, then writes that target name back
// so the caller's format agrees with the stored one. Duplicates are not looked for here: both
// callers search the list first.
static void addNewFormatDef(OmParaFormat* format) {
  try {
    auto copy = std::make_unique<OmParaFormat>(*format);
    M().OmTestFormatName(copy->targetName, sizeof copy->targetName, copy->name);
    omCopy(format->targetName, copy->targetName);
    formatList.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    ReportError(VD_ERR_MEMORY);
  }
}

// ---- Font field validity ----------------------------------------------------------

bool IsFontRgbValid(const uint8_t* c) { return !(c[0] == 255 && c[1] == 255 && c[2] == 255 && c[3] == 0); }

// Gives every field the value that Om_ApplyCharFmt takes as "not set". For the name and the size
// that is the zero left by memset; for the colour it is 255, 255, 255 with a fourth byte of 0, the
// one pattern IsFontRgbValid rejects.
void Om_SetFontUnset(OmFont* f) {
  memset(f, 0, sizeof *f);
  f->family = f->underline = f->strikeOut = f->revisionBar = f->script = kOmUnset8;
  f->attribute = kOmAttrUnset;
  f->colour[0] = f->colour[1] = f->colour[2] = 255;
}

// Overlays s on t: only fields that s sets are copied. A source with size 0 and only underline set
// changes t's underline and leaves its size alone. The colour name travels with the colour, so
// neither is replaced without the other.
void Om_ApplyCharFmt(const OmFont* s, OmFont* t) {
  if (!s || !t) return;
  if (s->name[0]) omCopy(t->name, s->name);
  if (s->family != kOmUnset8) t->family = s->family;
  if (s->size != 0) t->size = s->size;
  if (s->attribute != kOmAttrUnset) t->attribute = s->attribute;
  if (s->underline != kOmUnset8) t->underline = s->underline;
  if (s->strikeOut != kOmUnset8) t->strikeOut = s->strikeOut;
  if (s->revisionBar != kOmUnset8) t->revisionBar = s->revisionBar;
  if (s->script != kOmUnset8) t->script = s->script;
  if (IsFontRgbValid(s->colour)) {
    memcpy(t->colour, s->colour, 4);
    omCopy(t->colourName, s->colourName);
  }
}

// Fills the unset fields of f from base. The overlay runs on a copy, so base itself is unchanged.
void Om_ValidateCharFmt(OmFont* f, const OmFont* base) {
  if (!f || !base) return;
  OmFont merged = *base;
  Om_ApplyCharFmt(f, &merged);
  *f = merged;
}

// ---- Definitions ---------------------------------------------------------------------

static void startingCharFmtDef(const char* name) {
  // A definition without a name is skipped in the input before any state is saved or mode flag
  // set, so there is nothing to undo for it.
  if (!name || !name[0]) {
    SkipToCtrlArg(VIF_EXTENDED, CFMTDEF, 0, nullptr);
    return;
  }
  if (OmCharFormat* existing = Om_CharFmtSearch(name)) {
    om.activeCharFormat = existing;
  } else {
    OmCharFormat* def;
    try {
      charFormatList.push_back(std::make_unique<OmCharFormat>());
      def = charFormatList.back().get();
    } catch (const std::bad_alloc&) {
      ReportError(VD_ERR_MEMORY);
      return;
    }
    omCopy(def->name, name);
    M().OmTestFormatName(def->targetName, sizeof def->targetName, def->name);
    // Om_DoCharFmtDefs seeks back to this input position to read the definition again; it passes
    // over a position of 0.
    def->position = int32_t(prevControlPos);
    // Keeps the font requested before the definition until endCharFmtDef swaps it with the one the
    // definition has collected.
    def->font = om.requestedFont;
    om.activeCharFormat = def;
    M().OmStartingCharFmtDef(def);
  }
  Om_SaveState(0);
  // Starting from unset fields makes the definition record only what its own controls change, so
  // applying it later leaves the rest of the text's font alone.
  Om_SetFontUnset(&om.requestedFont);
  Om_SetCodeBlock(FORMDEF, 0);
  om.modeFlags |= OMM_CFMT_DEF;
}

static void endCharFmtDef() {
  if (omMode(OMM_CFMT_DEF) && !charFormatList.empty()) {
    OmCharFormat* def = charFormatList.back().get();
    om.activeCharFormat = def;
    // After the swap the definition owns the collected font and om.requestedFont has the parked
    // one back, whose unset fields are then filled from the current font. This must come before
    // Om_RestoreState, while the collected font is still in om.requestedFont.
    std::swap(def->font, om.requestedFont);
    Om_ValidateCharFmt(&om.requestedFont, &om.currentFont);
    M().OmEndCharFmtDef(def);
    Om_RestoreState();
  }
  om.modeFlags &= ~OMM_CFMT_DEF;
}

// Definitions do not nest: one still open is ended before the next begins. The current control
// then decides between a character format and a paragraph format.
void Om_BeginFormatDef(const char* name) {
  if (Om_IsInCodeBlock(FORMDEF, 0)) Om_EndFormatDef();
  if (omMode(OMM_CFMT_DEF)) Om_EndFormatDef();
  if (CCode1 == VIF_EXTENDED && CCode2 == CFMTDEF) {
    startingCharFmtDef(name);
    return;
  }
  // No paragraph definition starts while a character format is active. Om_EndFormatDef makes the
  // same test, so saving and restoring the state stay paired.
  if (om.activeCharFormat) return;
  // With this bit set a definition builds on the default format and font; otherwise it inherits
  // those in force.
  if (om.support & 8) {
    om.currentFormat = om.defaultFormat;
    om.requestedFont = om.defaultFont;
  }
  Om_SaveState(1);
  om.currentFormat.font = om.requestedFont;
  const char* n = name && name[0] ? name : kNoName;
  omCopy(om.currentFormat.name, n);
  omCopy(om.currentFormat.targetName, n);
  Om_SetCodeBlock(FORMDEF, 0);
}

void Om_EndFormatDef() {
  if (omMode(OMM_CFMT_DEF)) {
    endCharFmtDef();
    Om_ClearCodeBlock(FORMDEF, 0);
    om.activeCharFormat = nullptr;
    return;
  }
  if (om.activeCharFormat || !Om_IsInCodeBlock(FORMDEF, 0)) return;
  // Indents and font are settled in the current format before it is copied to the list, and the
  // state is restored only after that copy.
  Om_SetIndents(&om.currentFormat);
  om.currentFormat.font = om.requestedFont;
  // The first definition of a name wins: a later one of the same name is read but not stored.
  if (strcmp(om.currentFormat.name, kNoName) != 0 && !Om_FormatSearch(om.currentFormat.name))
    addNewFormatDef(&om.currentFormat);
  Om_RestoreState();
  Om_ClearCodeBlock(FORMDEF, 0);
}

void Om_UtilizeFormat(const char* name) {
  if (!name) return;
  // A positive keepWord outlives the change of format: with 2 in force, calling a format that
  // holds 0 still leaves 2.
  int16_t keep = om.currentFormat.keepWord;
  if (OmParaFormat* f = Om_FormatSearch(name)) {
    om.currentFormat = *f;
  } else {
    bool charCall = CCode1 == VIF_EXTENDED && CCode2 == CFMTCALL;
    if (charCall) {
      om.activeCharFormat = Om_CharFmtSearch(name);
      if (om.activeCharFormat) {
        M().OmApplyCharFormat(om.activeCharFormat);
        Om_ApplyCharFmt(&om.activeCharFormat->font, &om.currentFont);
        Om_ApplyCharFmt(&om.activeCharFormat->font, &om.requestedFont);
        // OMM_CFMT_START marks a run whose start is still to be written; Om_CharFormatCall writes
        // it at the end of the run if it is still pending.
        om.modeFlags |= OMM_CFMT_RUN | OMM_CFMT_START;
        return;
      }
    } else {
      // An unknown name becomes a format of its own, made from the current format with the default
      // font, so the next call of that name finds it.
      om.requestedFont = om.defaultFont;
      om.currentFormat.font = om.requestedFont;
      omCopy(om.currentFormat.name, name);
      omCopy(om.currentFormat.targetName, name);
      addNewFormatDef(&om.currentFormat);
    }
  }
  if (keep > 0) om.currentFormat.keepWord = keep;
  if (strcmp(om.currentFormat.name, om.writtenFormat.name) != 0) om.status |= OMS_FORCE_PARA;
  if (omStatus(OMS_PARA_OPEN)) {
    Om_InitializeText();
  } else {
    // With no paragraph open, the format's tab stops take effect at once.
    om.tabsInEffectCount = om.currentFormat.tabCount;
    memcpy(om.tabsInEffect, om.currentFormat.tabs, sizeof om.tabsInEffect);
  }
}

// CFMTCALL: on calls a format by name, off ends the run in force.
void Om_CharFormatCall(bool on) {
  if (on) {
    Om_UtilizeFormat(SControl);
    return;
  }
  if (omMode(OMM_CFMT_RUN)) {
    // A run that ends with its start still pending gets the start now, so the module never sees an
    // end without one.
    if (omMode(OMM_CFMT_START) && om.activeCharFormat) {
      M().OmCharFmtStart(om.activeCharFormat);
      om.modeFlags &= ~OMM_CFMT_START;
    }
    if (om.activeCharFormat) M().OmCharFmtEnd(om.activeCharFormat, 0);
  }
  om.activeCharFormat = nullptr;
  om.modeFlags &= ~OMM_CFMT_RUN;
}

void Om_DoCharFmtDefs() {
  // The index and the size are looked up again on each pass, so the loop survives a nested read
  // that adds to the list. An error stops it, and Done is 1 on leaving either way.
  for (size_t i = 0; i < charFormatList.size() && ErrType == 0; i++) {
    if (charFormatList[i]->position == 0) continue;
    Iseek(charFormatList[i]->position);
    Om_ReadInputNested();
    Done = 0;
  }
  Done = 1;
}

// ---- Writing a format -------------------------------------------------------------

void Om_WriteFormatContent(OmParaFormat* format) {
  om.status |= OMS_FORMAT_CONTENT;
  if (format->spaceBefore != 0 && !omStatus(OMS_NO_INDENTS) && !om.table)
    M().OmPutExtraSpace(format->spaceBefore, 1);
  Om_InitFont(format->font);
  M().OmWriteLineSizes(format->lineSpacing, &format->font);
  M().OmDefineTabs(format);
  M().OmWriteParaAlignment(format->paraAlign, om.leader);
  if (!omStatus(OMS_NO_INDENTS)) Om_ActivateParaIndents(format);
  // Om_WriteFormatChanges compares against this copy, so it must be what was just written.
  om.writtenFormat = *format;
  om.status &= ~OMS_FORMAT_CONTENT;
  om.status |= omStatus(OMS_NO_INDENTS) ? OMS_FULL_FORMAT2 : OMS_FULL_FORMAT;
}

void Om_WriteFormatChanges() {
  OmParaFormat& c = om.currentFormat;
  OmParaFormat& w = om.writtenFormat;
  // OMS_FULL_FORMAT means that Om_WriteFormatContent has just dealt with the space before; putting
  // it again would double it.
  if (c.spaceBefore != 0 && !omStatus(OMS_FULL_FORMAT) && !om.table)
    M().OmPutExtraSpace(c.spaceBefore, 1);
  if (c.lineSpacing != w.lineSpacing) M().OmWriteLineSizes(c.lineSpacing, &om.requestedFont);
  // Tab stops have no padding: equal stops are equal bytes.
  static_assert(std::has_unique_object_representations_v<OmTabStop>);
  // The whole array is compared, including slots past tabCount. Leftover stops there can cause an
  // extra OmDefineTabs but not a missed one.
  bool tabsDiffer = c.tabCount != w.tabCount || memcmp(c.tabs, w.tabs, sizeof c.tabs) != 0;
  if (tabsDiffer) M().OmDefineTabs(&c);
  if (c.paraAlign != w.paraAlign || omStatus(OMS_FULL_FORMAT))
    M().OmWriteParaAlignment(c.paraAlign, om.leader);
  Om_ActivateParaIndents(&c);
  Om_UpdateFont();
  // w refers to om.writtenFormat, so this assignment has to follow all the comparisons.
  om.writtenFormat = om.currentFormat;
  om.status &= ~OMS_FULL_FORMAT;
}
