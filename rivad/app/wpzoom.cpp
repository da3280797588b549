// The frame's zoom button: a toggle between the zoom shown and the one before it.
#include "dscache.h"
#include "dsmain.h"
#include "dswindow.h"
#include "ofruntime.h"
#include "wpmain.h"
#include "wpnotice.h"
#include "wpstatus.h"

namespace {
// The dialogs hear of a new zoom.
constexpr int kZoomChangedPoke = 10128;
}  // namespace

void WpRespondToZoomButton(WPX* wp) {
  DsDisplay* d = DsState(wp);
  WpUiNotes& n = WpUiNotesOf(wp);
  const int current = d->zoom;
  const int next = n.rememberedZoom ? n.rememberedZoom : current == 100 ? 120 : 100;
  n.rememberedZoom = current;
  switch (WpAppOf(wp).taskMode) {
    case WP_MODE_WP:
      // A zoom chosen by hand ends fitting the page or its width.
      UPSetNumVal(19492, 0);
      UPSetNumVal(19493, 0);
      d->fitPageWidth = d->fitFullPage = false;
      UPSetNumVal(7349, current);
      break;
    case WP_MODE_ME: UPSetNumVal(7351, current); break;
    case WP_MODE_EQ: UPSetNumVal(7350, current); break;
    default: break;
  }
  DsSetZoomFactor(wp, next, next, 0);
  KelData value = KvMakeIntData(d->zoom);
  WpPokeDialogs(wp, kZoomChangedPoke, value);
  KvFreeData(value);
  if (d->ownDisplay) DsRedrawScreen(wp);
}
