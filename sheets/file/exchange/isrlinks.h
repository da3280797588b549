// External links: a range name that copies a range of another document (another
// spreadsheet, a delimited data file, a foreign spreadsheet converted on the fly)
// into a local range and keeps it current. Links are created one at a time, loaded
// in groups that share a source file, and updated all together; the chain of
// linked documents decides whether an update is needed and updates closed linked
// documents in background spreadsheet tasks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "birealtime.h"   // SSRunActiveContentOnLoad
#include "kvvalue.h"
#include "partload.h"
#include "ssutil.h"
#include "ssx.h"

// Follow the links of linked documents (profile setting, default 1).
extern int16_t SSRecursiveUpdateExtLink;
// Set while a delimited data file is read into a link's range.
extern int32_t SSReadingForLink;

// The document's file; its directory is where relative link paths start.
void SSSetDocPath(SSX* ctx, const char* path);
void ssDocDirectory(SSX* ctx, char* out, size_t size);
// The path taken relative to the document's directory.
std::string ssMergedLinkPath(SSX* ctx, const char* path);

// Creates or changes the link of the local name: the source text in the document at
// path goes to the cell. 1 when the new link was loaded.
int CrtISR(SSX* ctx, const char* source, const char* path, const char* name, int replace, const Coord* cell,
           int useFormats);
// Loads one group of link records that share a source document; 1 when loaded.
int ISRLoad(SSX* ctx, ISRLink* links, int count, int creating, int unused, int force, int onLoad);
// Loads every group of the document's links that needs it; 1 when one loaded.
int UpdtISRs(SSX* ctx, int force, int onLoad);
// The periodic poll: reloads the links whose readable local source changed since it
// was last read, without following the chain of linked documents; the number of
// source documents reloaded.
int ssLinksUpdated(SSX* ctx);

// The records of the document's links, sorted by path, with their own copies of the
// texts they point to.
struct LinkRecords {
  std::vector<ISRLink> records;
  std::deque<std::string> texts;
};
int ssSortLinks(SSX* ctx, uint32_t names, LinkRecords* out);
int link_compare(const ISRLink& a, const ISRLink& b);
// The group that starts at *first: following records with the same path of a native
// spreadsheet document; its last record goes to *last.
void getLinksWithSamePath(SSX* ctx, const ISRLink* records, int count, int* first, int* last);
// The record of a link name: its id, path, source text, absolute local range.
void rngToLink(SSX* ctx, uint32_t nameId, ISRLink* out);

// The chain of linked documents: one entry per name of a document; an entry with a
// linked document holds its path, its type and (when links are followed) its links.
struct DocLinkEntry {
  std::string path;
  int type = 0;
  std::vector<DocLinkEntry> links;
};
std::vector<DocLinkEntry> newGetLinksInSS(SSX* ctx, const char* path);
// 1 when the path was already visited during this check (it is noted otherwise).
int addDocToList(const char* path);
int ssUpdateLinks(SSX* ctx, const char* path, int type, const std::vector<DocLinkEntry>* list, int force,
                  int onLoad);
int CheckAllISR(SSX* ctx, int force, int onLoad);
int ssDataDocHasSavedData(SSX* ctx, const char* path);

int UpdateLinkTimeStamps(SSX* ctx);
int IsMyDoc(SSX* ctx, const char* path);
// 0, 20561 (cannot be read) or 20562 (no source of links); the type goes to *type.
int docIsValid(SSX* ctx, const char* path, int* type);
int docTypeIsValidKv(SSX* ctx, int type);
// A query document as a KEL table value (with an out path, as a native copy written
// by the data-document package): 0, or the failed call's status.
int QueryDocToSS(SSX* ctx, const char* path, const char* outPath, KelData* value, int force);
// A native spreadsheet copy of a foreign source in a new temporary file; 0 or 20562.
int ConvertToKv(SSX* ctx, const char* source, char* out, size_t size, int type, const char* sourceText);
