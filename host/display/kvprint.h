// The host's print service for every module: the printer's description, the
// private temporary file a print stream is recorded into, the polyline call that
// records path records while TmAmSE is set, and the print finish that turns a
// recorded stream into PostScript (DSC, one page a new-page record, texts as texts
// in the URW fonts, images of 1, 8 and 24 bits as images) in the file the
// finishing texts name.
//
// Fills and lines on paper, one PostScript form each:
//   fill type 5, pattern p (0..1000)   the foreground mixed over the background by p / 1000
//   fill type 1 (bitmap)               the foreground at 25%
//   fill types 0, 2, 3, 4 (hatches)    the foreground at 50%
//   line style 0                        solid
//   line style 2                        dashed, 60 mils on and 40 off
//   line style 4                        dotted, 10 mils on and 30 off
#pragma once

#include <cstdint>
#include <string>

#include "kvprintdev.h"  // kvPrintDevice

struct FillPattern;
struct path;

// What the host knows of a device: the first field is 1 for a device it can print
// to; bit 1 of flags marks a monochrome printer. Sizes are mils. The printer is a
// 300-dpi device; scales are its device pixels per mil as four 16-bit values,
// vertical denominator and numerator, then horizontal ones.
struct KvDevChars {
  int32_t kind;
  int16_t resolution;
  int16_t flags;
  int32_t deskWidth, deskHeight, defaultWidth, defaultHeight;
  int16_t scales[4];
};
// 0 with the device described (device -1 is the screen), else non-zero.
int TmDchar(int device, KvDevChars* out);
// The colour mode of the next print stream (0 black and white, else colour).
void PFSetColordev(int colour);
int PFColordev();

// Replaces the last run of '%' characters of the template (a suffix may follow it) by a unique text and
// creates that file, owner read and write only, failing if it exists: 0, or -1 with
// errno set (the template then unchanged).
int KvCreateTempfile(char* templ);

// The name of the device the stream is recorded for and the stream's file, set by
// the caller between SEinit and the finish.
extern const char* SEhackname;
extern const char* SEhackfilename;
// The graphics device drawing goes to (0: the screen; a printer while a print
// stream is recorded).
extern int TmDefDev;

// Draws count polylines with the path attributes inside the clip (x, y, width,
// height; null: none), all in mils: on the screen into the drawable (a GDK drawable)
// at 3 pixels for 40 mils; while TmAmSE is set they become one path record of the
// stream.
void TmPolyline(void* device, void* drawable, int count, const FillPattern* attrs, const path* polylines,
                const int32_t* clip, int flags);
// Fills count closed polygons with the path attributes' fill (never stroked); while
// TmAmSE is set they become one path record of the stream.
void KvFillPoly(void* device, void* drawable, int count, const FillPattern* attrs, const path* polygons,
                const int32_t* clip);

// The same for callers that keep no drawing records of their own (all positions in
// mils on the device): a line of a width and style in a packed CMYK colour; a
// rectangle filled with a fill type and pattern in two colours (absent: not given);
// a text line whose baseline starts at (x, y), its size in ten-thousandths of a
// point with the per-axis scales (10000 is 100%), underline 1 single or 2 double.
void KvPrintLine(void* device, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int style,
                 uint32_t cmyk);
void KvPrintFill(void* device, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int fillType, int fillPattern,
                 uint32_t foreCmyk, bool foreGiven, uint32_t backCmyk, bool backGiven, const int32_t* clip);
// 0, or the text engine's error text (release with free).
char* KvPrintText(void* device, const char* text, int32_t x, int32_t y, const char* face, int32_t size,
                  int32_t scaleX, int32_t scaleY, int bold, int italic, uint32_t cmyk, int underline, int strike,
                  const int32_t* clip);

// Finishes a print: the stream in SEhackfilename becomes PostScript in the file
// text1 names (the document's name is the title); with an empty text1 and a
// printer named in text2 the job fails, since this host has no spooler. The stream
// file is deleted in every case. 0 on success; else ErrnoErr's code (a file that
// cannot be read or written), or 1 for a stream that cannot be read or no
// destination, with a title and a text (each up to 255 characters) in the buffers.
int KvPrintFinish2(const char* text1, int int1, const char* text2, int int2, const char* docName,
                   const char* deviceName, int flag, int landscape, uintptr_t finishArray, char* title, char* text);

// The PostScript of a recorded stream into out; 0, or 1 when the stream is not
// one (the reason in error, up to 255 characters).
int kvStreamToPostScript(const char* streamPath, const char* outPath, const char* title, char* error);
// The same over the stream's bytes, the PostScript into out.
int kvStreamBytesToPostScript(const std::string& bytes, const char* title, std::string* out, char* error);

// The header and footer field code of the characters after a '#', one table for
// every module: "#n" and "#f" 0 (the document's name), "#F" 1 (its path), "#p" 2
// (the page), "#r" 3 (the running page count), "#c" and "#P" 4 (the page count),
// "#v" 5 (the view), "#s" 6 (the sheet), "#m" 7 (the file's time), "#d" 8 (today),
// "#t" 9 (now); 10 for anything else. A date or time code may be followed by a
// style number (its value in style, 0 when none). length counts the characters the
// code takes after the '#'.
int id_dt_code_char(const char* text, int* style, int* length);
