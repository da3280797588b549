// The document's structured comments (name and value pairs written as "**" lines),
// its custom styles, and the window information record that a read fills.
#pragma once

#include "ssx.h"

// Replaces the value of the comment of that name, or appends a new comment.
void ssDoAddCommentLine(SSX* ctx, const char* name, const char* value);
// Frees the comments (the document is freed).
void ssFreeComments(SSX* ctx);
// Appends a custom style as its text: 1, or 0 when the task heap has no room.
int ssAddCustomStyle(SSX* ctx, const char* style);
int ssCustomStyleCount(SSX* ctx);
// The style's text, or null past the last one.
const char* ssCustomStyle(SSX* ctx, int index);
// Frees the custom styles (the document is freed, or they are replaced).
void freeCustomStyles(SSX* ctx);
// Clears the window information record, keeping its two edit-line switches.
void ssInitWinInfo(SSX* ctx);
