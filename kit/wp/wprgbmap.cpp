// The WordPerfect colour palette: the VGA palette at load, lookups and grey codes.
#include "wprgbmap.h"

#include "vdio.h"
#include "vdkit.h"

namespace {

// Levels lo < a < b < c < hi of the nine hue wheels from entry 32.
constexpr uint8_t kWheels[9][5] = {
    {0, 65, 125, 190, 255}, {125, 158, 190, 223, 255}, {182, 199, 219, 235, 255},
    {0, 28, 56, 85, 113},   {56, 69, 85, 97, 113},     {81, 89, 97, 105, 113},
    {0, 16, 32, 48, 65},    {32, 40, 48, 56, 65},      {44, 48, 52, 60, 65}};
// The 24 entries of a wheel, as level numbers (0 lo .. 4 hi) of red, green, blue.
constexpr uint8_t kWheelOrder[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
constexpr uint8_t kText[16][3] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170}, {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255}, {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
// Entries 16 to 31. Black and white are also entries 0 and 15, and a lookup from the start stops
// at those first.
constexpr uint8_t kGreys[16] = {0, 20, 32, 44, 56, 69, 81, 97, 113, 130, 146, 162, 182, 203, 227, 255};

WpRgbMap vgaMap() {
  WpRgbMap m{};
  WpRgbMapInit(m);
  return m;
}

}  // namespace

// Two separate copies: a palette read into one, or a colour added to it, leaves the other
// unchanged.
WpRgbMap wp6RgbMap = vgaMap();
WpRgbMap wp5RgbMap = vgaMap();

void WpRgbMapInit(WpRgbMap& map) {
  for (int i = 0; i < 16; i++)
    for (int k = 0; k < 3; k++) map.rgb[i][k] = kText[i][k];
  for (int i = 0; i < 16; i++)
    for (int k = 0; k < 3; k++) map.rgb[16 + i][k] = kGreys[i];
  // Wheel w starts at 32 + 24 * w. Wheel 1, step 3 is entry 59: levels {3, 0, 4} give 223, 125,
  // 255.
  for (int w = 0; w < 9; w++)
    for (int e = 0; e < 24; e++)
      for (int k = 0; k < 3; k++) map.rgb[32 + 24 * w + e][k] = kWheels[w][kWheelOrder[e][k]];
  // The wheels end at 32 + 9 * 24 = 248; the last eight entries are black.
  for (int i = 248; i < 256; i++) map.rgb[i][0] = map.rgb[i][1] = map.rgb[i][2] = 0;
}

// Returns the first match among the *count entries in use, with red in the low byte of colour. If
// there is none, mode 1 appends the colour and raises *count; other modes return -1.
int32_t WpRgbGetVGAIndex(WpRgbMap& map, uint32_t colour, int32_t* count, uint8_t mode) {
  // Keeps the append index inside the table. Once full, entry 255 is not searched and each new
  // colour replaces it.
  if (*count > 255) *count = 255;
  uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  for (int32_t i = 0; i < *count; i++)
    if (map.rgb[i][0] == r && map.rgb[i][1] == g && map.rgb[i][2] == b) return i;
  if (mode != 1) return -1;
  int32_t at = *count < 0 ? 0 : *count;
  map.rgb[at][0] = r;
  map.rgb[at][1] = g;
  map.rgb[at][2] = b;
  *count = at + 1;
  return at;
}

// Reads entries first to end - 1, three bytes each; input for entries past 255 is not consumed.
void WpReadRgbMap(WpRgbMap& map, int32_t first, int32_t end) {
  for (int32_t i = first < 0 ? 0 : first; i < end && i < 256; i++)
    for (int k = 0; k < 3; k++) map.rgb[i][k] = uint8_t(GetIn());
}

uint32_t WpGetRGB(const WpRgbMap& map, uint8_t index, uint32_t kind) {
  const uint8_t* e = map.rgb[index];
  return kind | 0x80000000u | e[0] | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
}

// Grades by the sum of the components, 0 to 765. Grey 97 sums to 291, above 190 but not 305, so it
// gives 19.
uint8_t WpGetMonoColor(const WpRgbMap& map, uint8_t index, int code) {
  const uint8_t* e = map.rgb[index];
  int sum = e[0] + e[1] + e[2];
  if (sum > 760) return 13;
  if (code == 0x54) return 17;  // BORDER: a line is white or solid
  // Must stay in descending order, as the first threshold exceeded decides.
  static constexpr int kThreshold[] = {650, 535, 420, 305, 190, 75};
  static constexpr uint8_t kCode[] = {14, 15, 16, 18, 19, 20};
  for (int i = 0; i < 6; i++)
    if (sum > kThreshold[i]) return kCode[i];
  return 17;
}

// Writes 256 reds, then the greens, then the blues; buffer must hold 768 bytes. A full write
// returns 3.
int WpWriteColorMap(const WpRgbMap& map, uint8_t* buffer, FILE* file) {
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++) buffer[256 * k + i] = map.rgb[i][k];
  size_t n = fwrite(buffer, 3, 256, file);
  if (n < 256) ErrType = VD_ERR_WRITE;
  return int(n * 3 / 256);
}

// which is 1 red, 2 green, 3 blue; a bad argument gives 0, just as a dark component does.
uint8_t WpRgbMapGetPrimary(const WpRgbMap& map, int32_t index, uint8_t which) {
  if (which < 1 || which > 3 || index < 0 || index > 255) return 0;
  return map.rgb[index][which - 1];
}
