// KEL values through the selection service: a value written as a KEL data file into
// a transfer's bytes, and an inset description read back from a received transfer.
#pragma once

#include <cstddef>

#include "kvselection.h"
#include "kvvalue.h"

// The value as a KEL data file into the request's file object; 0 or an error code.
int KvWriteKelDataToClipboard(KvXferRequest* request, KelData value);
// Decodes a received transfer's KEL data file into *value (the caller frees it); 0,
// or an error code (4135 for bytes that are no KEL data) with *value null.
int KvKelDataFromClipboard(KvXferRequest* request, KelData* value);
// Decodes the inset description of a received transfer into *value (the caller
// frees it). An embedded inset's document (element 11, text or bytes) goes into a
// new temporary file, mode 0600, whose path is written to path; for a linked inset
// path is left empty. 0, or an error code with *value null.
int KvInsetKelDataFromClipboard(KvXferRequest* request, KelData* value, char* path, size_t size);
