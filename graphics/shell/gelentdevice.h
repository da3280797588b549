// The display's device lent to a graphic that has none for the length of one call.
// A graphic without a window of its own (one made for another application's document,
// a batch task's) has no device installed: an inset it draws goes into the caller's
// widget, a job it prints into the host's print stream, both through the display's
// device, and whatever was installed comes back after.
#pragma once

#include "gedevice.h"
#include "kvgrdevice.h"

struct GeLentDevice {
  GeDevice kept = geDevice();
  const bool lent = kept.fillRect == nullptr && kept.polyline == nullptr;
  GeLentDevice() {
    if (lent) geInstallDevice(KvGdkDevice());
  }
  ~GeLentDevice() {
    if (lent) geInstallDevice(kept);
  }
  GeLentDevice(const GeLentDevice&) = delete;
  GeLentDevice& operator=(const GeLentDevice&) = delete;
};
