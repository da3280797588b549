// The copy commands and paste through the host's selections: CLIPBOARD holds the
// last cut or copy, PRIMARY the current selection, copied afresh whenever another
// program asks for it. Other programs get the copy as a Dedir document or as plain
// text; what they offer comes in as a Dedir document or plain text.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

struct KvXferRequest;

// 1 when the clipboard copy (which 1) or the selection (0) is exactly one embedded
// object or link field.
int WpSelectedOnlyInset(WPX* wp, int which);
// The inset description of a copy whose first field is a link or local inset: its
// kind, types, converter and application, picture source, scales, placement and
// proportion, and the linked path or the embedded document; null for other copies.
KelData WpClipboardInsetData(WPX* wp, EdBead* const* beads, int count);
// Writes the plain text of a Dedir document held in memory to a file; 0 or the
// reader's or the system's error.
int WpDocToAscii(WPX* wp, const char* text, const char* path);

// The window that the instance's selections belong to.
int WpSelectionWindow(const WPX* wp);
// Copies the selection to the clipboard and claims it.
void WpCopy(WPX* wp);
// One undo step "Cut": the copy, then the deletion of the selection.
void WpCut(WPX* wp);
// Offers the clipboard (1) or the primary selection (0) with the copy's targets.
void WpRegisterSelection(WPX* wp, int which);
// Answers a request for the copy in one of its targets; others are refused.
void WpXferOut(WPX* wp, KvXferRequest* request);
// The converter of the instance's offers (the host's selection service calls it
// for another client's request): the transfer runs in the document's task, and a
// window whose instance is gone refuses it.
void WpSelectionGetCallback(int window, KvXferRequest* request, void* data);
// Data delivered for the instance is pasted in its task.
void WpSelectionReceivedCallback(WPX* wp, KvXferRequest* request);
// A transfer for the instance: 0 a request for its copy, 1 data to paste, 3 the
// selection taken by another owner (its copy is dropped; a lost primary selection
// collapses).
void WpWinXferMessage(WPX* wp, int kind, KvXferRequest* request);
// The paste command: the own clipboard copy when the instance owns the clipboard,
// else what the clipboard's owner offers.
void WpPaste(WPX* wp);
// Asks the owner of the clipboard (1) or the primary selection (0) for its data
// in the first target of the instance's preference and pastes it.
void wpPasteExternal(WPX* wp, int which);
// Pastes delivered data by its target.
void WpXferIn(WPX* wp, KvXferRequest* request);
// An owned clipboard moves to the host's exit clipboard, outliving the document.
void WpExitClipboard(WPX* wp);
