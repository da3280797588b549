// Host services of links between documents: joining a document's directory with a
// link's path, recognising a file's document type, fetching a URL into a local copy,
// starting a program in the background with an argument vector, and the stand-in
// links dialog's calls that look at, retarget or localize the links inside a file.
#pragma once

#include <cstddef>
#include <cstdint>

// Document types RecognizeFile reports beside the suite's own (the header's type).
enum : int {
  KV_TYPE_DATA_FILE = 0,      // plain text: a delimited data file
  KV_TYPE_LOTUS_WKS = 100,
  KV_TYPE_SYLK = 101,
  KV_TYPE_DIF = 102,
  KV_TYPE_EXCEL = 107,
  KV_TYPE_EXCEL_BOOK = 108,
  KV_TYPE_LOTUS_WK1 = 109,
  KV_TYPE_LOTUS_WK3 = 111,
  KV_TYPE_UNLINKABLE = 205,   // readable, but no source of links
  KV_TYPE_MACRO_DATA = 210,
  KV_TYPE_QUERY = 211,
};

// The path taken relative to the directory (an absolute path or a URL stays as it
// is); out holds at most size - 1 characters.
void KvMergePaths(const char* directory, const char* path, char* out, size_t size);
// The directory part of a path ("." when it has none).
void KvDirOfPath(const char* path, char* out, size_t size);
// 1 when the text is a URL (a scheme of letters followed by "://").
int KvIsURL(const char* path);
// Fetches the URL into a new local file (mode 0600) whose path goes to out: 0, or -1
// with errno set (an HTTP status of 400 and over counts as EIO).
int KvFetchURL(const char* url, char* out, size_t size);
// Sends the file's bytes to the URL (an upload: a PUT for HTTP): 0, or -1 with errno
// set as for the fetch.
int KvSendURL(const char* url, const char* path);
// The document type of a file: a native header's type, a foreign spreadsheet by its
// name's suffix, 0 for plain text, KV_TYPE_UNLINKABLE for other bytes; -1 when the
// file cannot be read.
int RecognizeFile(const char* path);

// The program run for a program code (112 the spreadsheet); none is set by default,
// except that 105 is the host program's task on the Dedir module (kvhost run libwords)
// and 110 its task on the graphics module (kvhost run libgraphics).
void KvSetProgramPath(int program, const char* path);
// Starts the program of the code in the background with the arguments (null-ended,
// the program's path is put before them): the process id, or -1.
int ACpproc(int program, const char* const* argv);
// 1 while the file is open in a task of the host. Programs register their documents.
int KelbIsFileOpen(const char* path);
void KvNoteFileOpen(const char* path, int open);

// The links dialog's calls on the links inside a linked or embedded document: the
// value the dialog keeps for an entry (1 for a readable file, else 0), retargeting a
// document's links (0, or -1 when it cannot be read), and copying a document into a
// file of its own with its links made local (0, or -1).
int KvGetDocLinksInfo(const char* path, int docType);
int KvChangeDocLinksInfo(const char* path, const char* newPath, int value);
int KvLocalizeDocLinks(const char* path, const char* out, int value);

// The document links information the links dialog reads from a document and hands
// back changed: per link its paths, type, names and the key that finds it again, per
// embedded document its names and key. Texts end with a zero inside their field.
// Blocks of the task heap of the document's task; KvFreeDocLinksInfo frees them.
struct KvDocLinkInfo {
  char newPath[1026];
  char path[1026];
  int32_t docType;
  int32_t appId;
  char viewName[101];
  char ownerName[101];
  char name[1026];
  char key[1026];
  intptr_t linked;  // KvGetDocLinksInfo of the linked document
  char changeFile[1028];
};
struct KvDocEmbedInfo {
  char name[1026];
  char name2[1026];
  int32_t docType;
  int32_t appId;
  char viewName[101];
  char ownerName[101];
  char key[106];
  intptr_t linked;
};
struct KvDocLinksInfo {
  int32_t linkCount, embedCount;
  KvDocLinkInfo* links;
  KvDocEmbedInfo* embeds;
};
void KvFreeDocLinksInfo(int task, KvDocLinksInfo* info);

// The record forms of the links service, for documents whose links the Dedir module
// keeps: the record of a file's links and objects (each with the records of its
// linked and embedded documents), applied to a file, or the file copied with its
// links made local. The module that reads a kind of document installs its reader
// here; a Dedir file is read into a temporary instance and answered through the
// module's links entries, other files hold no links.
struct WpDocLinksInfo;
struct KvDocLinksService {
  WpDocLinksInfo* (*get)(const char* path);
  int (*change)(const char* path, WpDocLinksInfo* info);
  int (*localize)(const char* path, WpDocLinksInfo* info, const char* out, const char* parent);
  int (*hasLinks)(const WpDocLinksInfo* info);
  void (*release)(WpDocLinksInfo* info);
};
void KvSetDocLinksService(const KvDocLinksService* service);
// The record of the file's links (none for a file that holds none, cannot be read
// or is no Dedir document); freed with KvFreeDocLinksRecord.
WpDocLinksInfo* KvGetDocLinksInfo(const char* path);
void KvFreeDocLinksRecord(WpDocLinksInfo* info);
// Applies the record to the file and writes it: 0, or the module's code; a file
// that holds no links is left as it is (0).
int KvChangeDocLinksInfo(const char* path, WpDocLinksInfo* info);
// Makes the links of the file local, with the record's changes when one is given:
// into out (a copy; the file itself when out is none or the same path), the file
// taken as a child of the parent document when one is named. A file that holds no
// links is copied as it is. 0, the module's code, or -1 when the file cannot be read
// or out written.
int KvLocalizeDocLinks(const char* path, WpDocLinksInfo* info, const char* out, const char* parent);
// 1 when the record, or a record nested in it, lists a link.
int KvTestDocLinksInfoForLinks(const WpDocLinksInfo* info);
// 1 when the file, or one of the documents it embeds, holds a link.
int KvDocHasLinks(const char* path);
// The path a link names taken relative to the directory of the document holding it
// (the parent; a URL or an absolute name stays as it is); 0, or -1 when out is too
// small or nothing is named.
int AFGetLinkPath(const char* parent, const char* name, char* out, size_t size);
