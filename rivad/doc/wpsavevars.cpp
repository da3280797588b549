// The variables a save records and the field preparation before it. The version
// and build texts are those of the release whose files this writer produces; the
// dates are the C library's ctime form, which readers of the variables expect.
#include "wpsavevars.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ofruntime.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpvars.h"

time_t (*WpSaveVarsClock)() = [] { return time(nullptr); };

namespace {

constexpr const char* kBuildDate = "Wed Sep 20 07:43:56 2000";

// Host preference that asks for the zoom to be kept with the document.
constexpr int kPrefSaveZoom = 7367;

std::string versionText(int appNumber) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %.2f (build %s) #%d", "Release", 5.0, "1416005", appNumber);
  return text;
}

std::string nowText() {
  time_t t = WpSaveVarsClock();
  char buf[64] = "";
  if (const char* c = ctime_r(&t, buf); !c) return {};
  std::string s = buf;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string userText() {
  const char* u = Agetuser();
  return u && *u ? u : "???";
}

void setText(WPX* wp, const char* name, const std::string& text) {
  KelData v = KvTaskMakeStrData(wp->task, int(text.size()), text.c_str());
  WpSetDocVar(wp, name, v);
  KvTaskFreeData(wp->task, v);
}

void setInt(WPX* wp, const char* name, int n) {
  KelData v = KvMakeIntData(n);
  WpSetDocVar(wp, name, v);
  KvFreeData(v);
}

// The four variables of one kind of stamp: version, build, date, user.
void setStamp(WPX* wp, const char* const names[4], int appNumber) {
  setText(wp, names[0], versionText(appNumber));
  setText(wp, names[1], kBuildDate);
  setText(wp, names[2], nowText());
  setText(wp, names[3], userText());
}

constexpr const char* kCreationStamp[4] = {"Created$", "KvCreationCodeVersion$", "CreationDate$",
                                           "CreationUser$"};
constexpr const char* kUpdateStamp[4] = {"Updated$", "KvUpdateCodeVersion$", "UpdateDate$",
                                         "UpdateUser$"};

// Units across `pixels`, rounded up to whole divisor steps. A display that gives
// no divisor (an instance without a window) counts in plain units.
int32_t windowUnits(int32_t pixels, int32_t unitsPerPixel, int32_t divisor) {
  if (divisor < 1) divisor = 1;
  return int32_t((int64_t(pixels) * unitsPerPixel + divisor - 1) / divisor);
}

bool truthOf(KelData v) { return v && KvBoolFromDataPtr(v); }

}  // namespace

void WpSetCreationVars(WPX* wp, const char* creator, int appNumber) {
  setText(wp, "Creator$", creator ? creator : "");
  setStamp(wp, kCreationStamp, appNumber);
}

void WpSetUpdateVars(WPX* wp) { setStamp(wp, kUpdateStamp, WP_APP_NUMBER); }

void WpClearCreationUpdateVars(WPX* wp) {
  WpDeleteDocVar(wp, "Creator$");
  for (const char* n : kCreationStamp) WpDeleteDocVar(wp, n);
  for (const char* n : kUpdateStamp) WpDeleteDocVar(wp, n);
}

void WpSetFilterVars(WPX* wp, const char* filterName) {
  setText(wp, "VersionFilter$", filterName ? filterName : "");
  setText(wp, "VersionFilterDate$", nowText());
}

void WpSetDocWindowAttrVars(WPX* wp, const WpDocWindowDisplay* display) {
  if (!EdFindDocVar(wp, "DocWindowAttrType@")) {
    if (EdFindDocVar(wp, "DocWindowAttrType$"))
      WpRenameDocVar(wp, "DocWindowAttrType$", "DocWindowAttrType@");
    else
      setInt(wp, "DocWindowAttrType@", 1);
  }
  // An instance without a window has no size or zoom to record: the ones the
  // document was read with stay, rather than being overwritten with zeros.
  if (!display) return;
  const WpDocWindowDisplay& d = *display;
  if (WpGetDocVarInt(wp, "DocWindowAttrType@") == 1) {
    int32_t w = windowUnits(d.pixelWidth, d.unitsPerHPixel, d.hDivisor);
    int32_t h = int32_t(double(windowUnits(d.pixelHeight, d.unitsPerVPixel, d.vDivisor)));
    if (!d.zoomIndependent) {
      w = int32_t(int64_t(w) * d.hZoomPercent / 100);
      h = int32_t(int64_t(h) * d.vZoomPercent / 100);
    }
    KelData size = KvMakeArray(2);
    size = KvAddIntToArray(size, 0, w);
    size = KvAddIntToArray(size, 1, h);
    WpSetDocVar(wp, "DocWindowSize$", size);
    KvFreeData(size);
  }
  if (UPnumVal(kPrefSaveZoom)) setInt(wp, "DocZoom@", d.zoom);
}

void WpSavePrep(WPX* wp) {
  KelData background = WpGetDocVar(wp, "BackgroundSave$");
  bool isBackground = truthOf(background);
  WpFreeDocVar(wp, background);
  if (!isBackground) {
    for (int i = EdTrySearchForBeadType(wp, 1, ED_FIELD_START, 0); i;
         i = EdTrySearchForBeadType(wp, i + 1, ED_FIELD_START, 0)) {
      auto* f = WpBead<EdFieldStartBead>(wp, i);
      if (!(f->fieldFlags & ED_FLD_UPDATE_ON_SAVE)) continue;
      f->fieldFlags |= ED_FLD_OUTDATED;
      wp->fieldsNeedEval = true;
    }
  }
  if (wp->fieldsNeedEval) WpFixOutOfDateFields(wp);
}
