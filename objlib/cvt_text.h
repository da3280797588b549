// Text things: the 16-bit strings of TEXT things, text boxes and their children, the
// document's active text and font table, and paragraph queries; the translation of
// thing attributes into text attributes and back; loading a text box into a Kvtext
// and storing it back with its seven-point bounder; paragraph bullets measured and
// drawn for the text engine.
#pragma once

#include <cstdint>

#include "cvtutl2.h"
#include "kvtext.h"

struct GE;

// --- Text things and text boxes ------------------------------------------------------
int gStrToTXStr(const char* text, uint16_t* target, int count);
int gTxStrToStr(const uint16_t* text, char* target, int count);
// Newlines become blanks in the copy and in the source.
uint16_t* tx_strcpy_no_newlines(uint16_t* target, uint16_t* source);
int addStrToTextBox(GE* ge, thing* box, thing* text, int index);
thing* geGetActiveText(GE* ge);
void geSetActiveText(GE* ge, thing* t);
int GetFontIndex(GE* ge, const char* name);
int geInsertNewline(GE* ge, thing* t, int onlyWhenMissing);
void extractSizeAndAngle(GE* ge, Point p0, Point p1, Point p2, Point p3, int* width, int* height, double* sine,
                         double* cosine, double* shear);
void grGetParagraphIndices(GE* ge, Kvtext* text, int pos, int* start, int* end);
int grGetNumberofBullets(GE* ge, Kvtext* text, int index, int end);
int grGetNumOfParagraphs(GE* ge, Kvtext* text, int pos, int limit, int level, int* end);
ThingAttr* grGetTabAttr(GE* ge, int level);
int getTextInfo(GE* ge, thing* box, Point* corner, Point* offset);
// The box itself, or a new group of one-line boxes that replaces it.
thing* cvtInsertNewLines(GE* ge, thing* box);

// --- Text attributes of text things ----------------------------------------------------
// The fill, indent and bullet put into the record are new blocks of the caller; the
// font name is the document's.
void geSetTextDefAttrs(GE* ge, const ThingAttr* attr, TextAttr* out, uint32_t* mask, int withBullets, void* heap);
void geSetTextStrAttrs(GE* ge, const ThingAttr* attr, TextAttr* out, uint32_t* mask, int withBullets,
                       int directPixel, void* heap);
void geSetBulletAttr(GE* ge, const ThingAttr* attr, TextAttr* out, uint32_t* mask, void* heap);
void geApplyTextDefAttrs(GE* ge, thing* t, Kvtext* text, int withBullets);
void geApplyTextSubAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int withBullets, int directPixel);
void geApplyTextStrAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int directPixel);
void geApplyTextNoIndentAttrs(GE* ge, thing* t, Kvtext* text, int start, int count, int directPixel);
void geApplyBounder(GE* ge, Kvtext* text, const thing* t, const TxOutline* bounder);
void geApplyLineHeight(GE* ge, Kvtext* text, const thing* t);
void geApplyFieldTransform(GE* ge, Kvtext* text, const thing* t);
void geApplyTabRulerInfo(GE* ge, Kvtext* text, const thing* box);
void geApplyAlignment(GE* ge, Kvtext* text, const thing* t);
void tInsTextChars(GE* ge, thing* box, Kvtext* text, int directPixel);
void tInitTextAttrs(GE* ge, thing* box, Kvtext* text, int directPixel);
void geSetCharAttr(GE* ge, Kvtext* text, int start, int end, const ThingAttr* attr);
int geSetIndentAttr(GE* ge, Kvtext* text, int start, int end, const ThingAttr* attr);
void geUpdateDefAttrFromTextAtts(GE* ge, Kvtext* text, thing* t);
void geUpdateAttrFromTextAtts(GE* ge, ThingAttr* attr, const TextAttr* run);

// --- Loading and storing text boxes -----------------------------------------------------
// The text record is cleared first: it must hold nothing.
void cvtInitTextEdit(GE* ge, thing* box, Kvtext* text, int zoom, int directPixel, int view);
void tInitTextEdit(GE* ge, thing* t, Kvtext* text, int zoom, int directPixel);
void gInstantiateTxt(GE* ge, thing* t, Kvtext* text, int zoom, int directPixel, int view);
void tInitTextBounder(GE* ge, thing* box, Kvtext* text, int view);
// box is x, y, width, height; the error text is the caller's.
char* geGetTextBounder(Kvtext* text, int start, int count, int32_t box[4]);
void geZoomTextBounder(GE* ge, Kvtext* text, int32_t box[4]);
void snapshotTextBounder(GE* ge, Kvtext* text, thing* box);
// Stores a text box's seven-point frame from its frame x, y, width, height (y the
// baseline's offset, as measured), turned and sheared with the box, at its corner.
void tStoreTextFrame(GE* ge, thing* box, const int32_t frame[4]);
void snapshotSaveAttrs(GE* ge, Kvtext* text, thing* box, const uint16_t* chars, int count);
int snapshotTextEdit(GE* ge, Kvtext* text, thing* box, int add);
// The document's view transform, per axis (truncated toward zero).
int32_t geDocToViewX(const GE* ge, int32_t x);
int32_t geDocToViewY(const GE* ge, int32_t y);
int32_t geViewToDocX(const GE* ge, int32_t x);
int32_t geViewToDocY(const GE* ge, int32_t y);

// --- Paragraph bullets -------------------------------------------------------------------
int kvtBulletSize(Indent* indent, int32_t size, int32_t* metric0, int32_t* metric1, int32_t* width, int32_t* height);
// The engine hands over the run's fill: its fill foreground is the colour, and a
// shadow pass (pass non-zero) forces it over the bullet's own colour.
int kvtBulletDraw(Indent* indent, int32_t size, FillPattern* fill, const int32_t rect[4], int pass, int directPixel);
void geDrawBulletString(GE* ge, const Bullet* bullet, Point position, const ThingAttr* attr, int directPixel);
char* geCreateBullet(GE* ge, Point position, const uint16_t* chars, int count, const ThingAttr* attr, Kvtext* text,
                     int directPixel);
void geSizeString(GE* ge, Point position, const uint16_t* chars, int count, const ThingAttr* attr, Extent* box,
                  Kvtext* text, int directPixel);
int grParaNeedsBullet(GE* ge, Kvtext* text, int position);
int kvtNeedBullet(Kvtext* text, Indent* indent, int position);
