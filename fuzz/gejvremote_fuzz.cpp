// The requests a remote display client sends a graphics window it shows: whatever
// value a KEL data text reads as goes, as the argument array, to the client's expose,
// resize, scroll and mouse requests on a graphic with a rectangle on its page whose
// drawing is streamed back. A request ends in a result or a macro error: never a
// crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gejava.h"
#include "gemouse.h"
#include "geshell.h"
#include "grkeys.h"
#include "kelfuzzvalue.h"
#include "kvjava.h"

namespace {

GE* remoteGraphic() {
  GE* ge = grMainInit(78, 0, 1);
  if (!ge) return nullptr;
  initGE(ge, 1);
  grDeviceInit(ge);
  ge->zoomX = ge->zoomY = 1000;
  const int32_t window[4] = {0, 0, 9999, 9999};
  std::memcpy(ge->winRect, window, sizeof window);
  std::memcpy(ge->workRect, window, sizeof window);
  ge->shell = ge;  // drawing goes to the recording-free device: only the stream sees it
  geInstallDevice({});
  geSetRemote(ge, true);
  ThingAttr attr = ge->defAttr;
  thing* t = makeThing(ge, RECTANGLE, &attr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  const Point corners[5] = {{1000, 1000}, {3000, 1000}, {3000, 2000}, {1000, 2000}, {1000, 1000}};
  std::memcpy(pts, corners, sizeof corners);
  t->paths[0] = {5, 0, pts, nullptr};
  t->npaths = 1;
  calcExtents(ge, t);
  tAddToPaintList(ge, t, -1, 0);
  return ge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KelData value;
  if (!KelFuzzValue(data, size, &value)) return 0;
  GE* ge = remoteGraphic();
  if (!ge) {
    KvFreeData(value);
    return 0;
  }
  try {
    KvErrorCatcher catcher;
    KelData result = KV_NULL;
    grJvResize(ge, value, &result);
    KvFreeData(result);
    grJvExpose(ge, value, &result);
    KvFreeData(result);
    for (unsigned code = 7316; code <= 7325; code++) {
      grClientScroll(ge, code, value, &result);
      KvFreeData(result);
    }
    grMouseAction(ge, value, &result);
    KvFreeData(result);
  } catch (const KelMacroError&) {
  } catch (const KvException&) {
    // A value of the wrong kind for a request: the macro caller reports it.
  }
  geSetRemote(ge, false);
  ge->shell = nullptr;
  grFreeGraphic(ge);
  KvFreeData(value);
  KvJavaClearNotices();
  return 0;
}
