// The editor's part in drawing: the text being edited, the selection marks, the
// outline cursor and the drag read-out, and the painters of slide miniatures and of
// other applications' insets. Installed while the program starts, whenever the editor
// is linked (its library asks the linker for this file), so that everything the
// drawing does in the editor takes them in.
#include "gedrawhooks.h"
#include "gedoc.h"
#include "geinset.h"
#include "gemarks.h"
#include "geoutline.h"
#include "gepage.h"
#include "gestroke.h"
#include "getextedit.h"
#include "getools.h"

namespace {

// An inset of another application: its owner paints it.
int ownerPaints(GE* ge, thing* inset, const int32_t* box) {
  return GERenderOtherInset(ge, box[0], box[1], box[2], box[3], static_cast<const InsetData*>(inset->data)) == 0;
}

bool install() {
  geInstallDrawingHooks({tIsActive, grGetTextEraseColor, geSnapshotTextEdit, noMarks, geDrawOutlineCursor, doReadOut});
  GeInsetPainters& p = geInsetPainters();
  p.miniature = scaleSelfInset;
  p.otherInset = ownerPaints;
  return true;
}

}  // namespace

[[gnu::visibility("hidden")]] extern const bool geEditorDrawingInstalled;
const bool geEditorDrawingInstalled = install();
