// The host's selection service: the X selections CLIPBOARD and PRIMARY over the
// toolkit's clipboards. An owner offers a list of targets with a converter that
// answers one request at a time into a file object; a requester takes the first
// target of its preference list that the owner offers and gets its data in a file
// object. The toolkit's events are pumped from the task's event loop
// (KvPumpSelections). When a document closes, its clipboard moves to the host's exit
// clipboard, which keeps every offered target's data and goes on serving it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Target atoms, set by KvSelectionInit; plain text is the predefined atom 31.
extern intptr_t KvXA_SS_FILE, KvXA_WP_FILE, KvXA_KEL_DATA, KvXA_KEL_TABLE, KvXA_QUERY_DATA, KvXA_GEGE_FILE,
    KvXA_EQN_FILE, KvXA_INSET, KvXA_LENGTH, KvXA_CLIPBOARD, KvXA_PRIMARY;
// The graphics module's own document types: a document that is not text only, and
// slides or outline lines.
extern intptr_t KvXA_GE_FILE, KvXA_GE_PAGE_FILE;
constexpr intptr_t KvXA_STRING = 31;

// The bytes of one transfer.
struct KvFileObj {
  std::string data;
  size_t position = 0;
};
void FSWriteFileObj(KvFileObj* obj, const void* bytes, size_t n);
// The next line of at most size - 1 bytes, its line feed kept; false at the end.
bool FSReadFileObjLine(KvFileObj* obj, char* out, size_t size);
// The bytes into a new file at path with the mode; 0 or the system error.
int FSWriteFileObjAsFile(KvFileObj* obj, const char* path, int mode);
// The file's bytes become the object's; 0 or the system error.
int FSReadFileIntoFileObj(const char* path, KvFileObj* obj);

// One conversion request. The converter answers into file (a LENGTH answer sets
// length instead), or refuses by setting target to 0, and completes it with
// KvDoneConvert.
struct KvXferRequest {
  intptr_t target;
  KvFileObj file;
  int32_t clipboard;   // 1 CLIPBOARD, 0 PRIMARY
  int32_t window;
  size_t length;
  int32_t done;
};
using KvConverter = void (*)(int window, KvXferRequest* request, void* data);
void KvDoneConvert(KvXferRequest* request);

// Opens the display once; 0 when there is none.
int KvSelectionInit();
// Lets the toolkit answer and deliver waiting selection events.
void KvPumpSelections();
// The window takes the selection (1 CLIPBOARD, 0 PRIMARY) offering the targets; 1.
int KvOwnSelection(int window, int clipboard, const intptr_t* targets, int count, KvConverter converter, void* data);
// 1 when one of the windows (a list ended by 0) owns the CLIPBOARD.
int KvIOwnSelection(const int* windows);
// The same for the CLIPBOARD (1) or the PRIMARY selection (0).
int KvIOwnSelectionOf(int clipboard, const int* windows);
void KvClearSelection(int window, int clipboard);
// The owner's record is going: offers made with it as their data answer from then on
// without it (the converter gets null and looks the window up itself).
void KvForgetSelectionData(const void* data);
// Asks the owner of the selection for the first of the targets (in order of
// preference) that it offers; 0 with the request filled (target 0 when it offers
// none of them), or -1 when there is no owner or the transfer failed.
int KvGetSelection(int clipboard, int window, const intptr_t* targets, int count, KvXferRequest* request);
// The selection (1 CLIPBOARD, 0 PRIMARY) takes the bytes of the file as the data of
// the target of a document type code (207: an equations document) and serves them
// from then on; 1, or 0 when the file cannot be read or the code has no target.
int KvClipboardFromFile(int window, int clipboard, const char* path, int typeCode);
// The data of the target, asked of the selection's owner, into the file (created
// owner-only when missing); 0, or -1 when the owner offers no such data.
int KvClipboardToFile(int window, int clipboard, intptr_t target, const char* path);
// Hands the CLIPBOARD of the window over to the exit clipboard: every target is
// converted now and served from then on by the host.
void KvMoveClipboardToExitClipboard(int window);

// The graphics module's forms of the calls above. Registration claims the selection
// (0 PRIMARY, 1 CLIPBOARD) with a zero-ended list of types; 1, or 0 when there is no
// display or no type.
int KvRegisterSelectionAndConverters(int selection, int window, const intptr_t* types, KvConverter converter,
                                     void* data);
// 1 when the window owns the selection of the bin (0 PRIMARY, else CLIPBOARD).
int KvIAmSelectionOwner(int bin, int window);
// The text length a LENGTH request was last answered with (set by the converter).
extern size_t KvSelectionLength;

// The transfer directory of the user and process, made owner-only (0700) on first
// use and refused when it exists with another owner or wider rights: its path, or
// an empty text when it cannot be made. The graphics module keeps two words of the
// last transfer with it: the page index and the view mode of the writer.
struct KvXferDocRec {
  int32_t pageIndex = 0;
  int32_t viewMode = 0;
};
extern KvXferDocRec XferDoc;
// A module tells the host it is about to offer a transfer: the code and the words of
// its block are kept as the last notice (the count grows with each call), so the
// transfer layer knows what kind of offer follows. A null block leaves the words 0.
struct KvACxferRec {
  int code = 0;
  int32_t words[3] = {};
  int calls = 0;
};
extern KvACxferRec KvLastACxfer;
void ACxfer(int code, const int32_t block[3]);
const std::string& KvXferDirectory();
// Writes the bytes to a new file at path in place of any old one: the old name is
// removed and the file created exclusively, owner-only, never through a link. 0 or
// the system error.
int KvWriteXferFile(const char* path, const void* bytes, size_t n);
// Called when a window's selection (1 CLIPBOARD, 0 PRIMARY) is taken by another
// window or client, with the data its registration gave. Each module sets its own
// handler once; every handler set hears of every loss and ignores data it does not
// know.
using KvSelectionLostHandler = void (*)(int window, int clipboard, void* data);
void KvSetSelectionLostHandler(KvSelectionLostHandler handler);
