// Material that nothing in a document refers to any more, found before a save:
// footnote bodies whose reference field is gone and header or footer flows that
// no section names are deleted; embedded documents (OBJECT and GRAPHICS beads)
// that no picture or field names are marked so that the save leaves them out.
#pragma once

#include "wpdoc.h"

// One undo step "Delete lost material" when there is any.
void EdDeleteLostMaterial(WPX* wp);
// One undo step "Mark unreferenced objects": every OBJECT and GRAPHICS bead gets
// its skip mark (flag bit 13) exactly when nothing refers to it; an object that
// allows being unreferenced is never marked.
void WpMarkUnreferencedObjects(WPX* wp);
