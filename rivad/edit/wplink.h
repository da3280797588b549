// The file a linked inset field refers to: its name taken from the field's
// arguments, and whether it is a web address rather than a file.
#pragma once

#include "wpdoc.h"

// Answers a new task-heap copy of the field's linked file name (the caller frees
// it with TaskFree), or nullptr when the field names none. *isUrl is set to 1 for
// an "http://" address; *code to 0 (no evaluation error arises from the name alone).
char* WpEvalLinkFileFieldName(WPX* wp, const EdFieldStartBead* field, int* isUrl, int* code);
