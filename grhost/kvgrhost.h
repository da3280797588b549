// The host services the graphics module asks for its documents: the unit system,
// the window a shell stands for, and the status line of that window.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// 1 when the user works in metric units (the profile's "kvMetric" is "1", "yes" or
// "true"); 0 otherwise, and when it is not set.
int KvMetric();

// The device's character cell: device units across and down for a number of screen
// pixels across and down. The stand-in screen has 75 pixels an inch: 40 units for 3.
void TmDchar(int* dotsX, int* dotsY, int* pixelsX, int* pixelsY);

// The window id of a shell the host made; the stand-in gives each shell a number of
// its own the first time it is asked, from 1.
int WindowIdFromShellWidget(void* shell);
// A document a task shows without a window of its own is known to the host by its
// title, so that the host's lists of documents name it; the titles a task
// registered, in order.
void KvAddNoMapWindow(int task, const char* title);
std::vector<std::string> KvNoMapWindows(int task);

// The status line of a window: a text, or a message of the catalogue by number.
void KvDirectInfoMessage(int window, const char* text);
void KvDirectInfoCode(int window, int code);
// The widget that shows a window's status line: show(data, text) is called with the
// line's text now and whenever it changes, until the window's widget is set to none
// (show null).
void KvSetInfoLine(int window, void (*show)(void* data, const char* text), void* data);
// What the status line of a window shows last: its text (empty for none) and, when
// a catalogue message was shown last, its number (else 0).
const char* KvLastInfoText(int window);
int KvLastInfoCode(int window);

// The field code of the characters after a "#" of a header or footer text: "f" the
// file name (0), "F" the path (1), "p" the page number (2), "P" the page count (4),
// "m" the file's date (7), "d" today's date (8), "t" the time (9), "#" a number sign
// (35); -1 for anything else. The digits after the letter are copied out.
int id_dt_code_char(const char* s, char* digits, int size);
// A time shown in one of the host's date formats (1 to 13) or time formats (100 to
// 500); any other code shows the first date format.
std::string KvFormatDateTime(time_t when, int hostCode);
// The grid point nearest to a point, on the grid through the origin with the spacings.
void kvGridToRuler(int x, int y, int originX, int originY, int spacingX, int spacingY, int* outX, int* outY);
