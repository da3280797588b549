// The exact-histogram median cut: the picture's colours counted in a hash (the
// precision halved until at most 32,767 remain), split by a luminance-weighted
// median cut, each box represented by the pixel-weighted mean of its colours, and
// every pixel mapped to its nearest palette colour without diffusion.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imgquant.h"

namespace {

constexpr int kHashSize = 6553;
constexpr int kMaxColors = 32767;
const char* const kName = "ppmquant ()";

// Serves both as a histogram entry and as a palette colour, whose count is 0.
struct HistEntry {
  uint8_t r, g, b;
  int32_t count;
};

// Chains of nodes by bucket, new nodes at the head; indices into the node pool.
struct ColorHash {
  // The value is a pixel count while the histogram is built and a palette index while pixels are
  // mapped. Links are indices because growing the vector moves the nodes; for the same reason a
  // pointer from find is good only until the next add.
  struct Node {
    uint8_t r, g, b;
    int32_t value;
    int32_t next;
  };
  std::vector<int32_t> heads = std::vector<int32_t>(kHashSize, -1);
  std::vector<Node> nodes;
  // For 8-bit components the sum stays below 2^25, so it cannot overflow. The colour (1, 0, 0)
  // gives 33023 % 6553 = 258.
  static int bucket(int r, int g, int b) { return int(((33023 * r + 30013 * g + 27011 * b) & 0x7FFFFFFF) % kHashSize); }
  Node* find(int r, int g, int b) {
    for (int32_t i = heads[size_t(bucket(r, g, b))]; i >= 0; i = nodes[size_t(i)].next) {
      Node& n = nodes[size_t(i)];
      if (n.r == r && n.g == g && n.b == b) return &n;
    }
    return nullptr;
  }
  // Does not look for duplicates; callers use find first.
  void add(int r, int g, int b, int32_t value) {
    const int k = bucket(r, g, b);
    nodes.push_back({uint8_t(r), uint8_t(g), uint8_t(b), value, heads[size_t(k)]});
    heads[size_t(k)] = int32_t(nodes.size() - 1);
  }
};

// Arguments are passed in a fixed order, so a format may use %s for the name, then %d, then %s.
// Trailing ones a format does not use are ignored by fprintf.
void debugf(const char* format, int value = 0, const char* text = "") {
  if (qntDebug) std::fprintf(stderr, format, kName, value, text);
}

// The histogram of the picture, or false when it has more than limit colours.
bool computeColorHist(const std::vector<uint8_t>& pic, size_t pixels, int limit, std::vector<HistEntry>& hist) {
  ColorHash hash;
  for (size_t i = 0; i < pixels; i++) {
    const uint8_t* p = &pic[3 * i];
    if (ColorHash::Node* n = hash.find(p[0], p[1], p[2])) {
      n->value++;
      continue;
    }
    // Tested only for a new colour, so a picture with exactly limit colours succeeds. On failure
    // hist is left as it was.
    if (int(hash.nodes.size()) >= limit) return false;
    hash.add(p[0], p[1], p[2], 1);
  }
  hist.clear();
  hist.reserve(hash.nodes.size());
  for (int k = 0; k < kHashSize; k++)
    for (int32_t i = hash.heads[size_t(k)]; i >= 0; i = hash.nodes[size_t(i)].next) {
      const ColorHash::Node& n = hash.nodes[size_t(i)];
      hist.push_back({n.r, n.g, n.b, n.value});
    }
  return true;
}

// A run of colors entries of the histogram starting at index, with sum pixels. Together the boxes
// cover the histogram without overlap.
struct CutBox {
  int index, colors;
  int64_t sum;
};

// Sorts parts of hist in place, so its order is lost. When the colours run out before newColors
// boxes exist, the remaining palette entries stay black.
std::vector<HistEntry> mediancut(std::vector<HistEntry>& hist, int64_t sum, int maxval, int newColors) {
  std::vector<HistEntry> map(size_t(newColors), HistEntry{0, 0, 0, 0});
  std::vector<CutBox> boxes;
  boxes.reserve(size_t(newColors));
  boxes.push_back({0, int(hist.size()), sum});
  while (int(boxes.size()) < newColors) {
    // Boxes are kept in descending order of pixels, so the first with two or more colours is the
    // most populous one that can be split.
    auto it = std::find_if(boxes.begin(), boxes.end(), [](const CutBox& b) { return b.colors >= 2; });
    if (it == boxes.end()) break;
    CutBox& box = *it;
    HistEntry* first = &hist[size_t(box.index)];
    HistEntry* last = first + box.colors;
    int minv[3] = {255, 255, 255}, maxv[3] = {0, 0, 0};
    for (HistEntry* e = first; e < last; e++) {
      const int c[3] = {e->r, e->g, e->b};
      for (int k = 0; k < 3; k++) {
        minv[k] = std::min(minv[k], c[k]);
        maxv[k] = std::max(maxv[k], c[k]);
      }
    }
    // Channel ranges are weighted in 256ths: a green range of 10 (1500) outweighs a red range of
    // 19 (1463).
    const int rl = 77 * (maxv[0] - minv[0]), gl = 150 * (maxv[1] - minv[1]), bl = 29 * (maxv[2] - minv[2]);
    if (rl >= gl && rl >= bl)
      std::sort(first, last, [](const HistEntry& a, const HistEntry& b) { return a.r < b.r; });
    else if (gl >= bl)
      std::sort(first, last, [](const HistEntry& a, const HistEntry& b) { return a.g < b.g; });
    else
      std::sort(first, last, [](const HistEntry& a, const HistEntry& b) { return a.b < b.b; });
    // The lower part takes the first colour unconditionally and the loop stops before the last, so
    // neither part is empty. Counts 2, 3, 4 and 1 have half 5: the lower sum goes from 2 to 5, and
    // the cut falls after two colours.
    int64_t lower = first[0].count;
    int i = 1;
    const int64_t half = box.sum / 2;
    while (i < box.colors - 1 && lower < half) lower += first[i++].count;
    const CutBox rest{box.index + i, box.colors - i, box.sum - lower};
    box.colors = i;
    box.sum = lower;
    // The reserve above keeps this from reallocating. The sort that follows moves elements, so box
    // must not be used after it.
    boxes.push_back(rest);
    std::stable_sort(boxes.begin(), boxes.end(), [](const CutBox& a, const CutBox& b) { return a.sum > b.sum; });
  }
  for (size_t bi = 0; bi < boxes.size(); bi++) {
    const CutBox& box = boxes[bi];
    int64_t r = 0, g = 0, b = 0, total = 0;
    for (int j = box.index; j < box.index + box.colors; j++) {
      const HistEntry& e = hist[size_t(j)];
      r += int64_t(e.r) * e.count;
      g += int64_t(e.g) * e.count;
      b += int64_t(e.b) * e.count;
      total += e.count;
    }
    if (total <= 0) continue;
    map[bi] = {uint8_t(std::min<int64_t>(r / total, maxval)), uint8_t(std::min<int64_t>(g / total, maxval)),
               uint8_t(std::min<int64_t>(b / total, maxval)), 0};
  }
  return map;
}

}  // namespace

int ppmquant(const uint8_t* pic24, int width, int height, int newColors) {
  try {
    const size_t pixels = size_t(width) * size_t(height);
    debugf(" %s: remapping to ppm-style internal fmt\n");
    // A private copy, because rescaling overwrites the pixels.
    std::vector<uint8_t> pic(pic24, pic24 + 3 * pixels);
    debugf(" %s: done format remapping\n");
    int maxval = 255;
    std::vector<HistEntry> hist;
    // Each pass halves the range, so the loop ends at maxval 15 at the latest, where at most 16 *
    // 16 * 16 = 4096 colours exist.
    for (;;) {
      debugf(" %s: making histogram\n");
      if (computeColorHist(pic, pixels, kMaxColors, hist)) break;
      debugf(" %s: too many colors!\n");
      const int newMaxval = maxval >> 1;
      debugf(" %s: rescaling colors (maxval = % d) %s\n", newMaxval, "to improve clustering");
      // Scales from the old range to the new one, rounding down: 200 of 255 becomes 99 of 127.
      for (uint8_t& c : pic) c = uint8_t(newMaxval * c / maxval);
      maxval = newMaxval;
    }
    debugf(" %s: % d colors found\n", int(hist.size()));
    debugf(" %s: choosing % d colors\n", newColors);
    const std::vector<HistEntry> map = mediancut(hist, int64_t(pixels), maxval, newColors);
    hist = {};
    debugf(" %s: mapping image to new colors\n");
    ColorHash hash;
    uint8_t* out = qnt.pic8;
    const bool skip = qnt.alignFlag && (width & 1);
    for (int y = 0; y < height; y++) {
      if (skip && y > 0) out++;
      for (int x = 0; x < width; x++) {
        const uint8_t* p = &pic[3 * (size_t(y) * size_t(width) + size_t(x))];
        int index;
        // The palette is searched once per distinct colour; repeated pixels take the index from
        // the hash.
        if (const ColorHash::Node* n = hash.find(p[0], p[1], p[2])) {
          index = n->value;
        } else {
          int64_t best = 2000000000;
          index = 0;
          for (int i = 0; i < newColors; i++) {
            const int dr = p[0] - map[size_t(i)].r, dg = p[1] - map[size_t(i)].g, db = p[2] - map[size_t(i)].b;
            const int64_t d = dr * dr + dg * dg + db * db;
            // The strict comparison gives ties to the lower index.
            if (d < best) {
              best = d;
              index = i;
            }
          }
          hash.add(p[0], p[1], p[2], index);
        }
        *out++ = uint8_t(index);
      }
    }
    // Mapping compared colours in the reduced range, so the palette is stretched to 0 to 255 only
    // now: with maxval 127, 99 becomes 198.
    for (int i = 0; i < newColors && i < 256; i++) {
      qnt.finalRed[i] = uint8_t(map[size_t(i)].r * 255 / maxval);
      qnt.finalGreen[i] = uint8_t(map[size_t(i)].g * 255 / maxval);
      qnt.finalBlue[i] = uint8_t(map[size_t(i)].b * 255 / maxval);
    }
    // Reports the requested number, including any unused black entries.
    qnt.numColors = newColors;
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
