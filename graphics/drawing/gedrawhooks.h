// What the drawing asks of the editor above it: whether a thing is the text being
// edited (the editing draws it, not the thing's own routine), the colour that text
// erases its box with, the edited text stored back into its thing before a repaint,
// the selection marks put back after one, the outline view's cursor, and the size
// read-out shown while a thing is dragged. The editor installs its operations when it
// is linked; without it (a program that only draws documents) no text is being
// edited, nothing is selected, and no outline cursor or read-out is shown.
#pragma once

#include <cstdint>

struct GE;
struct thing;

struct GeDrawingHooks {
  int (*tIsActive)(GE* ge, const thing* t);
  // 1 and the colour when the text being edited erases its box; 0 and colour 0 else.
  int (*grGetTextEraseColor)(GE* ge, const thing* box, int* colour);
  void (*geSnapshotTextEdit)(GE* ge, int store);
  void (*noMarks)(GE* ge, int toggle, int draw);
  void (*geDrawOutlineCursor)(GE* ge);
  // The position (and with twoPoint the size) of a device rectangle x0, y0, x1, y1
  // shown while dragging (mode 2).
  void (*doReadOut)(GE* ge, int mode, int twoPoint, const int32_t* r);
};

// The table in force. The module's own: kept out of its export table.
[[gnu::visibility("hidden")]] const GeDrawingHooks& geDrawingHooks();
// Installs a table; a null entry leaves that operation as it is.
[[gnu::visibility("hidden")]] void geInstallDrawingHooks(const GeDrawingHooks& hooks);
