// Spelling over ranges through the linguistic library's tokenizer.
#include "edspell.h"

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
#include "wpwords.h"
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

int SpCheckRangeReport(WPX* wp, WpRange range, const char* const* dicts, int language, int mask, int* errors,
                       WpLoc* next, WpRange* misspelled) {
  *errors = 0;
  spClearErrors();
  if (const int status = spSetState(dicts, language, 0, 0)) return status;
  // From the start of the word the range begins in, so that its end is judged
  // whole; a word that begins before the range is not reported.
  WpLoc loc = range.start;
  for (WpLoc p = loc; wordByte(EdGetCharAtLocation(wp, loc)) && EdPrevVisibleLoc(wp, &p) &&
                      wordByte(EdGetCharAtLocation(wp, p));)
    loc = p;
  SpTokenizer* tok = WpTokens.pub_token();
  if (!WpTokens.tokinit(tok, 0)) return SP_ERR_TOKENIZER;
  std::vector<WpLoc> fed;
  int para = 0;
  bool more = true;
  auto feed = [&](int c, WpLoc at) {
    int result = 0, start = 0, end = 0;
    fed.push_back(at);
    spCheckChar(spXlateChar(c, KvToProx), !WpLocLessThanLoc(wp, at, range.start), mask, tok, 1, &result, errors,
                &start, &end);
    if (result != 1 || *errors <= 0 || start < 0 || end <= start || size_t(end) > fed.size()) return false;
    if (maskedOut(wp, fed[size_t(start)].bead, mask)) {
      *errors = 0;
      return false;
    }
    const WpLoc last = fed[size_t(end - 1)];
    *misspelled = {fed[size_t(start)], {last.bead, last.offset + 1}};
    *next = misspelled->end;
    if (WpLocLessThanLoc(wp, range.end, misspelled->start)) *next = {0, 0};
    WpTokens.tokinit(tok, 2);
    return true;
  };
  while (more) {
    const bool past = !WpLocLessThanLoc(wp, loc, range.end);
    int c = EdGetCharAtLocation(wp, loc);
    // Past the range only the word under way is finished.
    if (past && !wordByte(c)) break;
    const int cls = WpClassOf(wp, loc.bead);
    if (cls == ED_FIELD_START && !wp->showFieldMethods) {
      if (int split = EdSearchForFieldSplit(wp, loc.bead)) loc = {split, 0};
    } else if (paraOf(wp, loc.bead) != para && noSpell(wp, paraOf(wp, loc.bead))) {
      para = paraOf(wp, loc.bead);
      if (feed(' ', loc)) return 0;
      loc = {para, 0};
    } else {
      para = paraOf(wp, loc.bead);
      if (feed(cls == ED_TEXT && c > 0 ? c : ' ', loc)) return 0;
    }
    more = EdNextVisibleLoc(wp, &loc) != 0;
  }
  if (feed(' ', loc)) return 0;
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
