// The host's macros that the Dedir module's insets and links call by name: the
// fetch of a web address into a local file, the application table (names, ids and
// the application of a document type) and the start of a macro from a command text.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"

// "WWW_FETCH_URL@" (URL, local path, …): the address fetched into the path; a failed
// fetch raises its system error with the URL and leaves no file behind.
KelData KvWwwFetchUrl(KelData args);
// "KV_APP_NAME_FROM_TYPE$" (type) → name, or null for an unknown type;
// "KV_APP_TYPE_FROM_NAME$" (name, any case) → type, 0 for none;
// "KV_APP_ID_FROM_TYPE$" (type) → the application's id, 0 for none;
// "KV_APP_TYPE_FROM_ID$" (id) → type, 0 for none;
// "KV_APP_TYPE_FROM_DOC_TYPE@" (document type) → the type of the application whose
// native document it is, 0 for none.
KelData KvAppNameFromType(KelData args);
KelData KvAppTypeFromName(KelData args);
KelData KvAppIdFromType(KelData args);
KelData KvAppTypeFromId(KelData args);
KelData KvAppTypeFromDocType(KelData args);
// "new_inset_filename@" (application id) → the template a new embedded document of
// that application starts from: "templates/inset.<suffix of its documents>" in the
// suite directory; null for an application without documents of its own or with
// no suite directory. Whether the file is there is the caller's to check.
KelData KvNewInsetFilename(KelData args);
// "WP_RUN_MACRO$" (command, wait): the command split as a field method is (blanks
// between arguments, double quotes around one with backslash escapes for a quote
// or a backslash), its first word the macro and the others its text arguments,
// started as a macro task. With wait the task's status; without, a task number
// (from 1), or -1 when the macro cannot start.
KelData KvWpRunMacro(KelData args);
// "URL_TO_PATHNAME@" (location): the local path of a location: a plain path as it
// is, a file URL's path, or a new owner-only file (the caller's to delete) that holds
// what the URL fetched; a failed fetch raises its system error with the URL.
KelData KvUrlToPathname(KelData args);
// "OPEN_DOC@" (path, document name): opens the suite document in a new task of its
// editor, on a copy of its own (owner-only, in a directory of its own, removed when
// the task ends), so the caller may remove the file at once; the name, when given,
// is the document name the new window shows. The task's process number; a file that
// cannot be read or that no editor opens raises an error naming it.
KelData KvOpenDoc(KelData args);
// "GE_UNSUPPORTED_MACRO@": the answer of a format the suite cannot convert: raises
// macro error 4142.
KelData KvUnsupportedMacro(KelData args);
// The words of a command text as "WP_RUN_MACRO$" splits it.
std::vector<std::string> KvSplitMacroCommand(const char* command);
