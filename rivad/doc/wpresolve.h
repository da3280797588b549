// Text and paragraph attribute resolution: complete attributes of a bead through
// its paragraph's style chain, the per-document cache of resolved styles, what the
// selection shows (values plus a flag word of agreement), and the matching and
// comparing of attribute sets. Flag words have the layout of textMask (16 bits)
// and paraMask (32 bits).
#pragma once

#include <vector>

#include "wpdoc.h"

struct WpStyleInfo {
  const char* name;
  int32_t styleBead;  // 0 when the document has no style of that name
  WpParaAttrs paraAttrs;
  WpTextAttrs textAttrs;
  WpStyleInfo* next;  // most recently used first
};
constexpr int WP_STYLE_CACHE_SIZE = 16;

// The paragraph flags that resolution merges, matches, sets and tests. Bit 2
// (block) is purely local and never among them.
constexpr uint32_t WP_PARA_RESOLVED_FLAGS = 0x73FFBu;

// Walks a style's parent chain; a chain whose parent names loop ends at the first
// style met twice.
class WpStyleChain {
public:
  explicit WpStyleChain(int first) {
    if (first) seen_.push_back(first);
  }
  // Whether s continues the chain (not 0 and not met before); records it.
  bool next(int s) {
    if (!s) return false;
    for (int v : seen_)
      if (v == s) return false;
    seen_.push_back(s);
    return true;
  }

private:
  std::vector<int> seen_;
};

WpStyleInfo* WpGetStyleInfo(WPX* wp, const char* styleName);
int getStyleBeadGivenHashName(WPX* wp, const char* styleName);
int EdParentStyle(WPX* wp, int styleBead);
int EdParaStyle(WPX* wp, int paraBead);
int EdNextStyle(WPX* wp, int styleBead);
void WpClearStyleCache(WPX* wp);

void WpMergeAttrs(WPX* wp, WpTextAttrs* out, uint32_t setFlags, const WpTextAttrs* src);
void WpMergeParaAttrs(WPX* wp, WpParaAttrs* out, uint32_t setFlags, const WpParaAttrs* src);

void WpResolveTextAttrs(WPX* wp, WpTextAttrs* out, int bead);
void WpResolveFlaggedTextAttrs(WPX* wp, WpTextAttrs* out, int bead, uint32_t* inherited);
void WpResolveParaAttrs(WPX* wp, WpParaAttrs* out, int bead);
void WpResolveFlaggedParaAttrs(WPX* wp, WpParaAttrs* out, int bead, uint32_t* inherited);

void WpResolveSelectedFlaggedTextAttrs(WPX* wp, uint32_t* agreeing, uint32_t* inherited,
                                       WpTextAttrs* out);
void WpCacheSelectedTextAttrs(WPX* wp);
void WpResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* out);
void WpResolveSelectedFlaggedParaAttrs(WPX* wp, uint32_t* agreeing, uint32_t* inherited,
                                       WpParaAttrs* out);
void WpResolveSelectedParaAttrs(WPX* wp, uint32_t* agreeing, WpParaAttrs* out);
const char* WpResolveCurrentStyleName(WPX* wp);

bool WpMatchTextAttrs(WPX* wp, uint32_t* flags, const WpTextAttrs* a, const WpTextAttrs* b);
void WpMatchAllTextAttrs(WPX* wp, uint32_t* flags, const WpTextAttrs* a, const WpTextAttrs* b);
bool WpMatchParaAttrs(WPX* wp, uint32_t* flags, const WpParaAttrs* a, const WpParaAttrs* b);
void WpSetTextAttrFlags(WPX* wp, uint32_t* flags, bool all);
void WpSetParaAttrFlags(WPX* wp, uint32_t* flags, bool all);
bool WpTestTextAttrFlags(WPX* wp, uint32_t flags, bool all);
bool WpTestParaAttrFlags(WPX* wp, uint32_t flags, bool all);
uint32_t WpAndTextAttrFlags(WPX* wp, uint32_t flags, uint32_t other);
uint32_t WpAndParaAttrFlags(WPX* wp, uint32_t flags, uint32_t other);

int WpSameTextAttrs(WPX* wp, int a, int b);
int WpSameParaAttrs(WPX* wp, int a, int b);
int WpSameParaTabs(WPX* wp, int a, int b);
void WpGetLocalTextAttrs(WPX* wp, WpRange range, WpTextAttrs* out, uint32_t* flags);
void WpGenericGetLocalTextAttrs(WPX* wp, WpRange range, WpTextAttrs* out, uint32_t* flags);
void WpGetLocalTextAttrsInBeadArray(WPX* wp, EdBead* const* array, WpTextAttrs* out,
                                    uint32_t* flags);
inline int WpBeadClassHasTextAttrs(WPX*, int c) {
  return c == ED_TEXT || c == ED_PARAGRAPH || c == ED_STYLE || c == ED_ERROR;
}
int WpBeadClassHasParaAttrs(WPX* wp, int beadClass);

// The text group of a TEXT, PARAGRAPH, STYLE or ERROR bead, else none.
const WpTextGroup* WpBeadTextGroup(const EdBead* bead);
// The paragraph group of a PARAGRAPH or STYLE bead, else none.
const WpParaGroup* WpBeadParaGroup(const EdBead* bead);
