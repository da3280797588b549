// Whether the instance has a selection: in a file of its own, so that the editing
// core's callers in the converters take nothing else of the application layer.
#include "wpapp.h"
#include "wpdoc.h"

int WpHaveSelection(WPX* wp) {
  return wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
}
