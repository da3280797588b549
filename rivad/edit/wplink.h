// Document links: the file or web address a link field shows, made absolute,
// fetched and converted into a native file; the freshness test and the update of
// every link; and the links service's view of a document's links and objects,
// listed, retargeted and localized (linked files turned into embedded objects).
#pragma once

#include <string>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpinsettypes.h"
#include "wplinkname.h"


// The file a link field shows, made absolute; empty when it names none.
std::string WpLinkAbsoluteName(WPX* wp, const EdFieldStartBead* field);
// Fetches the URL into the local path through the host macro "WWW_FETCH_URL@";
// its status, the failure's texts in errorText and errorContext.
int WpFetchURL(WPX* wp, const char* url, const char* localPath);
// Fetches the URL into a new temporary file named with the URL's extension; 0 with
// its path, or the status with no file left behind.
int WpFetchURLToTemp(WPX* wp, const char* url, std::string* path);
// A native file for the link of the field: the path itself, a fetched copy or a
// converted temporary file (the caller removes what differs from the link path);
// 0 or a code, *docType updated.
int WpNativeFileFromLink(WPX* wp, int fieldStart, const char* linkPath, bool wantLocal, std::string* out,
                         int* docType);
// 1 with the resolved path when the linked file changed since the field read it.
int WpLinkFileFieldNeedsUpdate(WPX* wp, int fieldStart, std::string* path);
// Evaluates every link field; undo group "Update Links".
void WpUpdateAllLinks(WPX* wp);
int WpLinksExist(WPX* wp);
int WpDocHasLinks(WPX* wp);

// The record the links service and the document exchange: the document's link
// fields (top-level ones) and objects, each with the record of the linked or
// embedded document's own links when it has one. The arrays grow one entry at a
// time; WpFreeDocLinksInfo frees a record and every nested one.
struct WpDocLinksInfo;
struct WpDocLinkEntry {
  char name[1026];  // as stored in the field
  int32_t docType, appType;
  char cvt[101], app[101], view[101], viewListed[101];
  WpDocLinksInfo* nested;
  char newName[1026];  // the nested change's file (empty: the link's own)
};
struct WpDocObjectEntry {
  char name[1026];
  int32_t docType, appType;
  char cvt[101], app[101];
  int32_t allowUnreferenced;
  WpDocLinksInfo* nested;
};
struct WpDocLinksInfo {
  int32_t linkCount, objectCount;
  WpDocLinkEntry* links;
  WpDocObjectEntry* objects;
};
WpDocLinksInfo* WpNewDocLinksInfo();
void WpFreeDocLinksInfo(WpDocLinksInfo* info);
// True when the record or a nested one lists a link.
bool WpDocLinksInfoHasLinks(const WpDocLinksInfo* info);

int WpGetDocLinksInfo(WPX* wp, WpDocLinksInfo* info);
int WpChangeDocLinksInfo(WPX* wp, WpDocLinksInfo* info);
int WpLocalizeDocLinks(WPX* wp, WpDocLinksInfo* info);
// Turns the link holding the bead into a local inset of a new object.
int WpLocalizeLink(WPX* wp, int bead, const char* name, bool keepFormat, const char* appText);
// This module as the host's reader of Dedir files' links records: a Dedir file is
// read into a scratch instance and answered through the links entries below.
struct KvDocLinksService;
const KvDocLinksService* WpDocLinksService();
// Installs the module's host services where a host is there (done when the module
// is loaded): the host's path merge, file recognition, program start and links
// records for this module, and this module as the host's links reader.
void WpServeDocLinks();

// Writes the document to its file (the parent document name of the instance); 0
// or the writer's code.
int WpWriteDocToPath(WPX* wp, const char* path);

// The application's record of the instance's file: a document localized for the
// links service into a new path takes that path there, no longer read-only (a
// remote client hears of the new state). None where no application runs.
extern void (*WpDocTakesPathHook)(WPX* wp, const char* path);

// The links service's entries (export table of the module): the first argument
// names the instance.
extern "C" int WpxGetDocLinksInfo(KelData instance, WpDocLinksInfo* info);
extern "C" int WpxChangeDocLinksInfo(KelData instance, WpDocLinksInfo* info, const char* newName);
extern "C" int WpxDocHasLinks(KelData instance, int* hasLinks);
extern "C" int WpxLocalizeDocLinks(KelData instance, const char* childName, WpDocLinksInfo* info,
                                   const char* newPath, const char* parentDocName);

// Macro built-ins: the list of top-level links [name, docType, appType, cvt, app,
// view]; changes by that list; the change of one link by its offset among all
// link fields; the count of link fields (nested ones included).
KelData WpKelGetLinkFileList(WPX* wp);
int WpKelSetLinkFileList(WPX* wp, KelData list);
int WpKelChangeLinkInfo(WPX* wp, int offset, KelData info);
int WpCountLinkFields(WPX* wp);
// Localizes the link at an offset among all link fields (-1: the first link of
// the selection) or every link; 0 or a code, the macro error's text in errorText.
int WpKelLocalizeInset(WPX* wp, int offset, bool keepFormat, const char* appText);
int WpKelLocalizeAllInsets(WPX* wp, bool keepFormat, const char* appText);
