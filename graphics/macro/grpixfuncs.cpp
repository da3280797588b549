// The pixel editor's macro functions: the palette, menus and dialogs of the editor
// reach its colours, tools, brushes, fill and flood modes, colour erase and shift,
// soften, invert, edges, spray density, restart and its state through these. Each
// acts only while the editor runs in the document; the queries are null otherwise.
#include <cctype>
#include <cstring>

#include "gecmds.h"
#include "gedoc.h"
#include "grmacro.h"
#include "kvgc.h"
#include "kvvalue.h"
#include "pxstate.h"

namespace {

// Element i as an integer, or the default when it is missing or null.
int intArg(KelData args, int i, int fallback) {
  const KelData v = KvIsArray(args) ? KvArrayElement(args, i) : KV_NULL;
  return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
}
bool flagArg(KelData args, int i) { return intArg(args, i, 0) != 0; }

// The colour-pixel view option kept for the macro packages.
constexpr uint8_t kGeColourPixels = 0x80;

}  // namespace

int PXCmdStatus(void*, void*, void*, void*, int id) {
  const int k = id - GEKelMacroId(0);
  if (k < 0 || k == 43 || k == 271) return 0;
  return k == 128 ? 2 : 1;
}

char* grEdittingPix(GE* ge, KelData, KelData* result) {
  const int active = pxStateOf(ge) ? 1 : 0;
  *result = KvAddIntToArray(KvMakeArray(1), 0, active ? active + (ge->docKind == 1 ? 1 : 0) : 0);
  return nullptr;
}

char* grToggleColorPix(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (KvAmIColor() == 1)
    ge->displayFlags ^= kGeColourPixels;
  else
    ge->displayFlags &= uint8_t(~kGeColourPixels);
  return nullptr;
}

#define PX_FUNCTION(name, body)                           \
  char* name(GE* ge, KelData args, KelData* result) {     \
    *result = KV_NULL;                                    \
    PixedState* px = pxStateOf(ge);                       \
    if (!px) return nullptr;                              \
    (void)args;                                           \
    body;                                                 \
    return nullptr;                                       \
  }

PX_FUNCTION(grSetPixColor, pxSetColor(ge, px, flagArg(args, 1), intArg(args, 0, -1)))
PX_FUNCTION(grPxRestart, pxRestart(ge, px); gePokeDialogs(ge, 10209, nullptr))
PX_FUNCTION(grPxFill, pixedFill(ge, px, intArg(args, 1, -1), flagArg(args, 0)))
PX_FUNCTION(grPxFlood, pxFlood(ge, px, intArg(args, 1, -1), flagArg(args, 0)))
PX_FUNCTION(grPxColorErase, pxColorErase(ge, px, intArg(args, 0, -1), intArg(args, 1, -1), flagArg(args, 2)))
PX_FUNCTION(grPxColorShift, colorShift(ge, px, intArg(args, 0, 0), intArg(args, 1, 0), intArg(args, 2, 0)))
PX_FUNCTION(grPxSoften, softenImage(ge, px))
PX_FUNCTION(grPxInvertImage, invertImage(ge))
PX_FUNCTION(grPxFindedges, PXfindEdge(ge))
PX_FUNCTION(grPxSetToolStyle, pxSetToolStyle(ge, px, flagArg(args, 0)))
PX_FUNCTION(grPxFloodStyle, pxSetFoodStyle(ge, px, flagArg(args, 0)))
PX_FUNCTION(grPxSetcolorfromimage, pxSetColorFromImage(ge, px, flagArg(args, 0)))
PX_FUNCTION(grPxpenDensity, pxSetSprayDensity(ge, px, intArg(args, 0, -1)))
PX_FUNCTION(grPXToggleImage, ConvertImageType(ge))

char* grPxSetTool(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  PixedState* px = pxStateOf(ge);
  const KelData brush = KvIsArray(args) ? KvArrayElement(args, 0) : KV_NULL;
  if (!px || KvIsNullWord(brush)) return nullptr;
  const char* text = KvStrPtrFromDataPtr(brush);
  bool plain = true;
  for (const char* p = text; p && *p; p++)
    if (!std::isalnum(static_cast<unsigned char>(*p))) plain = false;
  if (plain)
    pxInitbrush_data(ge, px, text ? text : "");
  else
    get_px_brush_data(ge, px, text);
  return nullptr;
}

char* grPxgetpxinfo(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  PixedState* px = pxStateOf(ge);
  if (!px) return nullptr;
  KelData a = KvMakeArray(3);
  KvAddIntToArray(a, 0, pxGetColor(ge, px, 0));
  KvAddIntToArray(a, 1, pxGetColor(ge, px, 1));
  KvAddIntToArray(a, 2, pxGetStyleInfo(ge, px));
  *result = a;
  return nullptr;
}

char* grPxmodified(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  PixedState* px = pxStateOf(ge);
  if (px) *result = KvAddIntToArray(KvMakeArray(1), 0, pxGetModified(ge, px));
  return nullptr;
}
