// Bringing a suite document to another revision: find the filter for its kind and
// pair of revisions in the suite's "filters" directory and run it into a fresh
// temporary file. Used by the editors (through the host) to read documents saved by
// older releases, and by the revision filters themselves for embedded documents.
#pragma once

#include <string>

#include "suitedirs.h"  // RuveCorvexDir, RuveTempDir

// The host program's socket, handed to every filter; a macro filter is run by the
// host through it. Empty when there is none.
extern std::string KvSocketName;

// 1 when a filter made a new file (its path in out; the caller deletes it after use),
// 0 when the document needs no conversion, cannot be read, or no filter exists for
// it (out is then the input path). A filter program is a KEL service that gets
// command 1 with [input, output, temporary directory, suite directory, separator,
// host socket]; "<name>.km" is a macro filter that the host runs. A filter that fails
// raises KvError with its error code, text and source.
int FSFilterDocToAnyRev(const std::string& path, std::string& out, int targetRevision);
// The same with the current revision as the target.
int FSFilterDocToCurRev(const std::string& path, std::string& out);

// Name of the filter program from a document's kind and revision to another revision
// (e.g. "wp400500"); revision 320 counts as 400.
std::string FSFilterName(int docType, int fromRevision, int toRevision);

// File suffix of a document kind ("kw", "ks", ...; empty for others) and the
// application id that opens it (-1 for none).
const char* SuffixFromDocType(int docType);
int GetAppidFromDocType(int docType);
// The suffix of a host file kind (empty for others), and the kind of a name's
// suffix after its last "." (0 when there is none or it is not known).
const char* RuveSfxFromType(int kind);
int DocTypeFromName(const char* name);
