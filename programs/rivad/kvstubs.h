// The stand-alone layer of the Dedir conversion programs: no host program is
// present, so a path of the Dedir library that needs the host stops the program
// with "<name> called" on standard error and exit status 1. Also the instance the
// programs work on and the end of each program with its status.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "wpdoc.h"
#include "wpread.h"

// KvStubCalled (ofruntime.h) ends the program: "<name> called" and a newline on
// standard error, status 1.
#include "ofruntime.h"

// Puts the stops in the places of the library where the host would act (the
// upgrader of revision-2 documents) and reads the programs' profile, the file that
// the environment variable KV_STANDALONE_PROFILE names, which UPbyName answers from.
constexpr const char* kStandaloneProfileVariable = "KV_STANDALONE_PROFILE";
void KvInstallStandaloneStubs();

// The program's one document instance, with pooled attributes ready.
WPX* KvStandaloneInstance();
void KvFreeStandaloneInstance(WPX* wp);

// An exit status for a suite status: the status itself when it fits the 1..255 an
// exit status can carry, else 1, so that no failure ever exits with 0.
int KvExitStatus(int status);

// The system's text for the reason a read of a document failed with this status (a
// file that did not open: "Permission denied"), or null when the status is no
// system error.
const char* KvSystemReason(int status);

// Reads the program's input document into the instance. A document it cannot read
// ends the program: the program's name, the file and the reader's message (with
// the line it stopped at) on standard error, and the status of KvExitStatus. A file
// read as text that holds bytes no text has ends it too, with kWpNotDocumentNorText
// and status 1.
void KvReadInputDocument(const char* program, const char* path, WPX* wp, WpReadInfo* info);

// A converter's output, written beside its target and put in the target's place
// only when the whole of it is written: a conversion that fails, or a program that
// ends on the way (exit), leaves the target as it was and no new file. Begin gives
// the stream (null, with the reason in errno, when none can be made); Commit puts
// it in place and answers 0, else the errno of the step that failed.
FILE* KvBeginOutput(const std::string& path);
int KvCommitOutput();
// Drops the output begun, leaving the target as it was.
void KvAbandonOutput();

// Says on standard error what a conversion left out, a line for each count above
// 0: "<program>: Not converted: <count> <what>".
void KvNoteLosses(const char* program, std::initializer_list<std::pair<int, const char*>> lost);

// The headers and footers of the document that hold text, which a conversion of
// the flow alone leaves out, and how its note names them.
int KvCountHeadersFooters(WPX* wp);
inline constexpr const char* kKvHeadersFooters = "headers and footers";

// How a conversion's note names the list labels it could not bring up to date
// (WpEvaluateListLabels), which show the value they were read with.
inline constexpr const char* kKvOutdatedFields = "fields out of date";
