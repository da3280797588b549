#include "winlayout.h"

#include <cstring>

#include "attrpool.h"
#include "objtable.h"
#include "refstr.h"
#include "sstextmetrics.h"
#include "xlt.h"

int ssDefaultTextHeight(SSX* ctx) {
  const AttrRecord* def = AttrAt(ctx, 1);
  const FontRecord* f = def ? FontAt(ctx, def->font) : nullptr;
  const TypefaceTable& faces = ctx->doc->faceTable;
  const char* face = faces.names && faces.names[0] ? faces.names[0] : nullptr;
  if (!f || !face) return 0;
  const int size = f->size ? f->size : ctx->doc->pointSize;
  const int mils = SSImgTextHeight(face, size, (f->style & 3) == 1, ((f->style >> 2) & 3) == 1, nullptr);
  return (mils * 72 + 999) / 1000;
}

int GorchWindow(SSX* ctx) {
  if (!ctx->curWin) return 0;
  const int need = ssDefaultTextHeight(ctx);
  return need > 0 && ctx->stdRowHeight > 0 && need > ctx->stdRowHeight ? 1 : 0;
}

int VfyWindow(SSX* ctx) {
  const SSWin* w = ctx->curWin;
  if (!w) return 0;
  auto inSheet = [](const Coord& c) {
    return c.row >= 0 && c.row <= SS_LAST_ROW && c.col >= 0 && c.col <= SS_LAST_COL && c.sheet >= 0 &&
           c.sheet <= SS_LAST_SHEET;
  };
  return inSheet(w->openCell) && inSheet(w->topLeft) && ObjType(ctx, w->view) == SS_TYPE_VIEW ? 1 : 0;
}

void SSSetColFont(SSX*) {}

void* ssLoadFontPtr(SSX*, const FontRecord*, int) { return nullptr; }

void getPageStr(SSX* ctx, int rowPage, int colPage, char* out) {
  out[0] = 0;
  if (rowPage >= 0) getrowstr(ctx, out, rowPage, 2);
  if (colPage > 0) getcolstr(ctx, out + std::strlen(out), colPage - 1);
}

void getDspPageNum(SSX* ctx, int rowPage, int colPage, char* out) {
  char label[48];
  getPageStr(ctx, rowPage, colPage, label);
  std::strcpy(out, XLT("Page "));
  std::strcat(out, label);
  std::strcat(out, "  ");
}
