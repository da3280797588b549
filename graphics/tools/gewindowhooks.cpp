// The editing's table of window operations, and what a document gets without a window.
#include "gewindowhooks.h"

#include <climits>
#include <cmath>

namespace {

// Each operation starts out pointing at one of these do-nothing functions, so callers can call
// through the table without testing for null. Installing a table replaces entries one by one, and
// an entry that is not given keeps what it had.
void nothing(GE*) {}
void nothingFor(GE*, int) {}
void nothingFor2(GE*, int, int) {}
int noView(GE*, int32_t, int32_t) { return 0; }
int noWindow(GE*) { return 0; }
bool notRemote(GE*) { return false; }
void* noCanvas(int, int) { return nullptr; }
void nothingSent(GE*, void*, const int32_t*) {}
void nothingCleared(GE*, thing*) {}
GE* noGraphic(int, int, int, int) { return nullptr; }
char* noUser(GE*) { return nullptr; }
// Document units, rounded and held in range.
int32_t documentUnits(GE*, double units) {
  // Halves go up, towards positive infinity: 2.5 gives 3, but -2.5 gives -2.
  const double dots = std::floor(units + 0.5);
  // Held in range before the cast, since converting an out-of-range double to int32_t is
  // undefined. The tests are negated so that a NaN, which fails every comparison, ends as
  // INT32_MIN and never reaches the cast.
  return !(dots > INT32_MIN) ? INT32_MIN : !(dots < INT32_MAX) ? INT32_MAX : int32_t(dots);
}
// 1 here means that no editor was started, not success; process numbers are above it.
int noEditor(GE*, const char*, const char*) { return 1; }
int notConverted(GE*, const uint8_t*, uint8_t*, int, int, int*) { return 0; }

// Designated initializers must follow the order of the members in the struct, and a member left
// out would be null, so a new operation needs its default here.
GeWindowHooks hooks{.setPalette = nothingFor,
                    .setPaletteTool = nothingFor,
                    .loadColormapIntoRibbon = nothing,
                    .geSetRulerIndentInfo = nothing,
                    .geReSetRulerIndentInfo = nothing,
                    .update_page_info = nothing,
                    .newScrollBars = nothingFor2,
                    .vpCtl = noView,
                    .geModifyWin = noWindow,
                    .grZoomToFit = nothingFor2,
                    .geIsRemote = notRemote,
                    .geJavaInsetCanvas = noCanvas,
                    .geJavaSendCanvas = nothingSent,
                    .gJavaClearForText = nothingCleared,
                    .gePackagePageInfoForJava = nothing,
                    .grMainInit = noGraphic,
                    .GEFetchUserName = noUser,
                    .subRot = nothing,
                    .grUnitsToDots = documentUnits,
                    .bitmap_edit = noEditor,
                    .mono_to_color = notConverted};

template <typename F>
void take(F& entry, F given) {
  if (given) entry = given;
}

}  // namespace

// The reference is to the live table, so a caller that keeps it sees later installs too.
const GeWindowHooks& geWindowHooks() { return hooks; }

// Merges into the table in force: a second call giving only vpCtl changes that entry and keeps the
// rest. A new member needs its own line here, or the one given is ignored.
void geInstallWindowHooks(const GeWindowHooks& h) {
  take(hooks.setPalette, h.setPalette);
  take(hooks.setPaletteTool, h.setPaletteTool);
  take(hooks.loadColormapIntoRibbon, h.loadColormapIntoRibbon);
  take(hooks.geSetRulerIndentInfo, h.geSetRulerIndentInfo);
  take(hooks.geReSetRulerIndentInfo, h.geReSetRulerIndentInfo);
  take(hooks.update_page_info, h.update_page_info);
  take(hooks.newScrollBars, h.newScrollBars);
  take(hooks.vpCtl, h.vpCtl);
  take(hooks.geModifyWin, h.geModifyWin);
  take(hooks.grZoomToFit, h.grZoomToFit);
  take(hooks.geIsRemote, h.geIsRemote);
  take(hooks.geJavaInsetCanvas, h.geJavaInsetCanvas);
  take(hooks.geJavaSendCanvas, h.geJavaSendCanvas);
  take(hooks.gJavaClearForText, h.gJavaClearForText);
  take(hooks.gePackagePageInfoForJava, h.gePackagePageInfoForJava);
  take(hooks.grMainInit, h.grMainInit);
  take(hooks.GEFetchUserName, h.GEFetchUserName);
  take(hooks.subRot, h.subRot);
  take(hooks.grUnitsToDots, h.grUnitsToDots);
  take(hooks.bitmap_edit, h.bitmap_edit);
  take(hooks.mono_to_color, h.mono_to_color);
}
