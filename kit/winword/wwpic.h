// The picture reader of the Word readers: a picture in the text (a PIC record
// followed by a Windows metafile, a bitmap, or the name of a linked file) becomes
// a framed VIF graphic; the metafile is read record by record in a measuring pass
// and a writing pass, and kept beside the target as a placeable metafile
// "vdimage.N"; a bitmap's pixels go to a Sun raster "vdimage.N".
// Every value is read little-endian from a window over the bytes of the picture:
// nothing outside the window is read, whatever the records claim.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ww {

// Where the frame goes: position in twips and the placement codes.
struct PicPlace {
  int x = 0, y = 0;
  int horzAlign = 0, vertAlign = 0;
  int pcHorz = 0, pcVert = 0;
  int wrap = 3;
  bool isChar = true;  // the picture stands in the text as a character
};

// A conversion starts: no state of an earlier document's pictures holds, and
// side files are numbered from the first again.
void ResetPictures();

// Converts the picture whose PIC record starts at data (size bytes up to the end
// of what may be read). Returns the kit error type: 0, or 4 when the picture
// cannot be read or converted (nothing of the frame is then left open).
int ConvertPicture(const uint8_t* data, size_t size, const PicPlace& place);

// The text loop's call at a picture character: the picture at the stream
// position pic. fromww6 leaves "{{Unable to process this graphic}}" for one it
// cannot read; fromww ends with error 4.
void PutOutGraphic(int64_t pic, const PicPlace& place);

}  // namespace ww
