// Spelling over ranges through the linguistic library's tokenizer.
#include "edspell.h"
#include "wpcursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "lingu.h"
#include "ofruntime.h"
#include "wplingu.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpmatch.h"
#include "wpresolve.h"
#include "wpwords.h"
#include "wpapp.h"
#include "xlt.h"

WpTokenHooks WpTokens = {pub_token, tokinit};

namespace {

bool wordByte(int c) { return c > 0 && (std::isalnum(c) || c == '\'' || c >= 0xC0); }

// The paragraph mark of the paragraph holding the bead, 0 for none.
int paraOf(WPX* wp, int bead) { return EdTrySearchForBeadType(wp, bead, ED_PARAGRAPH, 0); }

bool noSpell(WPX* wp, int para) {
  return para && (WpBead<EdParagraphBead>(wp, para)->attrs->para.v.paraFlags & WP_PF_NOSPELL);
}

// The mask bit that lets errors count inside a field of the kind: dates, times,
// and numbers, footnote references and footnote bodies; -1 for other kinds.
int maskBitOfField(int fieldType) {
  switch (fieldType) {
    case 1: return 8;
    case 2: return 9;
    case 3: case 4: case 5: return 16;
    default: return -1;
  }
}

// Whether a misspelling at the bead is left unreported: it lies in a field of a
// kind whose errors the mask does not ask for.
bool maskedOut(WPX* wp, int bead, int mask) {
  for (int f = EdEnclosingFieldStart(wp, bead); f > 0; f = EdEnclosingFieldStart(wp, f)) {
    const int bit = maskBitOfField(WpBead<EdFieldStartBead>(wp, f)->fieldType);
    if (bit >= 0 && !SpGetErrMaskValue(mask, bit)) return true;
  }
  return false;
}

}  // namespace

int WpCharAndFaceAtLoc(WPX* wp, WpLoc loc, int* standard) {
  *standard = 0;
  if (loc.bead < 1 || loc.bead >= wp->numBeads || WpClassOf(wp, loc.bead) != ED_TEXT) return 0;
  const char* t = EdBeadText(WpBead<EdTextBead>(wp, loc.bead));
  if (loc.offset < 0 || size_t(loc.offset) >= std::strlen(t)) return 0;
  // Stepping asks bead after bead character by character: the face of the last
  // bead asked is kept while the bead and the document's bead count stay.
  static struct {
    const WPX* wp;
    const EdBead* bead;
    int index;
    uint32_t beadNum;
    int standard;
  } last{};
  const EdBead* b = wp->beads[loc.bead];
  if (last.wp != wp || last.bead != b || last.index != loc.bead || last.beadNum != wp->nextBeadNum) {
    WpTextAttrs attrs;
    WpResolveTextAttrs(wp, &attrs, loc.bead);
    last = {wp, b, loc.bead, wp->nextBeadNum, WpCachedFontIsStandardEncoding(wp, attrs.face) ? 1 : 0};
  }
  *standard = last.standard;
  return static_cast<unsigned char>(t[loc.offset]);
}

namespace {

int fieldTypeAt(WPX* wp, int bead) {
  return WpClassOf(wp, bead) == ED_FIELD_START ? WpBead<EdFieldStartBead>(wp, bead)->fieldType : -1;
}

constexpr int kOptionalHyphen = 18, kPageNumber = 19, kXref = 10, kIndexEntry = 12;

}  // namespace

int WpCharAndFaceAtNextVisibleLoc(WPX* wp, WpLoc* loc, int* standard) {
  *standard = 0;
  for (;;) {
    if (loc->bead < 1 || loc->bead >= wp->numBeads) break;
    const int cls = WpClassOf(wp, loc->bead);
    if (cls == ED_FIELD_START && !wp->showFieldMethods) {
      const int type = fieldTypeAt(wp, loc->bead);
      // These fields show what the layout puts in, not the document's text.
      const bool whole = type == kOptionalHyphen || type == kPageNumber ||
                         (type == kXref && WpBeadInHdrFtr(wp, loc->bead));
      if (const int to = whole ? EdSearchForFieldEnd(wp, loc->bead) : EdSearchForFieldSplit(wp, loc->bead))
        *loc = {to, 0};
    } else if (cls == ED_FIELD_SPLIT && wp->showFieldMethods) {
      if (const int to = EdSearchForFieldEnd(wp, loc->bead)) *loc = {to, 0};
    }
    if (!EdNextVisibleLoc(wp, loc)) break;
    if (const int ce = WpFormSkippedCell(wp, loc->bead)) {
      *loc = {ce, 0};
      continue;
    }
    return WpCharAndFaceAtLoc(wp, *loc, standard);
  }
  *loc = {0, 0};
  return 0;
}

namespace {

int prevVisibleLoc(WPX* wp, WpLoc* loc, int* standard) {
  *standard = 0;
  if (!EdPrevVisibleLoc(wp, loc)) {
    *loc = {0, 0};
    return 0;
  }
  return WpCharAndFaceAtLoc(wp, *loc, standard);
}

// Both directions of the visible-character step; with current set the location
// itself is looked at first.
int visibleChar(WPX* wp, WpLoc* loc, bool forward, bool current, bool skipSymbols, bool reportNonText,
                bool breakAsSpace, int* skippedSymbol, int* skippedNonText, int* passedPara, int* standard) {
  *skippedSymbol = *skippedNonText = *passedPara = 0;
  for (bool first = current;; first = false) {
    const int c = first ? WpCharAndFaceAtLoc(wp, *loc, standard)
                  : forward ? WpCharAndFaceAtNextVisibleLoc(wp, loc, standard)
                            : prevVisibleLoc(wp, loc, standard);
    if (loc->bead < 1 || loc->bead >= wp->numBeads) {
      *loc = {0, 0};
      return 0;
    }
    const int cls = WpClassOf(wp, loc->bead);
    if (cls == ED_TEXT) {
      if (!c) continue;
      if (!*standard && skipSymbols) {
        *skippedSymbol = 1;
        continue;
      }
      return c;
    }
    if (!forward && (cls == ED_FLOW_START || cls == ED_HDRFTR_START)) return 0;
    if (cls == ED_MARKER) continue;
    // An optional hyphen is no character of the word it stands in.
    if (forward && fieldTypeAt(wp, loc->bead) == kOptionalHyphen) {
      if (const int end = EdSearchForFieldEnd(wp, loc->bead)) *loc = {end, 0};
      continue;
    }
    if (!forward && cls == ED_FIELD_END) {
      const int start = EdEnclosingFieldStart(wp, loc->bead);
      if (start > 0 && fieldTypeAt(wp, start) == kOptionalHyphen) {
        *loc = {start, 0};
        continue;
      }
    }
    if (!reportNonText) return 0;
    if (cls == ED_PARAGRAPH) {
      *passedPara = 1;
      continue;
    }
    if (breakAsSpace && (cls == ED_COLUMN_BREAK || cls == ED_PAGE_BREAK || cls == ED_SECTION)) return ' ';
    *skippedNonText = 1;
  }
}

// Whether the bead lies in the method of a field (between its start and split).
int methodFieldOf(WPX* wp, int bead) {
  for (int f = EdEnclosingFieldStart(wp, bead); f > 0; f = EdEnclosingFieldStart(wp, f)) {
    const int split = EdSearchForFieldSplit(wp, f);
    if (split && bead < split) return f;
    bead = f;
  }
  return 0;
}

}  // namespace

int WpGetNextVisibleChar(WPX* wp, WpLoc* loc, bool skipSymbols, bool reportNonText, bool breakAsSpace,
                         int* skippedSymbol, int* skippedNonText, int* passedPara, int* standard) {
  return visibleChar(wp, loc, true, false, skipSymbols, reportNonText, breakAsSpace, skippedSymbol, skippedNonText,
                     passedPara, standard);
}

int WpGetPrevVisibleChar(WPX* wp, WpLoc* loc, bool skipSymbols, bool reportNonText, bool breakAsSpace,
                         int* skippedSymbol, int* skippedNonText, int* passedPara, int* standard) {
  return visibleChar(wp, loc, false, false, skipSymbols, reportNonText, breakAsSpace, skippedSymbol, skippedNonText,
                     passedPara, standard);
}

namespace {

bool letterByte(int c) { return c > 0 && (std::isalpha(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7)); }

// One range check: the characters fed since the tokenizer last started, with the
// location each stands for, so that the library's offsets map back.
struct RangeCheck {
  WPX* wp;
  WpRange range;
  int mask;
  int* errors;
  WpLoc* next;
  WpRange* misspelled;
  SpTokenizer* tok;
  std::vector<WpLoc> fed;

  void restart(int mode) {
    WpTokens.tokinit(tok, mode);
    fed.clear();
  }
  // Feeds one character; true when it closed a misspelled word that is reported.
  bool feed(int c, WpLoc at) {
    int result = 0, start = 0, end = 0;
    fed.push_back(at);
    spCheckChar(c, !WpLocLessThanLoc(wp, at, range.start), mask, tok, 1, &result, errors, &start, &end);
    if (result == 3) return false;
    if (result == 4) {
      restart(2);
      return false;
    }
    if (result == 0 || *errors <= 0) return false;
    if (start < 0 || end <= start || size_t(end) > fed.size() || maskedOut(wp, fed[size_t(start)].bead, mask)) {
      *errors = 0;
      return false;
    }
    const WpLoc first = fed[size_t(start)], last = fed[size_t(end - 1)];
    if (WpLocLessThanLoc(wp, first, range.start)) {
      // Only the range's own words are reported.
      *errors = 0;
      restart(1);
      return false;
    }
    *misspelled = {first, {last.bead, last.offset + 1}};
    *next = misspelled->end;
    if (next->bead < wp->numBeads) WpLegalizeLoc(wp, next);
    if (WpLocLessThanLoc(wp, range.end, misspelled->start)) *next = {0, 0};
    restart(2);
    return true;
  }
};

}  // namespace

int SpCheckRangeReport(WPX* wp, WpRange range, const char* const* dicts, int language, int mask, int* errors,
                       WpLoc* next, WpRange* misspelled) {
  *errors = 0;
  spClearErrors();
  if (const int status = spSetState(dicts, language, 0, 0)) return status;
  // From the start of the word before the range's first, so that the library sees
  // the word in front; a word that begins before the range is not reported.
  WpLoc loc = range.start;
  {
    WpLoc p = range.start;
    int sym = 0, other = 0, para = 0, standard = 0;
    int c = WpCharAndFaceAtLoc(wp, p, &standard);
    while (p.bead && !letterByte(c)) c = WpGetPrevVisibleChar(wp, &p, true, false, false, &sym, &other, &para, &standard);
    if (p.bead && letterByte(c)) {
      for (WpLoc q = p; WpGetPrevVisibleChar(wp, &q, true, false, false, &sym, &other, &para, &standard) &&
                        !sym && wordByte(WpCharAndFaceAtLoc(wp, q, &standard));)
        p = q;
      if (WpLocLessThanLoc(wp, p, loc)) loc = p;
    }
  }
  SpTokenizer* tok = WpTokens.pub_token();
  if (!WpTokens.tokinit(tok, 0)) return SP_ERR_TOKENIZER;
  RangeCheck check{wp, range, mask, errors, next, misspelled, tok, {}};
  // With field codes shown, a range inside one field's method is checked up to
  // the method's end and no further.
  const int rangeMethod = wp->showFieldMethods ? methodFieldOf(wp, range.start.bead) : 0;
  const bool methodsOnly = rangeMethod && methodFieldOf(wp, range.end.bead) == rangeMethod;
  int para = -1;
  int sym = 0, nonText = 0, passedPara = 0, standard = 0;
  int c = visibleChar(wp, &loc, true, true, true, true, true, &sym, &nonText, &passedPara, &standard);
  while (loc.bead) {
    // A new paragraph: one marked not to be checked is passed whole; another
    // starts the tokenizer afresh.
    if (para < 0 || nonText || passedPara) {
      const int here = paraOf(wp, loc.bead);
      if (here != para && noSpell(wp, here)) {
        if (check.feed(' ', loc)) return 0;
        para = here;
        loc = {here, 0};
        c = WpGetNextVisibleChar(wp, &loc, true, true, true, &sym, &nonText, &passedPara, &standard);
        nonText = 1;
        continue;
      }
      if (para >= 0 && (sym || nonText || passedPara) && check.feed(' ', loc)) return 0;
      if (here != para && para >= 0) check.restart(1);
      para = here;
    } else if (sym && check.feed(' ', loc)) {
      return 0;
    }
    const bool past = !WpLocLessThanLoc(wp, loc, range.end);
    // Past the range only the word under way is finished.
    if (past && !wordByte(c)) break;
    // With field codes shown, a check begun in a method keeps to it.
    const int method = methodFieldOf(wp, loc.bead);
    if (methodsOnly && !method) break;
    int ch = c;
    if (wp->showFieldMethods && method && ch == ':' && fieldTypeAt(wp, method) == kIndexEntry) ch = ' ';
    // Doubled quotes: '' stands for an opening or closing double quote, `` for an
    // opening one.
    WpLoc after = loc;
    int s2 = 0, n2 = 0, p2 = 0, std2 = 0;
    const int following = (ch == '\'' || ch == '`') ? WpGetNextVisibleChar(wp, &after, true, true, true, &s2, &n2,
                                                                             &p2, &std2)
                                                    : 0;
    if (following == ch && !s2 && !n2 && !p2) {
      const int a = ch == '\'' ? ' ' : '"', b = ch == '\'' ? '"' : ' ';
      if (check.feed(spXlateChar(a, KvToProx), loc) || check.feed(spXlateChar(b, KvToProx), after)) return 0;
      loc = after;
    } else {
      const int x = spXlateChar(ch, KvToProx);
      if (!x) break;
      if (check.feed(x, loc)) return 0;
    }
    c = WpGetNextVisibleChar(wp, &loc, true, true, true, &sym, &nonText, &passedPara, &standard);
  }
  if (check.feed(' ', loc.bead ? loc : range.end)) return 0;
  WpTokens.tokinit(tok, 2);
  *errors = 0;
  *next = {0, 0};
  return 0;
}

const char* SpErrorOverrideStr = "";
const char* SpErrorObject = "";

void SpInitErrMask(int* mask) { *mask = 0; }

void SpSetErrMaskValue(int* mask, int category, int on) {
  if (category < 0 || category > 30) return;
  if (on) *mask |= 1 << category;
  else *mask &= ~(1 << category);
}

void SpSetErrMaskDigits(int* mask, const char* digits) {
  for (int i = 0; digits && digits[i]; ++i)
    if (std::isdigit(static_cast<unsigned char>(digits[i])) && digits[i] != '0') SpSetErrMaskValue(mask, i, 1);
}

void SpSetErrMaskProfile(int* mask) { SpSetErrMaskDigits(mask, UPbyName("kvSpellErrorMask")); }

int SpCheckRange(WPX* wp, WpRange range, const char* const* dicts, int language, int mask, int* errors,
                 WpLoc* next) {
  WpRange bad;
  const int status = SpCheckRangeReport(wp, range, dicts, language, mask, errors, next, &bad);
  SpErrorOverrideStr = SpErrorObject = "";
  if (status == SP_ERR_NO_DICTIONARY) {
    SpErrorOverrideStr = XLT("No dictionary for the document's language");
    SpErrorObject = XLT("Spelling");
  } else if (status != 0) {
    SpErrorOverrideStr = XLT("The spelling checker could not start");
    SpErrorObject = XLT("Spelling");
  }
  if (status == 0 && *errors > 0) {
    wp->selStart = bad.start;
    wp->selEnd = bad.end;
    // A plain text selection now: the old marks come off and the word is drawn
    // selected.
    wp->selColumns = 0;
    if (WpSelectionLegalizedHook) WpSelectionLegalizedHook(wp);
  }
  return status;
}

namespace {

int textLength(WPX* wp, int bead) {
  return WpClassOf(wp, bead) == ED_TEXT ? int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, bead)))) : 0;
}

}  // namespace

void WpNextLoc(WPX* wp, WpLoc* loc) {
  if (loc->bead < 1 || loc->bead >= wp->numBeads) {
    *loc = {0, 0};
  } else if (loc->offset + 1 < textLength(wp, loc->bead)) {
    ++loc->offset;
  } else {
    *loc = loc->bead + 1 < wp->numBeads ? WpLoc{loc->bead + 1, 0} : WpLoc{0, 0};
  }
}

void WpPrevLoc(WPX* wp, WpLoc* loc) {
  if (loc->bead < 1 || loc->bead >= wp->numBeads) {
    *loc = {0, 0};
  } else if (loc->offset > 0) {
    --loc->offset;
  } else if (loc->bead - 1 < 1) {
    *loc = {0, 0};
  } else {
    *loc = {loc->bead - 1, std::max(0, textLength(wp, loc->bead - 1) - 1)};
  }
}

int SpCheckSimple(WPX* wp, WpRange range) {
  int first = range.start.bead;
  while (first > 0 && first <= range.end.bead && first < wp->numBeads && WpClassOf(wp, first) != ED_TEXT) ++first;
  if (first < 1 || first > range.end.bead || first >= wp->numBeads) return 1;
  // The run's text, and where each of its characters stands.
  std::string text;
  std::vector<WpLoc> at;
  for (int b = first; b < wp->numBeads && b <= range.end.bead && WpClassOf(wp, b) == ED_TEXT; ++b) {
    const char* t = EdBeadText(WpBead<EdTextBead>(wp, b));
    for (int k = 0; t[k]; ++k) {
      text += t[k];
      at.push_back({b, k});
    }
  }
  const int code = SpGetLanguageCode(XLT("english"));
  const int language = SpIsLanguageOK(code) ? code : 0;
  if (SpCheckString(text.c_str(), language)) return 1;
  for (size_t i = 0; i < text.size();) {
    if (!wordByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && wordByte(static_cast<unsigned char>(text[j]))) ++j;
    if (!SpCheckString(text.substr(i, j - i).c_str(), language)) {
      wp->selStart = at[i];
      wp->selEnd = {at[j - 1].bead, at[j - 1].offset + 1};
      return 0;
    }
    i = j;
  }
  return 0;
}
