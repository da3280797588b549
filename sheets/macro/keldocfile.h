// The document file built-ins beyond the save: renaming the document, writing a
// local copy, deleting its file, its information words and modified state, and the
// refused obsolete shared-file texts.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelRename(SSX* ctx, KelData args);      // 1008 [path, title mode, group, others, read-only]
KelData SSKelWriteLocal(SSX* ctx, KelData args);  // 1037 [path, revision, local-copy flag]
KelData SSKelDeleteDoc(SSX* ctx);                 // 1111
// The window's File > Save As: the name asked in the host's dialog, the document
// renamed to it and saved there, the window titled by it; a failed save gives the
// document its old name back and tells the user why.
KelData SSKelSaveAsFromWindow(SSX* ctx, KelData);
// The window's File > Save and Ctrl+S: the document saved to its file; a failure is
// told in an alert naming the file.
KelData SSKelSaveFromWindow(SSX* ctx, KelData);
// The window's File > Print: the print job of the page set-up, its PostScript
// written beside the document (its name with ".ps"), which the status line names;
// a failure is told in an alert.
KelData SSKelPrintFromWindow(SSX* ctx, KelData);
KelData SSKelDocInfo(SSX* ctx, KelData args);     // 1009 [operation, info]
// 1180 [path, ignored], read-only flag, reload option; 1085. Both reload the
// document from its file; the open takes the new file's lock first.
KelData SSKelOpenFile(SSX* ctx, KelData args, KelData readOnly, KelData reload);
KelData SSKelRevert(SSX* ctx);
// Loads the document again from its file: 0 or the load's error.
int SSRevert(SSX* ctx, int reload);
KelData SSKelDocMod(SSX* ctx);                    // 1006 -> [1 modified, else 0]
KelData SSKelHitMod(SSX* ctx, KelData flag);      // 1016
// 1014 and 1029: a macro call never ends its task; refused as "Macro not supported".
[[noreturn]] KelData SSKelDocStr(SSX* ctx);
