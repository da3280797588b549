// The document's structured comments (name and value pairs written as "**" lines)
// and the window information record that a read fills.
#pragma once

#include "ssx.h"

// Replaces the value of the comment of that name, or appends a new comment.
void ssDoAddCommentLine(SSX* ctx, const char* name, const char* value);
// Frees the comments (the document is freed).
void ssFreeComments(SSX* ctx);
// Clears the window information record, keeping its two edit-line switches.
void ssInitWinInfo(SSX* ctx);
