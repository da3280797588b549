// Whether the instance has a selection: a question of the instance's record, which
// the document operations ask before they act on the selection or the cursor.
#include "wpapp.h"
#include "wpdoc.h"

int WpHaveSelection(WPX* wp) {
  return wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
}
