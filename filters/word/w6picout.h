// Pictures as Dedir insets: a picture's bytes converted into a graphics document,
// the local_inset field with its bitmap in the text, the object beads at the end
// of the document, and the placeholder for what cannot be converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"

struct FilterGlobal;
struct PIC;
struct W8PicEntry;
struct W8Blip;

// The graphics document of one conversion with its state, released as a
// stand-alone program releases it.
struct W6Conversion {
  GE ge{};
  std::unique_ptr<CvtState> st = std::make_unique<CvtState>();
  W6Conversion();
  ~W6Conversion();
  W6Conversion(const W6Conversion&) = delete;
  W6Conversion& operator=(const W6Conversion&) = delete;
  // The things of the page.
  int objects() const;
};

// A picture converted into a native graphics document: its text and the size of
// what it shows, in mils.
struct W6ConvertedPicture {
  std::vector<uint8_t> document;
  int32_t width = 0, height = 0;
};

// Converts the blip's bytes (kind a blip record type) shown at width x height mils
// (0 keeps the picture's own size); false when the reader gives nothing.
bool W8ConvertBlip(const uint8_t* data, size_t length, uint32_t kind, uint32_t uncompressedSize, bool compressed,
                   int32_t width, int32_t height, W6ConvertedPicture* out);

// Draws the blip's data into the state's page at its picture rectangle; the
// reader's status.
int W8DrawBlip(GE* ge, CvtState* st, const uint8_t* data, size_t length, const W8Blip& blip);
// Writes the page as a graphics document with the size of what it shows; false
// when it shows nothing or cannot be written.
bool W8WriteGraphics(GE* ge, CvtState* st, W6ConvertedPicture* out);
// Writes the converted picture as a local_inset field with its bitmap, shown at
// w x h mils (0: its own size), and lists its object.
void W6InsertConvertedPicture(FilterGlobal* g, W6ConvertedPicture converted, int32_t w, int32_t h);

// Converts the store's picture (its blip) drawn at its goal size.
bool W8ConvertStorePicture(const W8PicEntry& entry, W6ConvertedPicture* out);

// The picture's display width and height in mils: its goal size times its scale.
void W6PictureGoal(const PIC& pic, int32_t* width, int32_t* height);

// Writes the store's picture as a local_inset field with its bitmap; a picture
// that cannot be converted becomes the placeholder. The reader's status: negative
// on failure, 0 after a placeholder, 1 when written.
int InsertPictureField(FilterGlobal* g, const W8PicEntry& entry);
// Reads the Word 6/95 picture whose PIC is at offset of the document and writes it
// as InsertPictureField does; -1 after the placeholder of a picture that cannot
// be read.
int W6InsertPicture(FilterGlobal* g, uint32_t offset);
// The object beads of the pictures written, newest first.
void OutPictures(FilterGlobal* g);
// The object beads of the converted spreadsheets and Dedir documents.
void OutSpreadSheet(FilterGlobal* g);
void OutRivad(FilterGlobal* g);
// The whole file at path into out: its size, or -1 when it cannot be opened, is
// empty or cannot be read.
long W6ReadTempFile(std::vector<uint8_t>* out, const char* path);
// Has the host convert the object stored as "_<objectId>" in the document's
// "ObjectPool" and writes it as an inset: kind 0 takes what the host gives (a Dedir
// document, 200, or a spreadsheet, 203), else only that kind. 0 when written.
int W6ConvertObject(FilterGlobal* g, int32_t objectId, int kind, int subtype);
// Appends the text in bold "Swiss" unless the host asks for such content to be
// dropped (its answer 2).
void InsertUnhandledMessage(FilterGlobal* g, const char* text);
