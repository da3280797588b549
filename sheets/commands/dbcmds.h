// The database commands on the record selection: the view text of the selected
// records, the extract of chosen fields into an output range (optionally without
// duplicates) and the deletion of the selected records; and the document's named
// databases, whose range texts follow moves, inserts and deletes.
#pragma once

#include <cstdint>
#include <string>

#include "dbrows.h"
#include "ssx.h"

// The view text of the selected records: the heading row, each selected record's
// row (both counted from 1), then the column text or the range's first and last
// column letters ("4,6,9,B-F"). 0 on a selection error (the code in dbError).
int DbViewText(SSX* ctx, const Rng* db, const Rng* criteria, const char* columns, std::string* out);
// Copies the fields that the output range's headings name from every selected
// record into the rows below the headings: at most as many as the output range has
// rows below its heading, or all when it is only its heading row. With unique,
// records equal in every copied field after the first are left out; with clear,
// the clear range is blanked first. 1 when the output range was too small for all
// selected records, else 0 (also on an error).
int DbExtract(SSX* ctx, const Rng* db, const Rng* criteria, const Rng* output, DbEntry* entry, int unique,
              int clear, const Rng* clearRange);
// Deletes the selected records, closing the gaps within the database's columns, and
// shrinks the database range by their number. 1, or 0 on a selection error.
int DbDelete(SSX* ctx, Rng* db, const Rng* criteria);

// The registry of named databases. Names are compared exactly.
uint32_t GetDbId(SSX* ctx, const char* name);
// Makes an empty entry of the name (at most 30 characters, else message 27700 and
// 0) at the end of the registry.
uint32_t makeDbEntry(SSX* ctx, const char* name);
int rmvDbEntry(SSX* ctx, const char* name);
// Sets one text of an entry (a field of DbEntry); a text longer than 30 characters is
// refused with message 27700 (a cut range text would name another range).
int setDbText(SSX* ctx, char* field, const char* text);
// Undo: the entry of the saved entry's name (made when missing) takes the saved
// fields.
void RedefDb(SSX* ctx, const char* name, const unsigned char* saved);
// After cells moved, were inserted or deleted (source, destination and the deleted
// block or null), every entry's range texts follow; nothing while undo replays.
void MvDbRanges(SSX* ctx, const Rng* source, const Rng* dest, const Rng* affected);
