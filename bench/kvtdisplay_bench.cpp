// Drawing rich text on the screen: a 2,000-character paragraph of Times drawn with
// dispTx into a pixmap of the X server on DISPLAY, and in the same run the same
// lines with one gdk_draw_text each at the places the layout gives (the limit of
// any screen-font drawing). ratio = dispTx time / gdk_draw_text time, to stay at or
// under 3. Both wait for the server to finish each drawing.
#include <benchmark/benchmark.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtdisplay.h"
#include "kvtscreenhooks.h"
#include "suitedirs.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Line {
  int x, y;
  std::string bytes;
};

void DrawParagraph(benchmark::State& state) {
  if (!gdk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X display on DISPLAY");
    return;
  }
  Dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  kvtInstallScreenHooks();
  WidgetBlackpixel = BlackPixel(Dpy, DefaultScreen(Dpy));
  WidgetWhitepixel = WhitePixel(Dpy, DefaultScreen(Dpy));
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  int flag = 0;
  kvtInitFonts(&flag);
  const int W = 800, H = 900;
  GdkPixmap* pixmap = gdk_pixmap_new(nullptr, W, H, gdk_visual_get_system()->depth);
  kvtInitGCs(pixmap);
  const std::string para =
      "The quick brown fox jumps over the lazy dog, and well-behaved words break between "
      "one another when a line runs out of room, so that the paragraph fills its frame. ";
  std::vector<uint16_t> chars;
  while (chars.size() < 2000) chars.insert(chars.end(), para.begin(), para.end());
  chars.resize(2000);
  Kvtext t;
  std::memset(&t, 0, sizeof t);
  insChars(&t, chars.data(), 0, int(chars.size()));
  Point pts[5] = {{200, 200}, {10200, 200}, {10200, 11800}, {200, 11800}, {200, 200}};
  path p{5, 0, pts, nullptr};
  TxOutline o{1, &p};
  kvtSetBounder(&t, &o, 0, 0, 0, 0, nullptr, nullptr);
  if (char* err = dispTx(nullptr, pixmap, &t, nullptr)) {
    state.SkipWithError(err);
    freeErrString(err);
    return;
  }
  // The lines as the layout placed them, for the peer.
  std::vector<Line> lines;
  Point pen = t.pos;
  for (int i = 0; i < t.length; i++) {
    const PerChar& r = t.perChars[i];
    pen = {pen.x + r.penShift.x + r.spacing.x, pen.y + r.penShift.y + r.spacing.y};
    if (i == 0 || r.penShift.y != 0)
      lines.push_back({milsToPix(pen.x + r.offset.x, ScreenRes), milsToPix(pen.y + r.offset.y, ScreenRes), ""});
    lines.back().bytes += char(t.chars[i]);
    pen = {pen.x + r.advanceVector.x, pen.y + r.advanceVector.y};
  }
  GdkFont* font = static_cast<GdkFont*>(t.runs[0].screenMetrics->font);
  GdkGC* gc = gdk_gc_new(pixmap);
  double engine = 0, peer = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    char* err = dispTx(nullptr, pixmap, &t, nullptr);
    XSync(Dpy, False);
    auto t1 = Clock::now();
    freeErrString(err);
    for (const Line& l : lines) gdk_draw_text(pixmap, font, gc, l.x, l.y, l.bytes.data(), int(l.bytes.size()));
    XSync(Dpy, False);
    auto t2 = Clock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    peer += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["dispTx_us"] = engine / n * 1e6;
  state.counters["gdk_draw_text_us"] = peer / n * 1e6;
  state.counters["lines"] = double(lines.size());
  state.counters["ratio"] = peer > 0 ? engine / peer : 0;
  gdk_gc_unref(gc);
  dkvtext(&t);
  gdk_pixmap_unref(pixmap);
}
BENCHMARK(DrawParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
