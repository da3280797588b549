// fromil: the conversion kit's input module for Interleaf ASCII documents of the
// versions before 8.0. The newer reader's module reads them; this one checks
// the document's version and writes its own stream head.
#pragma once

int IilOldReadInput();
// The check of the file's head: 0 for a document of an older version, else the
// error code (8, with its message recorded for the driver).
int IilOldCheckFileID();
