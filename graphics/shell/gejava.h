// The display stream of a graphics window a remote client shows: every drawing call
// and every change of view, palette, menu or selection goes to the client as one
// numbered notice with one macro value (the host's KvJavaNotifier takes it over).
// Drawing is sent in the client's coordinates (device units as pixels); nothing is
// drawn for the client while the host records a print stream. Every sender does
// nothing for a window no remote client shows.
#pragma once

#include <cstdint>

#include "kvvalue.h"

struct GE;
struct FillPattern;
struct NamedColor;
struct cmap;
struct GeDevice;

// 0xFFRRGGBB of a colour (each component 255 less its ink and the black, taken
// modulo 256); a see-through colour gives 0xFFFFFF.
uint32_t pack_java_rgb(const NamedColor& c);
// The palette's 0x01BBGGRR as 0xFFRRGGBB; a value not above 0xFFFFFF gives 0.
uint32_t swap_java_rgb(uint32_t packed);

// Whether a remote client shows the graphic's window; and whether the task is one
// the host runs for a remote client.
bool geIsRemote(GE* ge);
// Makes the graphic one a remote client shows (or no longer): its stream starts with
// every attribute sent, and the window's device is wrapped so that drawing is also
// sent to the client.
void geSetRemote(GE* ge, bool on);
// Forgets what was kept for the graphic's client.
void geForgetRemote(GE* ge);
// The attributes element of the drawing notices: [mask, values], the mask's bit n
// set when item n follows; every item the first time or with full, else the items
// that differ from the record sent last, which the record then becomes.
KelData java_make_attr(GE* ge, const FillPattern* attr, int full);
// The next drawing notice carries every attribute again.
void geJavaResetAttrs(GE* ge);

// Drawing (codes 801 to 812), each in client coordinates from device units: a filled
// rectangle (x, y, width, height, pattern, raster function, foreground and
// background, clip or null); points of a cursor line; a handle dot; the polylines
// with their attributes; mask bits and an image; the grid; the line preview; the
// display cache cleared (only when something was drawn since) and flushed; the dots
// of an area cleared (null: all).
void gJavaFillrectUnits(GE* ge, int x, int y, int width, int height, int pattern, int function, uint32_t fg,
                        uint32_t bg, const int32_t* clip);
void gJavaDot(GE* ge, int x, int y, int value, const int32_t* clip);
struct GePolyRecord;
void gJavaPolyline(GE* ge, int count, const GePolyRecord* records, const FillPattern* attr, const int32_t* clip);
// An image: x, y, width and height in client pixels, its mask (rows of (width + 7) /
// 8 bytes) and for a colour image its pixels (a byte each) and colour map.
void java_put_image(GE* ge, const int32_t* rect, const uint8_t* mask, const uint8_t* pixels, const cmap* map,
                    const FillPattern* attr, const int32_t* clip);
void gJavaGrid(GE* ge, int count, const int16_t* points, int value, const int32_t* clip);
void gJavaLinePreview(GE* ge, int count, const int32_t* xy);
void gJavaClearDisplayCache(GE* ge);
// The display cache flushed (811) when anything was drawn since the last flush: the
// event loop asks after every message it handled.
void gJavaFlushIfDrawn(GE* ge);
void gJavaClearDots(GE* ge, const int32_t* area);
// The image the client holds for the window (the one a macro gave), as a grab takes
// it: one bit a pixel (dark pixels set) or, in colour, a byte a pixel with its
// colours added to the map. The record's pixels are the document's to free. Whether
// the window is a remote one (then nothing else is grabbed).
struct GeImageRecord;
int gJavaGetImage(GE* ge, int colour, GeImageRecord* image, cmap* map);
// An embedded object's image (the image element, taken over) sent for the device
// rectangle x0, y0, x1, y1 with the system attributes.
void geJavaSendInsetImage(GE* ge, KelData image, const int32_t* rect);
// An off-screen canvas of a size in pixels (white) for an owner to paint an embedded
// object into, as a widget; null without a display or for a size beyond 4096 by 4096.
// geJavaSendCanvas sends its pixels as the object's image for the device rectangle
// x0, y0, x1, y1 (nothing without a graphic) and destroys it.
void* geJavaInsetCanvas(int width, int height);
void geJavaSendCanvas(GE* ge, void* canvas, const int32_t* rect);
// Before text editing starts in a remote window: the text and the placeholder it
// stands for are hidden and their area redrawn without them.
struct thing;
void gJavaClearForText(GE* ge, thing* text);

// View notices: scroll bars (602, 603), view preferences (813), mode (814), page
// (815), selection (816), palette toggles (817), zoom (818), outline flags (819),
// the palette (806) and the right-mouse menu (26).
void gJavaSetVScroll(GE* ge);
void gJavaSetHScroll(GE* ge);
void gePackageModeForJava(GE* ge);
void geJavaOutlineInfo(GE* ge);
void gJavaSetPalette(GE* ge);
void gJavaSetColors(GE* ge);
struct GeRmMenu;
void geJavaRightMouse(GE* ge, const GeRmMenu& menu);
// The view flags notice's value: bit 0 view preference 5, 1 preference 4, 2
// preference 6, 3 preference 3, 4 preference 0, 5 preference 1, 6 display flag G, 7
// preference 2, 8 option flag B, 9 option flag A, 10 pixel editing, 11 zoom to fit.
int geJavaViewFlags(GE* ge);

// The client's window: announced with the menu bar (new) or reloaded, the file
// commands' labels, the size the client gave (1 for a remote window) and an image
// the client holds.
void GEJavaNewWindow(GE* ge, const char* title, int menuBar, int width, int height);
void GEJavaReloadWindow(GE* ge, const char* title, int menuBar, int width, int height);
void geJavaSetDlgLabels(GE* ge);
int gJavaGetWindowSize(GE* ge, int* width, int* height);
void geJavaSetWindowSize(GE* ge, int width, int height);
