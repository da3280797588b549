// Ranges of a sheet written as HTML tables into a page: either a whole page made from
// the macro's texts (title, heading, lines, footer) or a template page whose marker
// line the converted output replaces.
#pragma once

#include <cstdio>

#include "kvvalue.h"
#include "ssx.h"

// The argument array: [wizard flag, items, target path, title or template path, heading
// or marker, lines, rule after the lines, rule before the footer, updated, author,
// e-mail]. Items are "Range:<ranges>" and "Object:<chart name>". The macro integer 1,
// or null after the running macro was aborted with the system error.
KelData sheetExpToHTML(SSX* ctx, KelData args);
// 1 when a line of the file begins with the marker; 0, with the macro aborted when the
// file cannot be opened.
int ssFindHtmlTag(SSX* ctx, const char* path, const char* marker);
// Sub-code 1 runs ssFindHtmlTag on [file, marker], 2 sheetExpToHTML; null for others.
KelData SSKelHTMLUtils(SSX* ctx, int subCode, KelData args);

void ssHTMLDumpHeaders(SSX* ctx, FILE* out, const char* title, const char* heading, const char* const* lines,
                       int count, int rule);
void ssHTMLDumpCore(SSX* ctx, FILE* out, const char* const* items, int count, const char* target);
void ssHTMLDumpFooters(SSX* ctx, FILE* out, const char* updated, const char* author, const char* email,
                       int rule);
void ssHTMLDumpRange(SSX* ctx, FILE* out, const char* rangeText);
void ssHTMLDumpObject(SSX* ctx, FILE* out, const char* name, const char* base);
// Splits the path at the last '.' of its file name: 1 with the base and the extension
// (each of at most size - 1 characters), 0 (base the whole path) when there is none.
int ssParseFile(const char* path, char* base, char* extension, int size);
// The text with &, <, > and " written as character references.
void ssHTMLEscape(const char* text, FILE* out);
