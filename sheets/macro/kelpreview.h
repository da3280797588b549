// The print preview as the macro surface drives it. The preview itself lives with
// the printing code, which installs its operations here when it is linked in; until
// then the preview built-in refuses with a macro error instead of doing nothing.
#pragma once

#include "prtjob.h"
#include "ssx.h"

struct SSPreviewOps {
  // Starts the preview of the job: 0, or an error code (the pending error texts set).
  int (*start)(SSX* ctx, PrintRequest* job);
  int (*running)(SSX* ctx);
  void (*exit)(SSX* ctx);
  // A range text to preview (reformatted onto it), or null for the whole job again.
  void (*reformat)(SSX* ctx, const char* rangeText);
  void (*nextPage)(SSX* ctx);
  void (*prevPage)(SSX* ctx);
  void (*nextView)(SSX* ctx);
  void (*prevView)(SSX* ctx);
  void (*trueZoom)(SSX* ctx);
  void (*showMargins)(SSX* ctx, int shown);
  void (*repaint)(SSX* ctx);
};
// The operations (null removes them); the table must outlive its use.
void ssSetPreviewOps(const SSPreviewOps* ops);
const SSPreviewOps* ssPreviewOps();
