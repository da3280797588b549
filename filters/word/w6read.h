// Opening the input and reading its tables in a fixed order, with a progress
// report before each.
#pragma once

struct FilterGlobal;

// Opens inputPath (a plain Word 6 file, or a compound file with "WordDocument")
// and reads it; failures end the call.
int ReadInputFile(FilterGlobal* g);
// The same for a document held as the storage in embeddedStorage.
int ReadEmbeddedWordStorage(FilterGlobal* g);
int ReadTableS(FilterGlobal* g);
