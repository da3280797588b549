// The graphics document's exchange with other windows through the host's selection
// service: the primary selection, answered live from the current selection, and the
// clipboard, written to transfer files by copy and cut and answered from them, also
// after the window closed (the host's exit clipboard). Pasting takes a selection or a
// drop by its type: native documents, plain text and tables of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kvselection.h"
#include "kvvalue.h"

struct GE;
struct thing;

// --- Out ---------------------------------------------------------------------------
// Claims the selection (0 primary, 1 clipboard) with the types the document offers.
int registerGEselection(GE* ge, int selection);
// 1 when the selection changed since it was last registered; records it as registered.
int geNeedToRegister(GE* ge);
// The transfer file names of a selection atom, formatted into out (at least 1024).
char* ge_name(char* out, size_t size, intptr_t atom);
char* ins_name(char* out, size_t size, intptr_t atom);
// Fills the transfer document from the selection: 0, or 1 when nothing is selected.
int createGEFromMarked(GE* ge, GE* xfer);
// The selection as a native document's bytes: 0 or the codec's error (1: nothing).
int xferOutMarked(GE* ge, std::string* bytes);
// The selected inset's transfer array in the KEL data form: 0, or 1 when exactly
// one inset is not what is selected.
int xferOutInset(GE* ge, std::string* bytes);
// Writes the transfer files of the selection of the atom: 1 written, 0 failed.
int xferOut(GE* ge, intptr_t atom);
int subXfer(GE* ge, intptr_t atom);
int xCopyMarked(GE* ge);
void xMoveMarked(GE* ge);
int isa_valid_xout_type(GE* ge, intptr_t type);
// Answers a request of the primary selection or the clipboard: 0, or 1 refused.
int selectionXferOut(GE* ge, KvXferRequest* request);
int clipboardXferOut(GE* ge, KvXferRequest* request);
void rejectXferOut(KvXferRequest* request);
// The converter the host calls for this module's selections.
void doXferOut(int window, KvXferRequest* request, void* data);
// A document going away gives up what it offers: the clipboard is handed to the
// exit clipboard (1), or nothing was owned (0). Its transfer files are removed.
int geExitClipboard(GE* ge);
// The primary selection went to another window: marks are taken down, a text
// selection collapses to its start, the cursor staying there.
void geSelectionLost(GE* ge);
// The 8-bit text of a text box's strings, one after the other.
std::string geTextOfBox(const thing* box);

// --- In ----------------------------------------------------------------------------
// A received document read from a native document's bytes into a fresh record of the
// task (freed with grFreeGraphic); null when the bytes do not read.
GE* cvtForXferIn(GE* ge, const std::string& bytes);
int isa_valid_xin_type(GE* ge, intptr_t type);
// Another graphic pasted: into the top-level placeholder of the key (a presentation,
// key not 0) as one group fitted into it, else merged into the page.
void xGFX(GE* ge, GE* source, int key);
// The top-level placeholder whose number is the key, and its place; null for none.
thing* gePlaceholderByKey(GE* ge, int key, int* index);
// The area a child takes in a placeholder: its proportions kept, centred.
struct Extent;
Extent calculateTransform(GE* ge, const thing* placeholder, const thing* child);
// The child becomes the placeholder's content, fitted into it.
void tInsertToTemplate(GE* ge, thing* placeholder, thing* child);
// Copies of the source's top-level things (a placeholder's content for it) in one group.
thing* createTemplateChild(GE* ge, GE* source);
// A thing of the top-level list moved into the placeholder of the key as its content,
// in one undo step: 1, or 0 when there is no such placeholder.
int geFillPlaceholderWith(GE* ge, int key, thing* t);
// Slides: the selected miniatures of the slide sorter copied into a presentation of
// their own (0, or 1 with none selected), its bytes; pasted in the sorter after the
// last selected miniature (after the last slide with none), as one undo step, the
// pasted slides then selected; another view pastes a native document.
int createGEFromSlides(GE* ge, GE* xfer);
int xferOutSlides(GE* ge, std::string* bytes);
int get_pindex_for_paste(GE* ge);
void slideMergeGE(GE* ge, GE* received);
int slidePaste(GE* ge, const std::string& bytes, int centre);
// Data the host delivered (a paste of another window, a drop): pasted by its type.
void doXferIn(GE* ge, KvXferRequest* request, int centre);
void xPaster(GE* ge, intptr_t atom, int centre);
void selectionPaste(GE* ge);
void xPaste(GE* ge);
void xImport(GE* ge);
// The paste engines on the received bytes. A native document that does not read,
// a table value that is no table, pastes nothing: 0 pasted, else a message number.
int nativePaste(GE* ge, const std::string& bytes, int centre);
int asciiPaste(GE* ge, const std::string& bytes);
int qdPaste(GE* ge, const std::string& bytes, int centre);
int insetPaste(GE* ge, const std::string& bytes);
// A linked or embedded inset at the view origin from an inset transfer array: 0, or
// 1 when the array is not a whole description (nothing is made).
int grCreateInsetFromPaste(KelData array, GE* ge);
// A text box of the text (count bytes, 8-bit) at a document point, not yet placed.
thing* asciiMakeTextBox(GE* ge, const char* text, int count, int32_t x, int32_t y, const void* attr);

// --- Tables --------------------------------------------------------------------------
// Lays out the table value as a group of cell texts and grid lines at the view
// centre (centre set) or the view origin: 0, or 1 when the value is no table.
int ge_paste_qd(GE* ge, int centre, KelData value);
