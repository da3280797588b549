// The 256-colour palette that the WordPerfect programs of the kit share: palette
// indices, packed RGB values, the stream's colour values and grey fill codes.
// One implementation works on a map it is given; the WordPerfect 6 and the
// WordPerfect 5 programs each use their own map through their own names.
#pragma once

#include <cstdint>
#include <cstdio>

struct WpRgbMap {
  uint8_t rgb[256][3];
};

// Both maps start as the standard VGA palette.
extern WpRgbMap wp6RgbMap;
extern WpRgbMap wp5RgbMap;

// Puts the standard VGA palette into map.
void WpRgbMapInit(WpRgbMap& map);

// Palette index of a packed RGB value (red in bits 0-7, green 8-15, blue 16-23)
// among the first *count entries. Mode 1 adds a colour that is not there at
// entry *count; any other mode gives -1 for it. A count above 255 is brought
// back to 255 first.
int32_t WpRgbGetVGAIndex(WpRgbMap& map, uint32_t colour, int32_t* count, uint8_t mode);
// Reads entries first to end-1 from the input stream, three bytes each.
void WpReadRgbMap(WpRgbMap& map, int32_t first, int32_t end);
// The stream's colour value of an entry, with the caller's kind bits.
uint32_t WpGetRGB(const WpRgbMap& map, uint8_t index, uint32_t kind);
// Grey fill code of an entry for a BORDER (0x54) or PATTERN (0x55) record.
uint8_t WpGetMonoColor(const WpRgbMap& map, uint8_t index, int code);
// Writes the map as three planes of 256 bytes through buffer (768 bytes at
// least); returns the planes written, and sets error 5 on a short write.
int WpWriteColorMap(const WpRgbMap& map, uint8_t* buffer, FILE* file);
// Red (1), green (2) or blue (3) of an entry; 0 for any other which.
uint8_t WpRgbMapGetPrimary(const WpRgbMap& map, int32_t index, uint8_t which);

// The WordPerfect 6 programs' names, over wp6RgbMap.
inline void Iwp6ReadRgbMap(int32_t first, int32_t end) { WpReadRgbMap(wp6RgbMap, first, end); }
inline uint32_t Iwp6grGetRGB(uint8_t index, uint32_t kind) { return WpGetRGB(wp6RgbMap, index, kind); }
inline int Iwp6WriteColorMap(uint8_t* buffer, FILE* file) { return WpWriteColorMap(wp6RgbMap, buffer, file); }

// The WordPerfect 5 writer's names, over wp5RgbMap.
inline void Iwp5ReadRgbMap(int32_t first, int32_t end) { WpReadRgbMap(wp5RgbMap, first, end); }
inline uint32_t Iwp5grGetRGB(uint8_t index, uint32_t kind) { return WpGetRGB(wp5RgbMap, index, kind); }
inline int Iwp5WriteColorMap(uint8_t* buffer, FILE* file) { return WpWriteColorMap(wp5RgbMap, buffer, file); }
inline int32_t RgbGetVGAIndex(uint32_t colour, int32_t* count, uint8_t mode) {
  return WpRgbGetVGAIndex(wp5RgbMap, colour, count, mode);
}
inline uint8_t GetMonoColor(uint8_t index, int code) { return WpGetMonoColor(wp5RgbMap, index, code); }
inline uint8_t RgbMapGetPrimary(int32_t index, uint8_t which) { return WpRgbMapGetPrimary(wp5RgbMap, index, which); }
