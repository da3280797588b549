// Profile settings. Every read starts from the value each setting had, so a code
// the profile leaves empty keeps it, except where a setting has a fixed start.
#include "ssprofile.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dedirexp.h"
#include "isrlinks.h"
#include "movefix.h"
#include "partload.h"
#include "recalc.h"
#include "rowheight.h"
#include "sheetstore.h"
#include "sshost.h"
#include "startup.h"
#include "textimport.h"
#include "uifiles.h"
#include "uisvc.h"

int SSAutoSavePeriod = -1, SSAutoSaveEnabled = 0;
int SSLinkPollPeriod = 10, SSLinkPollEnabled = 1;
int SSCursorMovement = 0;
int16_t SSSelectCornerButtonOff = 0, SSUseOpenCellForRanges = 0, SSdragCopyPaste = 1, chartNavigate = 0;
int SSCalcEvalTextAsZero = 0, SSShowNamedViews = 0;
int SSCalcBackgroundTime = 0, SSCalcAllowMacros = 0;
int SSUseCursorColor = 0;
unsigned long SSCursorColorPixel = 0;
char SSEditTypeFaceStr[1025] = "";
char SSGridLineColorName[1025] = "Grey 75";
int SSRemoteClient = 0;

const int sspreflist[] = {5322, 7378, 5271, 5269, 5260, 7379, 7380, 2095, 7415, 7382, 7383, 7384, 7416, 7417,
                          2091, 2081, 7419, 7420, 7421, 7422, 5321, 2061, 2087, 2088, 2067, 2068, 2069, 2064,
                          2072, 2075, 2085, 2086, 2092, 2102, 0};

namespace {

// The value of a code in a work buffer of the profile's line size.
struct Value {
  // Longer values are cut to 1024 characters.
  char text[1025];
  explicit Value(int code) { std::snprintf(text, sizeof text, "%s", GetProfileByCode(code)); }
  bool empty() const { return !text[0]; }
};

// integer rule: strtol; empty leaves the setting; no number gives 0.
template <class T>
void integer(int code, T* setting) {
  // Leading digits are enough: "12abc" sets 12.
  Value v(code);
  if (!v.empty()) *setting = T(std::strtol(v.text, nullptr, 10));
}
template <class T>
void integerSwitch(int code, T* setting) {
  // Any non-zero number, negative ones included, is stored as 1; a text without a number switches
  // the setting off.
  Value v(code);
  if (!v.empty()) *setting = std::strtol(v.text, nullptr, 10) != 0 ? 1 : 0;
}

// number rule: strtod, changed only when a number was read; a switch.
template <class T>
void number(int code, T* setting) {
  // For an empty or non-numeric text strtod leaves end at the start, so the setting stays.
  // Fractions count here: "0.5" switches on, while integerSwitch would read it as 0.
  Value v(code);
  char* end;
  double d = std::strtod(v.text, &end);
  if (end != v.text) *setting = d != 0 ? 1 : 0;
}
// number without the read check: a text that is no number gives 0. A profile that
// does not set the code keeps the setting: with no profile at all the editors would
// be hidden and nothing could be typed into a sheet.
template <class T>
void numberUnchecked(int code, T* setting) {
  Value v(code);
  if (v.empty()) return;
  *setting = std::strtod(v.text, nullptr) != 0 ? 1 : 0;
}
// scanned rule: "%d", empty or unparsable counting as 0.
int scanned(int code) {
  Value v(code);
  // An empty text makes sscanf return EOF and an unparsable one 0, so only a result of 1 is
  // accepted.
  int n = 0;
  if (std::sscanf(v.text, "%d", &n) != 1) n = 0;
  return n;
}

// Every window is drawn again in full.
void markAllWindows(SSX* ctx) { SSRequestDisplayUpdate(ctx); }

}  // namespace

void set_cursormovement(void*, int value) { SSCursorMovement = value == 1 || value == 2 ? value : 0; }

// The old values are kept first, so that after reading only real changes cause a redraw, a
// recalculation or a refresh of the sheets. The result tells of the two timer periods alone, not
// of other changed settings.
int SSGetProfileInfo(SSX* ctx) {
  const int oldAutoSave = SSAutoSavePeriod, oldLinkPoll = SSLinkPollPeriod;
  const int oldGrid = SSGridStyle, oldZero = showZeroValues;
  const int oldTextZero = SSCalcEvalTextAsZero, oldNamedViews = SSShowNamedViews;

  {
    Value v(5322);
    // The profile holds minutes, the setting seconds: 5 becomes 300, 90 is held to 60 and becomes
    // 3600, and empty, zero or negative becomes -1, which also disables the timer.
    int minutes = v.empty() ? 0 : int(std::strtol(v.text, nullptr, 10));
    minutes = std::clamp(minutes, 0, 60);
    SSAutoSavePeriod = minutes ? minutes * 60 : -1;
    SSAutoSaveEnabled = SSAutoSavePeriod >= 1;
  }
  {
    Value v(7378);
    // Empty means 10 seconds here, while 0 or a negative number turns polling off.
    int seconds = v.empty() ? 10 : int(std::strtol(v.text, nullptr, 10));
    SSLinkPollPeriod = std::max(seconds, 0);
    SSLinkPollEnabled = SSLinkPollPeriod != 0;
  }
  // Reset before reading, so an empty code returns to 32 instead of keeping the last delimiter.
  SSAsciiDelimiter = 32;
  integer(5271, &SSAsciiDelimiter);
  {
    // Empty and out-of-range numbers both end as style 2; a text without a number reads as 0 and
    // selects style 0.
    int style = 2;
    integer(5269, &style);
    SSGridStyle = style == 1 ? 1 : style == 0 ? 0 : 2;
  }
  {
    int move = 0;
    integer(5260, &move);
    set_cursormovement(nullptr, move);
  }
  integerSwitch(7379, &showZeroValues);
  integerSwitch(7380, &SSUseCopiedAttrs);
  integerSwitch(2095, &SSSelectCornerButtonOff);
  integerSwitch(7415, &SSUseOpenCellForRanges);
  integerSwitch(7382, &SSdragCopyPaste);
  integerSwitch(7383, &chartNavigate);
  integerSwitch(7384, &SSAutoResizeRows);
  integerSwitch(7416, &SSMoveUsingRangeSides);
  if (SSGridStyle != oldGrid || showZeroValues != oldZero) markAllWindows(ctx);
  ssSetPrintProfiles();
  std::snprintf(SSEditTypeFaceStr, sizeof SSEditTypeFaceStr, "%s", GetProfileByCode(7417));
  number(2091, &SSRecursiveUpdateExtLink);

  // For a remote client the three calculation switches are fixed and their codes 2081, 7419 and
  // 7420 are not read.
  if (SSRemoteClient) {
    SSBackCalcEnabled = 1;
    SSCalcVisibleCellsOnly = 0;
    SSCalcOnDisplay = 0;
  } else {
    Value scope(2081);
    // A scope other than empty or "2" sets only the visible-cells switch and leaves the other two
    // as they were. Otherwise 7419 and 7420 are read and the visible-cells switch follows from
    // them: it is 1 only with calculation on display on and background calculation off.
    if (!scope.empty() && std::strcmp(scope.text, "2") != 0) {
      number(2081, &SSCalcVisibleCellsOnly);
    } else {
      number(7419, &SSBackCalcEnabled);
      number(7420, &SSCalcOnDisplay);
      SSCalcVisibleCellsOnly = SSCalcOnDisplay && !SSBackCalcEnabled ? 1 : 0;
    }
  }
  number(7421, &SSRtInsertOnDisplay);
  number(7422, &SSCalcShowObsVals);
  // This one goes into the context, so it holds for this task only.
  integer(5321, &ctx->recordEntry);
  number(2061, &SSCalcEvalTextAsZero);
  numberUnchecked(2087, &SSShowEditline);
  numberUnchecked(2088, &SSShowInCellEditline);
  number(2067, &SSCalcTypeConversion);
  SSShowNamedViews = scanned(2068);
  SSPrefixText = scanned(2069);
  if (Value na(2064); !na.empty()) {
    // The old text is freed, so SSArrayFormNAStr must be null or come from malloc; an empty code
    // keeps it.
    std::free(SSArrayFormNAStr);
    SSArrayFormNAStr = strdup(na.text);
  }
  {
    // Stored as a number, not as a switch: the fraction is dropped, and a text without a number
    // changes nothing.
    Value v(2072);
    char* end;
    double d = std::strtod(v.text, &end);
    if (end != v.text) SSCalcBackgroundTime = int(d);
  }
  number(2075, &SSRtNoAutoSubscribe);
  number(2085, &SSCalcOptimal);
  // The document carries its own copy of the flag, brought into line at every read, changed or
  // not.
  if (ctx->doc) {
    if (SSCalcOptimal)
      ctx->doc->calcFlags[2] |= CALC3_OPTIMAL;
    else
      ctx->doc->calcFlags[2] &= uint8_t(~CALC3_OPTIMAL);
  }
  number(2086, &SSCalcAllowMacros);
  {
    // A colour as "r g b" (0..255 each); the pixel is the 24-bit true-colour value.
    Value v(2092);
    // All three numbers must be read, else the cursor colour is switched off and the old pixel
    // stays. "255 128 0" gives 16744448; a component of 300 counts as 255.
    int r, g, b;
    SSUseCursorColor = std::sscanf(v.text, "%d %d %d", &r, &g, &b) == 3;
    if (SSUseCursorColor)
      SSCursorColorPixel = (unsigned long)((std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) |
                                           std::clamp(b, 0, 255));
  }
  {
    Value v(2102);
    std::snprintf(SSGridLineColorName, sizeof SSGridLineColorName, "%s", v.empty() ? "Grey 75" : v.text);
  }

  // Waits until the calculation settings above have been read, so that the recalculation does not
  // run with old values.
  if (SSCalcEvalTextAsZero != oldTextZero && ctx->doc) ReCalc(ctx, 1);
  if (SSShowNamedViews != oldNamedViews) {
    SSPlatesDisplayIsOutOfDate(ctx, -1);
    markAllWindows(ctx);
  }
  // Keeps the two from both being off: without calculation on display, background calculation is
  // switched on whatever 7419 said.
  if (!SSCalcOnDisplay) SSBackCalcEnabled = 1;
  // Both timers start again from now on every read, even when their periods are unchanged.
  ssSetAutoSaveAndLinkPoll(ctx);
  return SSAutoSavePeriod != oldAutoSave || SSLinkPollPeriod != oldLinkPoll ? 1 : 0;
}

void ssSetAutoSaveAndLinkPoll(SSX* ctx) {
  // One clock reading serves both timers, so their periods count from the same moment.
  const double now = ssGetCurrentTime();
  ssSetAutoSave(ctx, &now);
  ssSetLinkPoll(ctx, &now);
}

namespace {
// Disarming leaves the due time untouched, so a reader must test the flag first, as ssNextTimeout
// does. Arming drops the start to a whole millisecond: from 1000.1239 with 300 seconds the due
// time is 1300.123.
void arm(const double* when, int enabled, int periodSeconds, int32_t* flag, int64_t* periodMs, double* due) {
  if (!enabled) {
    *flag = 0;
    *periodMs = 0;
    return;
  }
  const double now = when ? *when : ssGetCurrentTime();
  *flag = 1;
  *periodMs = int64_t(periodSeconds) * 1000;
  *due = std::floor(now * 1000.0) / 1000.0 + periodSeconds;
}
}  // namespace

void ssSetAutoSave(SSX* ctx, const double* now) {
  arm(now, SSAutoSaveEnabled, SSAutoSavePeriod, &ctx->autoSaveOn, &ctx->autoSavePeriodMs, &ctx->autoSaveDue);
}

void ssSetLinkPoll(SSX* ctx, const double* now) {
  arm(now, SSLinkPollEnabled, SSLinkPollPeriod, &ctx->linkPollOn, &ctx->linkPollPeriodMs, &ctx->linkPollDue);
}

void ssSetIntervalReCalc(SSX* ctx, const double* now) {
  if (!ctx->doc || ctx->doc->calcMode != 2) return;
  const double t = now ? *now : ssGetCurrentTime();
  // The interval is in milliseconds and the due time falls on a whole second: 100.7 with an
  // interval of 2500 gives 103.2, stored as 103.
  ctx->intervalDue = std::trunc(t + ctx->doc->calcInterval / 1000.0);
}
