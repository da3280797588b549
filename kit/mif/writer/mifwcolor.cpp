// The MIF writer's colour table: see mifwcolor.h.
#include "mifwcolor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mifwout.h"
#include "vdunits.h"

namespace mifw {

namespace {

// Keeps the table of colours a MIF document uses and writes it out as the ColorCatalog.
// ResetColors has to run first, since it copies the standard eight into the table.
// RetrieveColorTag then looks each colour up, adds it when new and hands back its tag, and
// WriteColorCatalog finally writes the entries in table order. An entry's index never changes
// between resets, and indexes below kStandard are the standard colours.
struct ColorEntry {
  char tag[kColorTagMax + 1];
  int red, green, blue, tint;
};

constexpr int kStandard = 8;
constexpr const char* rgbBase = "color";

const ColorEntry kStandardColors[kStandard] = {
    {"Black", 0, 0, 0, 100},     {"White", 255, 255, 255, 100}, {"Red", 170, 0, 0, 100},
    {"Green", 0, 170, 0, 100},   {"Blue", 0, 0, 170, 100},      {"Cyan", 0, 170, 170, 100},
    {"Magenta", 170, 0, 170, 100}, {"Yellow", 255, 255, 85, 100},
};
const char* const ColorAttribList[kStandard] = {"ColorIsBlack", "ColorIsWhite",   "ColorIsRed",
                                                "ColorIsGreen", "ColorIsBlue",    "ColorIsCyan",
                                                "ColorIsMagenta", "ColorIsYellow"};

ColorEntry frColorMap[kColorMax + 1];
int colorCount = kStandard;

int find(int red, int green, int blue, int tint) {
  for (int i = 0; i < colorCount; i++) {
    const ColorEntry& e = frColorMap[i];
    if (e.red == red && e.green == green && e.blue == blue && e.tint == tint) return i;
  }
  return -1;
}

// A new entry, or -1 once the table is full.
int add(int red, int green, int blue, int tint, const char* base) {
  if (colorCount >= kColorMax) return -1;
  ColorEntry& e = frColorMap[colorCount];
  // The index makes the tag unique: the first added colour is "color008". A tint is named after
  // its base, so Red at 40 becomes "Red_40%".
  if (tint >= 100)
    snprintf(e.tag, sizeof e.tag, "%s%03d", rgbBase, colorCount);
  else
    snprintf(e.tag, sizeof e.tag, "%.100s_%d%%", base, tint);  // base tags are short
  e.red = red, e.green = green, e.blue = blue, e.tint = tint;
  return colorCount++;
}

void putNum(const char* name, int v) {
  StartCommand(name);
  PutOutNum(v);
  EndCommand();
}

}  // namespace

void ResetColors() {
  memcpy(frColorMap, kStandardColors, sizeof kStandardColors);
  colorCount = kStandard;
}

// The buffer at tag must hold kColorTagMax + 1 bytes. The result is the index of a standard
// colour, even when the tag names an added one.
int RetrieveColorTag(char* tag, int red, int green, int blue, int tint) {
  if (colorCount < kStandard) ResetColors();
  // A tint of white is still white, so it shares the White entry.
  if (tint <= 99 && red == 255 && green == 255 && blue == 255) tint = 100;
  if (tint > 100) tint = 100;
  const char* base = "";
  if (tint <= 99) {
    // The full colour is entered before its tint, because the catalog names it as the tint's base.
    // With one slot left the base takes it and the tint falls back to White.
    int full = find(red, green, blue, 100);
    if (full < 0) full = add(red, green, blue, 100, "");
    base = full < 0 ? frColorMap[1].tag : frColorMap[full].tag;
  }
  int i = find(red, green, blue, tint);
  if (i < 0) i = add(red, green, blue, tint, base);
  if (i < 0) i = 1;  // the table is full: White
  snprintf(tag, kColorTagMax + 1, "%s", frColorMap[i].tag);
  if (i < kStandard) return i;
  // The first standard colour within 16 on every channel is returned, whatever the tint: 180, 10,
  // 5 gives 2, Red. Without a match it is 1, White.
  for (int s = 0; s < kStandard; s++)
    if (abs(kStandardColors[s].red - red) < 17 && abs(kStandardColors[s].green - green) < 17 &&
        abs(kStandardColors[s].blue - blue) < 17)
      return s;
  return 1;
}

void WriteColorCatalog(bool htmlColor) {
  if (colorCount < kStandard) ResetColors();
  StartCommand("ColorCatalog");
  for (int i = 0; i < colorCount; i++) {
    const ColorEntry& e = frColorMap[i];
    int c = 0, m = 0, y = 0, k = 0;
    // The inks are those of the full colour; a tint's strength is written separately below.
    Rgb2Cmyk(e.red, e.green, e.blue, &c, &m, &y, &k, 100);
    StartCommand("Color");
    PutNamedArg("ColorTag", e.tag);
    putNum("ColorCyan", c);
    putNum("ColorMagenta", m);
    putNum("ColorYellow", y);
    putNum("ColorBlack", k);
    if (i < kStandard) {
      StartCommand("ColorAttribute");
      PutOutCh(' ');
      PutOutString(ColorAttribList[i]);
      EndCommand();
    } else if (const char* cut = strrchr(e.tag, '_'); e.tint <= 99 && cut) {
      putNum("ColorTintPercentage", e.tint);
      StartCommand("ColorTintBaseColor");
      char base[kColorTagMax + 1];
      // Cutting at the last underscore recovers the base tag: "color008_50%" gives "color008".
      snprintf(base, sizeof base, "%.*s", int(cut - e.tag), e.tag);
      PutStringArg(base);
      EndCommand();
    }
    EndCommand();
  }
  if (htmlColor) {
    StartCommand("Color");
    PutNamedArg("ColorTag", "htmlColor");
    putNum("ColorCyan", 0);
    putNum("ColorMagenta", 83);
    putNum("ColorYellow", 18);
    putNum("ColorBlack", 17);
    EndCommand();
  }
  EndCommand();
}

}  // namespace mifw
