// The host's filter form: runs an import filter library's entry on one file with
// the full callback table.
#pragma once

#include <string>

#include "xlt.h"

// The arguments after "filter": [options] <library> <in> <out>. Returns the exit
// status: 0 when the entry returned 0, 1 when it did not or could not be run, 2
// for bad use.
int KvFilterMain(int argc, char** argv);

// The compound-file entries of a filter's callback table, as this form fills them:
// 14 (a fast-saved file is converted), 16 and 17 (compound files opened and created
// over the platform's layer) and 26 (an embedded object converted by the filter
// that reads it, taken from filterDir beside the calling filter).
void KvFilterStorageEntries(ofShlibFuncInfo* table, const std::string& filterDir);
