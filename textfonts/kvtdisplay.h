// The screen half of the rich-text engine: preparing a text for the screen (screen
// fonts, their metrics, letterforms), drawing it in its shadow and text passes with
// the screen font or with letterforms, rulings, erasing what an edit changed, the
// text cursor and the selection highlight. Drawing goes through GDK by way of the
// X-style wrappers. Error results are owned strings as in the layout (null: success).
//
// `display` is the widget that a caller without a drawable draws into: its drawable
// comes from KvGetDrawableFromWidget.
#pragma once

#include <gdk/gdk.h>

#include "kvtext.h"

// --- Graphics contexts (made once by kvtInitGCs) ----------------------------------
extern GdkGC* kvTextGC;                // text and rulings
extern GdkGC* kvTextStencilGC;         // punches letterform images (GDK_AND)
extern GdkGC* kvLiftGC;                // erases changed text
extern GdkGC* kvInactiveTextCursorGC;  // cursor of an inactive text (GDK_XOR)
extern GdkGC* kvTextCursorGC;          // active cursor and highlight (GDK_XOR)
// PixGC and PixClearGC (kvtext.h) are the GdkGCs of one-bit pixmaps.

void kvtInitGCs(GdkDrawable* window);
// The drawable given, else the display widget's.
GdkDrawable* kvtTargetDrawable(void* display, GdkDrawable* drawable);
GdkGC* getGC(GdkDrawable* drawable, GdkFunction function, unsigned long foreground, unsigned long background);
GdkGC* getPixmapGC(GdkDrawable* drawable, GdkFunction function, unsigned long foreground,
                   unsigned long background);
void kvtSetFgBg(void* display, const TxAttr* run, unsigned long* foreground, unsigned long* background,
                unsigned long* planeMask);
// The intersection of the rectangles given (mils, x y width height), in pixels of
// the text's view, widened by a pixel on every side.
void txtSetClip(Kvtext* text, GdkGC* gc, const int32_t* a, const int32_t* b);
void kvUnSetClip(GdkGC* gc, const int32_t* rect);
int easy_text_fill(uintptr_t owner, const FillPattern* fill);
void tx_java_fillrect();
void dbx_fixme_place();

// --- Screen preparation, release, one-shot drawing -------------------------------
char* kvtDisplayableText(Kvtext* text);
char* constructForDisplay(Kvtext* text);
void kvDrawText(void* display, const uint16_t* chars, int count, int x, int y, const TextAttr* attrs,
                uint32_t mask);

// --- Display passes ------------------------------------------------------------------
char* dispTx(void* display, void* drawable, Kvtext* text, const int32_t* clip);
char* kvtSubDispTx(void* display, void* drawable, Kvtext* text, const int32_t* clip, int x, int y, int pass);
int kvtGetShadowDisplayInfo(Kvtext* text, const TxAttr* run, int pass);

// --- Glyph painters: points are the batch's first glyph origin and its end pen -------
typedef int (*GlyphPainter)(Display* dpy, void* display, GdkDrawable* drawable, GdkGC* gc, Kvtext* text,
                            TxAttr* run, int first, int count, const Point points[2]);
int qDrawText(Display* dpy, void* display, GdkDrawable* drawable, GdkGC* gc, Kvtext* text, TxAttr* run, int first,
              int count, const Point points[2]);
int drawLetterforms(Display* dpy, void* display, GdkDrawable* drawable, GdkGC* gc, Kvtext* text, TxAttr* run,
                    int first, int count, const Point points[2]);
// The screen x where a glyph's screen-font ink starts, for a pen at penX mils: the
// screen glyph centred on the printer glyph's ink.
int kvtScreenInkLeft(const PerChar* rec, int penX);
// Paints the fill through the set bits of a one-bit pixmap (height before width).
void kvtDrawText(Kvtext* text, GdkDrawable* drawable, int x, int y, int height, int width, GdkPixmap* stencil,
                 FillPattern* fill);

// --- Rulings -------------------------------------------------------------------------
int drawRuling(Kvtext* text, void* display, GdkDrawable* drawable, TxAttr* run, int first, int count, Point start,
               Point end, int lift);
// Whether a run is underlined or struck through; its underline's place below the
// baseline and its thickness (em units, with the defaults of a run that sets none).
bool kvtRuled(const TxAttr* run);
int kvtUnderlinePos(const TxAttr* run);
int kvtUnderlineThickness(const TxAttr* run);
int strikeThruOffset(const TxAttr* run);
void kvtAdjustRulingEndpoints(Kvtext* text, int first, int count, Point start, Point end, Point* startOut,
                              Point* endOut);
int adjustRectForRuling(const TxAttr* run, const PerChar* rec, int* x, int* y, int* width, int* height);

// --- Lifting changed text -------------------------------------------------------------
void liftOld(void* display, GdkDrawable* drawable, Kvtext* text);
void liftText(Kvtext* old, void* display, GdkDrawable* drawable, GdkGC* gc, TxAttr* run, int first, int count,
              int x, int y);
void liftBullet(Kvtext* old, void* display, GdkDrawable* drawable, TxAttr* run, GdkGC* gc, Point p);
int needLift(const PerChar* oldRec, PerChar* newRec, Point oldOrigin, Point newOrigin, int* moved);
void setLiftColor(Kvtext* text, GdkGC* gc);
void extendFieldBounder(Kvtext* text, void* display, GdkDrawable* drawable, const int32_t* rect);

// --- Text cursor ------------------------------------------------------------------------
void kvtDrawTextCursor(void* display, GdkDrawable* drawable, Kvtext* text, const int32_t* clip, int index, int kind,
                       int active);
void liftCursor(void* display, GdkDrawable* drawable, Kvtext* text, const int32_t* clip);
void kvtLiftTextCursor(void* display, GdkDrawable* drawable, Kvtext* text);
void activateCursor(Kvtext* text);
void deactivateCursor(Kvtext* text);
int getCursorPoints(Kvtext* text, int kind, int active, const TxAttr* run, int16_t points[4][2], int32_t clip[4]);
int getBarPoints(Kvtext* text, const TxAttr* run, int16_t points[4][2], int32_t rect[4]);
void getTriPoints(int16_t points[4][2], int size);
void getDiamondPoints(int16_t points[4][2], int size);
void switchCursor(int16_t points[4][2], int toDiamond);

// --- Selection highlight -------------------------------------------------------------------
void kvtHiliteText(void* display, GdkDrawable* drawable, Kvtext* text, int first, int count);
void kvHiliteRect(GdkDrawable* drawable, Kvtext* text, const Sxrt* xform, Point start, int minX, int minY, int maxX,
                  int maxY);
