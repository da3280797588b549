// The graphics editor shell's services to the object library: the colour ribbon of
// the document's window and adding a colour to a map. The shell installs them, with
// the commands' and the macro layer's, in the object library's hook table when the
// editor starts.
#pragma once

#include <cstdint>

#include "geclicks.h"
#include "gedoc.h"
#include "grlockfile.h"

struct GE;
struct cmap;
struct GeFileRec;

void loadColormapIntoRibbon(GE* ge);
int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k);
// Fills the object library's hooks with the editor's operations.
void geInstallEditorHooks();
// The chart engine's hooks alone: what a graphic without a window needs too.
void geInstallChartHooks();

// A new graphics document state for a task: one zeroed block of the task's heap with
// the defaults of a new document (units, grid and print set-up from the host's unit
// system, the view at the printable area's origin, the profile read). The main
// graphic of its task is marked as such.
// The record comes from the memory task's heap and belongs to the task (its pid),
// which macros of that task address with a null handle when it is the main graphic.
// A macro of the graphic's task aborted: the error goes back as the macro's error.
void grKelAbortHandler(int code);
// The host's font layer, set up once for the process before the first text of any
// graphic is measured or drawn (a text box read is laid out as it is read). 1 when the
// font map was read.
int grFontsReady();
GE* grMainInit(int memoryTask, int task, int mainGraphic, int gfxId);
inline GE* grMainInit(int task, int mainGraphic, int gfxId) { return grMainInit(task, task, mainGraphic, gfxId); }
// Shows a tool as current in the window's tool palette.
void setPaletteTool(GE* ge, int tool);
// Recomputes the window and scroll state after a resize, zoom or page change; with
// redraw the strips a larger window shows are drawn, with push the bars are set.
void newScrollBars(GE* ge, int redraw, int push);
// Reads the user's graphics profile into the document: the pick tolerance, the
// drag-outline threshold, the tool lock, the display flags, view preferences and
// option flags, the print set-up, zoom to fit and the autosave interval. The main
// graphic asks for the change messages of the keys that can change while it runs.
void grReadProfile(GE* ge, int mainGraphic);
// A profile change message for a key (its catalogue text): the key read again.
void GEFetchProfile(GE* ge, const char* key);
// The keys of the change messages, ended by 0.
inline constexpr int kGeProfileWatched[] = {5262, 5263, 5264, 5265, 5319, 5318, 5266, 0};
// The user's name as a block of the document, or null when the host has none.
char* GEFetchUserName(GE* ge);
// Fits the page into the window, keeping dx, dy screen units free at the right and
// bottom; the zoom stays within 100 and 10000. A document without a window keeps
// its zoom.
void grZoomToFit(GE* ge, int dx, int dy);
// The device figures of the window: the reduced ratio of device units to pixels, one
// pixel, a handle of five pixels and the dot step of a 4-unit cell.
void grDeviceInit(GE* ge);
// The start options of a graphics task, the words after the program name (argc
// counts the name too): file flags, names and paths, the document kind, the size of
// a new pixel image, the menu bar and the window (see the shell's usage).
void grParseArgs(GE* ge, int argc, char** argv);
// The start macro of the task's words (-M name: run once the document is open), as
// grParseArgs reads options; null without one.
const char* grStartMacroArg(int argc, char** argv);
// Reads the file record's document into the graphic (a pixel image gets format code
// 4), or the document text a record holds; the busy bit is set meanwhile. 0 or the
// codec's or the file's error code.
int grReadFile(GE* ge, int unused, int option);
int grReadBuffer(GE* ge, GeFileRec* rec, int option);
// Tells the other tasks that the document's file changed.
void grModFile(GE* ge, const char* path, int readOnly);
