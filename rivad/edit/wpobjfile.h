// Embedded objects and files: the file suffix of each application's documents and
// taking an object's data from a local file.
#pragma once

#include "wpdoc.h"

// The suffix of temporary files of an application type: the host's suffix of the
// application's file type, "obj" for any type not listed.
const char* WpSfxFromAppType(WPX* wp, int appType);

// Gives the OBJECT bead at index the bytes of the file, its read status (0, or
// the system's error code when the file cannot be read) and the file's
// modification time, as the undo step "Read Object"; the object's index.
int WpSnapshotObject(WPX* wp, int object, const char* path);

// The working-file time and read status of an object.
int32_t WpObjectFileTime(const EdObjectBead* object);
int WpObjectReadStatus(const EdObjectBead* object);
