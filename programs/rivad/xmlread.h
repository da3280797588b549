// The Dedir XML reader: expat delivers the elements of a Dedir XML file, and each
// becomes beads of the document, inserted where its section of the file (styles,
// flow, variables) calls for. The document must already hold a skeleton (a template
// or the minimal document); what was read stays in it even when the XML is cut off
// or malformed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "kvvalue.h"
#include "wpdoc.h"

// Where the reader's messages go; none: they are dropped.
extern FILE* XmlinMessages;

// Reads the file into the document. false when the file cannot be read or is not
// well-formed XML (the message is reported; what was built stays). *began, when
// given, tells whether any element started: a file that fails before that holds
// none of a document.
bool XmlinReadFile(WPX* wp, const char* path, bool strict, bool* began = nullptr);
// The same from bytes in memory, reported under the given name.
bool XmlinReadBuffer(WPX* wp, const char* name, const char* data, size_t size, bool strict);

// Removes the paragraph and section that closed the skeleton's flow.
void XmlinPostprocess(WPX* wp);

// The KEL value of a keldata text, or null with the reason in *error.
KelData XmlinReadKelValue(const char* text, std::string* error);
