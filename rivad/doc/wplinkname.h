// The file name a link field shows, which the writer asks of every link it saves.
#pragma once

#include <string>

#include "wpdoc.h"

// Answers a new task-heap copy of the field's linked file name (the caller frees
// it with TaskFree), or nullptr when the field names none. *isUrl is set to 1 for
// an "http://" address; *code to 0, or 19472 when the name comes from an
// "-htmlImg" option that has no value.
char* WpEvalLinkFileFieldName(WPX* wp, const EdFieldStartBead* field, int* isUrl, int* code);
// Whether the name is an "http://" address (any case).
bool WpIsHttpName(const char* s);
// A task-heap copy of the text, freed with TaskFree.
char* WpTaskCopy(WPX* wp, const std::string& s);
