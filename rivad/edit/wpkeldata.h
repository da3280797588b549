// Macro tables and query data as document content: a table value (rows of cell
// values and a description of heading and columns) turned into table rows with
// their cell formats, and query data that a host macro turns into such a table,
// pasted at the cursor or shown as an inset's value.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// The catalogue code of query data that cannot be read.
constexpr int WP_QUERY_ERR_UNREADABLE = 4116;

// The content beads of a macro table (rows only, no framing) appended to *list,
// a value list (null-terminated, task heap).
EdBead** WpBeadsFromKELTable(WPX* wp, KelData table);
// Pastes a macro table at the cursor; a value that is not an array is ignored.
void WpPasteKELTable(WPX* wp, KelData table);

// Runs a query ("dbase_get_data_from_file@" on a temporary data file holding it):
// 0 with its table in *table (the caller frees it), or the host's status with its
// two texts in errorText and errorContext. Query data that a document holds runs
// only when the host's macro security allows the macro for document content
// (19489 otherwise).
int WpRunQuery(WPX* wp, KelData query, bool fromDocument, KelData* table);
// Pastes the table of a query; on an error nothing is pasted and the status is
// answered.
int WpPasteQueryData(WPX* wp, KelData query);
// The value of a query field's file and of a query object: -1 with a value list,
// 0 with the default picture (an object without data), or a code.
int WpBeadsFromQueryDoc(WPX* wp, const char* path, EdBead*** list);
int WpBeadsFromQueryObject(WPX* wp, int object, int fieldStart, EdBead*** list);
