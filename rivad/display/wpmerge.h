// Mail merge: the document's merge fields filled from the records of a data
// document's first table (its first row names the fields) and the document
// printed once per record. The data live in the glossary "Merge$" and every merge
// field carries the named mark "$$MergeField-<n>$$" only while a merge runs.
#pragma once

#include "wpdoc.h"

struct WpPrintRequest;

// Prints the document once per record of the request's merge source, inside the
// print job the caller started; 0, 1 with errorText set, or a host error code.
int WpMergePrint(WPX* wp, WpPrintRequest* request);
// Loads the data and tags the fields: the tag count and the first record row
// (0 when none) out; 0 on success.
int WpMergeInit(WPX* wp, const char* path, int* tagCount, int* firstRow);
int WpMergeNumRecords(WPX* wp);
// Fills the fields from record n (1-based); true when every field succeeded.
bool WpMergeRecordNum(WPX* wp, int tagCount, int n);
// Fills every tagged field from the row and moves the row to the next record (0
// after the last); the last non-zero field status, else 0.
int WpMergeOneRecord(WPX* wp, int tagCount, int* row);
// Removes the tags (the fields marked out of date) and the data glossary.
void WpMergeTerminate(WPX* wp, int tagCount);

// The steps, for the macro surface and the tests.
int WpSetMergeFieldTags(WPX* wp);
void wpSetMergeTagName(WPX* wp, int n, char* buffer);
int WpEvaluateMergeField(WPX* wp, int fieldStart, int* row);
// The header row of the glossary's first table, or 0.
int wpGetMergeHeaderRow(WPX* wp, const char* glossaryName);
// Replaces the glossary's body by the main flow of a Dedir document: 0, or the
// reader's status.
int WpInsertWpFileInGlossary(WPX* wp, const char* glossaryName, const char* path);
