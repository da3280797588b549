// Feeding comma-separated record files through a sheet: each record is placed into
// one row and the document recalculated, so that the row's formulas pass the values
// on; and the distinct values of one field listed down a column.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

constexpr int RQ5_MAX_FIELDS = 16;
constexpr int RQ5_FIELD_SIZE = 1097;   // 1096 characters and the end mark
constexpr int RQ5_LINE_SIZE = 1097;
// The macro system variable the import writes its record number into; a negative value
// read back cancels it.
constexpr const char* RQ5_PROGRESS_VAR = "!rq5_file_importing!$";

// Operation 1 imports a file ([title, path, range text, stop after the first record]),
// 2 lists a field's distinct values ([path, field number from 1]); 0 for any other.
KelData SSKelRQ5Utils(SSX* ctx, int operation, KelData args);
int ssRQ5ImportFileData(SSX* ctx, KelData args);
int ssRQ5ExtractUniqElementNames(SSX* ctx, KelData args);

// The field buffers of one call.
using RQ5Fields = char (*)[RQ5_FIELD_SIZE];
RQ5Fields initializeStringArray();
void clearStringsArray(RQ5Fields fields);
void freeStringArray(RQ5Fields fields);
// Splits a record line at every comma into at most 16 trimmed fields; a field that
// begins with a double quote loses it and its last character.
void parseString(SSX* ctx, char* line, RQ5Fields fields, int* count);
// The next field of the text (a new text when given, else the one under way) up to the
// first delimiter character; empty fields are returned; null after the last.
char* ss_strtok(SSX* ctx, char* text, const char* delimiters);
