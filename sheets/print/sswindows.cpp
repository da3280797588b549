/*
 * Builds window titles, computes window sizes and places, and tracks which window of a context is
 * current and which is active. The geometry functions keep no state and work from their arguments
 * alone. The current window is stored in the context itself, while the active one is an index in a
 * map here; choosing an active window does not make it current until SSResetCurWin runs.
 */
#include "sswindows.h"

#include <algorithm>
#include <map>

#include "xlt.h"

void ssGetWinTitle(const SSX* ctx, int w, std::string* title, std::string* iconTitle) {
  const bool readOnly = ctx->readOnly || !ctx->writable;
  const std::string prefix = readOnly ? XLT("(Read Only) ") : "";
  const std::string text = ctx->title ? ctx->title : "";
  const std::string name = ctx->dispName ? ctx->dispName : "";
  if (w < 1) {
    *iconTitle = name;
    *title = prefix + text;
  } else {
    *iconTitle = name + ":" + std::to_string(w);
    *title = prefix + text + ":" + std::to_string(w);
  }
}

int ssRowHeaderChars(int charWidthPx) {
  if (charWidthPx <= 0) return 7;
  // Width 6 makes 42 pixels and keeps 7 characters; width 4 makes 28 and gives 36 / 4 = 9.
  return 7 * charWidthPx > 35 ? 7 : 36 / charWidthPx;
}

SSWinGeometry ssFirstWindowGeometry(const SSWinGeometry& profile, const SSWinGeometry* stored, int charWidth,
                                    int charHeight) {
  SSWinGeometry g = profile;
  if (stored) {
    g.width = stored->width;
    g.height = stored->height;
  }
  // Tested after the stored size is taken, so a stored width of 0 becomes 90 characters, not the
  // profile's width.
  if (g.width <= 0) g.width = 90 * charWidth;
  if (g.height <= 0) g.height = 24 * charHeight;
  return g;
}

SSWinGeometry ssMinimumWindowSize(int rowHeaderChars, int digitWidth, int lineHeight) {
  SSWinGeometry g;
  g.width = (rowHeaderChars + 61) * digitWidth;
  g.height = 6 * lineHeight;
  return g;
}

SSWinGeometry ssFitWindowToScreen(SSWinGeometry g, int screenWidth, int screenHeight) {
  // The size is cut first because the place depends on it: on a screen 1000 wide, width 1200 at x
  // 50 becomes width 1000 at x 0.
  g.width = std::min(g.width, screenWidth);
  g.height = std::min(g.height, screenHeight);
  g.x = std::max(0, std::min(g.x, screenWidth - g.width));
  g.y = std::max(0, std::min(g.y, screenHeight - g.height));
  return g;
}

SSFrameGeometry ssFrameGeometry(const SSWinGeometry& mils, const SSWinGeometry& minMils, int widthPels,
                                int widthMils, int heightPels, int heightMils) {
  // The 64-bit product keeps large sizes from overflowing before the division; zero and negative
  // values become 0.
  auto xp = [&](int m) { return m > 0 ? static_cast<int>(int64_t(m) * widthPels / widthMils) : 0; };
  auto yp = [&](int m) { return m > 0 ? static_cast<int>(int64_t(m) * heightPels / heightMils) : 0; };
  SSFrameGeometry f;
  f.x = xp(mils.x);
  f.y = yp(mils.y);
  f.workWidth = xp(mils.width);
  f.workHeight = yp(mils.height);
  f.shellWidth = f.workWidth + SS_SCROLL_BAR_PIXELS;
  f.shellHeight = f.workHeight + SS_SCROLL_BAR_PIXELS + SS_TAB_BAR_PIXELS;
  f.minWidth = xp(minMils.width) + SS_SCROLL_BAR_PIXELS;
  f.minHeight = yp(minMils.height) + SS_TAB_BAR_PIXELS + SS_SCROLL_BAR_PIXELS;
  return f;
}

namespace {
std::map<const SSX*, int>& activeWins() {
  static std::map<const SSX*, int> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
}  // namespace

void SSSetCurWin(SSX* ctx, int index) {
  if (!ctx->wins || index < 0 || index >= ctx->nWins) return;
  ctx->curWinIndex = int16_t(index);
  // This points into the window table, so it must be set again if the table moves.
  ctx->curWin = &ctx->wins[index];
  ctx->curWin->activeEdit = &ctx->curWin->editLines[0];
}

void SSResetCurWin(SSX* ctx) { SSSetCurWin(ctx, ssActiveWin(ctx)); }

int ssActiveWin(const SSX* ctx) {
  auto it = activeWins().find(ctx);
  const int index = it == activeWins().end() ? 0 : it->second;
  // An index past a table that has shrunk falls back to 0 without changing the stored one.
  return index < ctx->nWins ? index : 0;
}

void ssSetActiveWin(SSX* ctx, int index) {
  if (index >= 0 && index < ctx->nWins) activeWins()[ctx] = index;
}
