// The Excel 5 writer's fonts, number formats and cell formats: the dump's cell
// styles become distinct font, format and XF entries, written in the workbook
// globals as FONT, FORMAT, XF and STYLE records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace expo {

// The position of the entry equal to item, appended when there is none.
template <typename T>
int AddIfUnique(std::vector<T>& list, const T& item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return int(i);
  list.push_back(item);
  return int(list.size()) - 1;
}

struct Xl5Border {
  int style = 0, colour = 0;
};

// One cell style of the dump's style list.
struct Xl5Style {
  int kind = 0;  // 201 for a text style
  int numberFormat = 0x20F;
  int align = 0;
  uint32_t attrs = 0;
  int fontColour = -1;  // none when negative
  uint32_t flags = 0;   // low byte: wrap; bit 23: locked
  Xl5Border borders[4];  // top, bottom, left, right
  int pattern = 0, patternColour1 = 0, patternColour2 = 0;
};

// The document's settings the formats take.
struct Xl5Document {
  int defaultFontSize = 10;  // points
  std::vector<std::string> typefaces;
  int textAlign = 0, numberAlign = 0;
  std::vector<Xl5Style> styles;
};
extern Xl5Document Xl5Doc;

struct Xl5Font {
  int height = 0, options = 0, colour = 0, weight = 0, escapement = 0, underline = 0;
  std::string face;
  bool operator==(const Xl5Font&) const = default;
};
struct Xl5XF {
  int font = 0, format = 0;
  uint8_t lock = 0, zero = 0, wrap = 0, halign = 0, pattern = 0, fore = 0, back = 0;
  uint8_t side[8] = {};  // top style, top colour, left, left colour, bottom, its colour, right, its colour
  bool operator==(const Xl5XF&) const = default;
};
struct Xl5Lists {
  std::vector<Xl5Font> fonts;
  std::vector<std::string> formats;
  std::vector<Xl5XF> xfs;
  std::vector<int> styleXF;
};
extern Xl5Lists Xl5List;

int KvToXl5Color(int index, int fallback);
int KvToXl5Pattern(int pattern);
int KvToXLSAlign(int align);
void KvXL5Font(Xl5Font* font, int colour, uint32_t attrs);
int KvToXl5XF(const Xl5Style& style);
void KvToXl5SetUpLists();
int GetXFIdxFromSPIdx(int position);
// The Excel text a FORMAT record gets for a suite format text.
std::string Xl5FormatText(const std::string& text);

void Xls5Write_FontList();
void Xls5Write_FormatList();
void Xls5Write_XFormat(const Xl5XF& x);
void Xls5Write_XFormatList();
void Xls5Write_Styles();

}  // namespace expo
