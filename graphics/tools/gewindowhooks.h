// What the editing operations and the tools ask of the window above them: the tool
// palette and the colour ribbon shown again, the rulers' indents and the page bar,
// the scroll bars and the viewport, the remote client's window, a new graphic made
// with the user's profile, the user's name, rotate mode, user units, and the pixel
// editor's programs. The shell installs its operations when the program starts,
// whenever it is linked; without it (no window) there is nothing to show, nothing
// scrolls, no client is remote, no graphic is made, user units are document units
// and no image is edited or converted.
#pragma once

#include <cstdint>

struct GE;
struct thing;

struct GeWindowHooks {
  void (*setPalette)(GE* ge, int mode);
  void (*setPaletteTool)(GE* ge, int tool);
  void (*loadColormapIntoRibbon)(GE* ge);
  void (*geSetRulerIndentInfo)(GE* ge);
  void (*geReSetRulerIndentInfo)(GE* ge);
  void (*update_page_info)(GE* ge);
  void (*newScrollBars)(GE* ge, int redraw, int push);
  // The view moved by dx, dy (document units): 1 when it moved.
  int (*vpCtl)(GE* ge, int32_t dx, int32_t dy);
  // The scroll bars set to the view: 1 when there is a window.
  int (*geModifyWin)(GE* ge);
  void (*grZoomToFit)(GE* ge, int dx, int dy);
  bool (*geIsRemote)(GE* ge);
  void* (*geJavaInsetCanvas)(int width, int height);
  void (*geJavaSendCanvas)(GE* ge, void* canvas, const int32_t* rect);
  void (*gJavaClearForText)(GE* ge, thing* text);
  void (*gePackagePageInfoForJava)(GE* ge);
  GE* (*grMainInit)(int memoryTask, int task, int mainGraphic, int gfxId);
  char* (*GEFetchUserName)(GE* ge);
  void (*subRot)(GE* ge);
  int32_t (*grUnitsToDots)(GE* ge, double units);
  // The pixel editor started on the file: its process number; 1 or less when none was.
  int (*bitmap_edit)(GE* ge, const char* name, const char* path);
  // A one-bit image made an eight-bit one with a colour map of its own: 1, and the
  // map's number.
  int (*mono_to_color)(GE* ge, const uint8_t* src, uint8_t* dst, int width, int height, int* mapId);
};

// The table in force. The module's own: kept out of its export table.
[[gnu::visibility("hidden")]] const GeWindowHooks& geWindowHooks();
// Installs a table; a null entry leaves that operation as it is.
[[gnu::visibility("hidden")]] void geInstallWindowHooks(const GeWindowHooks& hooks);
