// Cross-reference fields as the layout asks after them.
#pragma once

#include "wpdoc.h"

// 1 when some argument of the field from argument 2 on is "-pageTop" or "-pageBottom".
int WpXRefFieldIsPageBased(WPX* wp, int fieldStart);
