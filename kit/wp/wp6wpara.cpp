// Paragraph structure of the WordPerfect 6 writer: paragraph ends as hard
// returns, page ends, line height and spacing, and the position helpers through
// which the output manager measures tabs (positions are absolute on the page).
#include <algorithm>

#include "towp6.h"
#include "vdkit.h"
#include "wp6w.h"

namespace {
uint32_t lastSpacing = 0x10000;  // single spacing, as the opening codes write it
}

int Towp6::OmStartPara(int) { return 1; }

void Towp6::OmEndPara(int) {
  if (om.status & OMS_CALLOUT_TEXT) return;
  Om_PutOutCh(0xCC);
  om.position = om.writtenPage.left;
}

int Towp6::OmEndingCurrentPara(long) { return 0; }
int Towp6::OmProcessProgBlk() { return 0; }

void Towp6::OmEndPage() { Om_PutOutCh(0xC7); }

void Towp6::OmWriteLineSizes(long lineSpacing, OmFont* font) {
  long h = (font->size + 3) / 6;
  Owp6WriteMarginDef(0, 0xD3, 0x00, 0);
  if (h <= 0) return;
  uint32_t s = uint32_t(std::max(lineSpacing, h) * 1200 / h * 4096 / 75);
  if (s == lastSpacing && !(om.status & OMS_FORMAT_CONTENT)) return;
  Wp6CodeBegin(0xD3, 0x01, 0, 4);
  Om_PutOutLong(1, s);
  Wp6CodeEnd(0xD3, 0, 4);
  lastSpacing = s;
}

long Towp6::OmMakePositionAbsolute(long position) { return position; }
long Towp6::OmAbsoluteToTabPos(long position, long) { return position; }

int Towp6::OmGetNextTabIndex(OmParaFormat* format, long position) {
  if (!format || format->tabCount <= 0) return 0;
  int n = std::min<int>(format->tabCount, kOmTabSlots);
  for (int i = 0; i < n; ++i)
    if (format->tabs[i].position >= position - om.tabSlack) return i;
  return n;
}

long Towp6::OmConvertTabVal(long value) { return value; }
