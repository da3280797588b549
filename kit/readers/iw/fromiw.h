// The PageScript reader of the conversion kit (fromiw): interprets SunWrite and
// IslandWrite documents, a postfix language of operands and operators that
// defines paragraph, type and polygon resources, the document and its text
// and picture polygons, and carries the text in text streams with commands in
// angle brackets. TIFF pictures become Sun raster side files placed in frames.
#pragma once

#include <cstdint>
#include <string>

namespace fromiw {

int ReadInput();

// Converts the TIFF held in data (n bytes) into the Sun raster side file
// `side`. Returns 0 or a TIFF error (1 to 11); width, height and depth of the
// picture are returned on success; 9 when the name is taken, 10 when the file
// could not be made or written (the run's error, reported).
int ConvertTiff(const uint8_t* data, size_t n, const std::string& side, int32_t* width, int32_t* height,
                int32_t* depth, int32_t* dataLength);

}  // namespace fromiw
