// Bringing a suite document to another revision: find the filter program for its
// kind and pair of revisions in the suite's "filters" directory and run it into a
// fresh temporary file. Used by the editors (through the host) to read documents
// saved by older releases.
#pragma once

#include <string>

#include "suitedirs.h"  // RuveCorvexDir, RuveTempDir

// 1 when a filter made a new file (its path in out; the caller deletes it after use),
// 0 when the document needs no conversion, cannot be read, or no filter exists for
// it (out is then the input path). A filter that fails raises KvError with its exit
// status and the filter's path.
int FSFilterDocToAnyRev(const std::string& path, std::string& out, int targetRevision);
// The same with the current revision as the target.
int FSFilterDocToCurRev(const std::string& path, std::string& out);

// Name of the filter program from a document's kind and revision to another revision
// (e.g. "wp400500"); revision 320 counts as 400.
std::string FSFilterName(int docType, int fromRevision, int toRevision);
