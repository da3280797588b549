// Cross-reference fields as the layout asks after them.
#pragma once

#include "wpdoc.h"

// 1 when some argument of the field from argument 2 on is "-pageTop" or "-pageBottom".
int WpXRefFieldIsPageBased(WPX* wp, int fieldStart);
// The value of a page-based reference on the page from pageStart to pageEnd: the
// nearest source from the page's top or bottom as runs of text of one face code
// each (task-heap arrays: the texts and their codes), and the source's
// FIELD_START; fieldStart when there is no source ("???") or its value is empty.
int WpEvalPageXRefField(WPX* wp, int fieldStart, WpLoc pageStart, WpLoc pageEnd, int* count, char*** texts,
                        int** faces);
