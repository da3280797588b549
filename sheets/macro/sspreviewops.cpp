// The print preview's operations as the macro surface reaches them: the module
// installs these when it starts, so the preview built-in opens and steps a real
// preview window.
#include "sspreviewops.h"

#include "kelpreview.h"
#include "sspreview.h"

namespace {

int start(SSX* ctx, PrintRequest* job) { return job ? SSKelPreviewCode(ctx, 1, job, nullptr) : 1; }
int running(SSX* ctx) { return ctx->preview && ctx->preview->previewActive; }
void reformat(SSX* ctx, const char* rangeText) { SSKelPreviewCode(ctx, 3, nullptr, rangeText); }
void showMargins(SSX* ctx, int shown) {
  // The margins' command toggles them: it is asked only for a change.
  if (running(ctx) && (ctx->preview->marginsShown != 0) != (shown != 0)) SSKelPreviewCode(ctx, 9, nullptr, nullptr);
}

const SSPreviewOps kOps = {start,           running,           SSPreviewExit,         reformat,
                           SSPreviewNextPage, SSPreviewPrevPage, SSPreviewNextView,     SSPreviewPrevView,
                           SSPreviewTrueZoomMode, showMargins,   SSPreviewRepaintWindow};

}  // namespace

void ssUsePrintPreview() { ssSetPreviewOps(&kOps); }
