// Printing a graphic: its pages (tiled over several sheets when larger than the
// paper), notes pages and handouts of two, three or six slides, drawn through the
// screen's device layer while the host records the device calls into a print
// stream, which the host's print finish turns into the printer's file.
#pragma once

#include <cstdint>

struct GE;
struct GePrintInfo;
struct thing;

// Print kinds: 0 pages, 1 notes pages, 2, 3 and 4 handouts of 2, 3 and 6 slides, 5
// the outline (other values print pages).
// 0, or the error code with the job name in errorText and the host's message for the
// code in messageText (each up to 255 characters). printerText, number, option and
// optionArray go to the host's print finish as they are.
int GEPrintDoc(GE* ge, const char* printerText, int number, const char* jobName, const char* classAndType,
               int colour, int option, int all, int first, int last, uintptr_t optionArray, int kind,
               char* errorText, char* messageText);
// The whole job into the open stream; the view, zoom, clip and page table as before.
void GEPrintDocDraw(GE* ge, int kind, int all, int first, int last);
// Pages or notes pages; handouts of n slides (2, 3 or 6; others count as 2). First
// and last are 1-based sheet numbers, all takes every sheet.
void GEPrintDocDrawPage(GE* ge, int notes, int all, int first, int last);
// The outline's text on sheets of the outline set-up, wrapped at the printable width,
// from any view (the outline is built for the job and the view shown comes back).
void GEPrintDocDrawOutline(GE* ge, int all, int first, int last);
void GEPrintDocDrawHout(GE* ge, int n, int all, int first, int last);
// The background shadows of the printable things that fall on the current sheet.
void GEPrintDocShadow(GE* ge, thing* t, const GePrintInfo* setup);
// Whether a thing, with its shadow, touches the part of the document on the current
// sheet; whether any present, printable member of a group does.
int in_print_area(GE* ge, const thing* t, const GePrintInfo* setup);
int any_in_print_area(GE* ge, thing* group, const GePrintInfo* setup);

// The slots of a handout sheet: for n slides on an area A wide and B high, the gap
// between rows, the slot height, the gap between columns and the slot width.
struct HandoutSlots {
  int32_t rowGap, height, columnGap, width;
};
HandoutSlots geHandoutSlots(int n, int32_t areaWidth, int32_t areaHeight);
// A slide's page drawn into a device box (x0, y0, x1, y1) of the page inset's size at
// the zoom that fits its printable area there; 1 when drawn.
int printMiniature(GE* ge, thing* inset, const int32_t* box);
