// Pictures as Dedir insets: a picture's bytes converted into a graphics document,
// the local_inset field with its bitmap in the text, the object beads at the end
// of the document, and the placeholder for what cannot be converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FilterGlobal;
struct PIC;
struct W8PicEntry;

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

// The picture's display width and height in mils: its goal size times its scale.
void W6PictureGoal(const PIC& pic, int32_t* width, int32_t* height);

// Writes the store's picture as a local_inset field with its bitmap; a picture
// that cannot be converted becomes the placeholder. The reader's status: negative
// on failure, 0 after a placeholder, 1 when written.
int InsertPictureField(FilterGlobal* g, const W8PicEntry& entry);
// The object beads of the pictures written, newest first.
void OutPictures(FilterGlobal* g);
// Appends the text in bold "Swiss" unless the host asks for such content to be
// dropped (its answer 2).
void InsertUnhandledMessage(FilterGlobal* g, const char* text);
