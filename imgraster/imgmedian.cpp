// The box median cut: boxes over a histogram of 5-bit colour cells split at the
// pixel median of their longest axis, every cell mapped to its nearest palette
// colour through lazily built candidate lists, and Floyd-Steinberg diffusion.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imgquant.h"

namespace {

// Larger than any result of weighted() on 8-bit differences, which is at most 67 * 255 * 255 =
// 4,356,675.
constexpr int kFar = 2000000000;

// Bounds are inclusive and in 5-bit cell units; total is the number of pixels inside. The boxes
// live in one array owned by boxMedianCut and are linked into either the free or the used list.
struct Box {
  Box* next;
  Box* prev;
  int rmin, rmax, gmin, gmax, bmin, bmax;
  int total;
};

// Candidate palette colours for one cube of 32 values per channel. Each palette index is entered
// at most once, so 256 entries suffice for a palette of up to 256 colours.
struct ColorCell {
  int count;
  int entries[256][2];  // palette index, distance
};

// Holds pixel counts while boxes are split. map_colortable then overwrites the same cells with
// palette indices, or -1 for a cell without pixels, so no box function may run after it. Like the
// pointers below, it is shared state that allows one conversion at a time.
std::vector<int32_t> histogram;
Box* freeboxes;
Box* usedboxes;
// 512 slots indexed by the top three bits of each channel; null means the list has not been built
// yet.
ColorCell** ColorCells;

int32_t& cell(int r, int g, int b) { return histogram[size_t(r) * 1024 + size_t(g) * 32 + size_t(b)]; }

int weighted(int dr, int dg, int db) { return 20 * dr * dr + 39 * dg * dg + 8 * db * db; }

// Unlinks b from the free list and puts it at the head of the used list. A box without prev is
// taken to be the head of the free list, so b must still be on that list.
void moveToUsed(Box* b) {
  if (b->prev)
    b->prev->next = b->next;
  else
    freeboxes = b->next;
  if (b->next) b->next->prev = b->prev;
  b->next = usedboxes;
  b->prev = nullptr;
  if (usedboxes) usedboxes->prev = b;
  usedboxes = b;
}

void get_histogram(Box* box) {
  std::fill(histogram.begin(), histogram.end(), 0);
  // The impossible starting bounds make the first pixel set both ends of each range.
  box->rmin = box->gmin = box->bmin = 999;
  box->rmax = box->gmax = box->bmax = -1;
  box->total = qnt.width * qnt.height;
  const size_t n = size_t(qnt.width) * size_t(qnt.height);
  for (size_t i = 0; i < n; i++) {
    const uint8_t* p = qnt.pic24 + 3 * i;
    const int r = p[0] >> 3, g = p[1] >> 3, b = p[2] >> 3;
    cell(r, g, b)++;
    box->rmin = std::min(box->rmin, r);
    box->rmax = std::max(box->rmax, r);
    box->gmin = std::min(box->gmin, g);
    box->gmax = std::max(box->gmax, g);
    box->bmin = std::min(box->bmin, b);
    box->bmax = std::max(box->bmax, b);
  }
}

Box* largest_box() {
  Box* best = nullptr;
  for (Box* b = usedboxes; b; b = b->next) {
    // A box of a single cell cannot be split and is passed over. When only such boxes remain the
    // result is null, and the palette ends up smaller than requested.
    if (b->rmax <= b->rmin && b->gmax <= b->gmin && b->bmax <= b->bmin) continue;
    if (!best || b->total > best->total) best = b;
  }
  return best;
}

// Whether a slice of the box, fixed on one axis, holds a counted cell.
bool sliceUsed(const Box* b, int axis, int v) {
  // Each loop is pinned to v on the chosen axis and runs over the box's current bounds on the
  // other two.
  for (int r = axis == 0 ? v : b->rmin; r <= (axis == 0 ? v : b->rmax); r++)
    for (int g = axis == 1 ? v : b->gmin; g <= (axis == 1 ? v : b->gmax); g++)
      for (int bl = axis == 2 ? v : b->bmin; bl <= (axis == 2 ? v : b->bmax); bl++)
        if (cell(r, g, bl)) return true;
  return false;
}

// Pulls each bound in to the outermost slice that holds pixels. Later axes scan the bounds already
// narrowed by earlier ones. Only empty slices are dropped, so total stays valid.
void shrinkbox(Box* box) {
  int* mins[3] = {&box->rmin, &box->gmin, &box->bmin};
  int* maxs[3] = {&box->rmax, &box->gmax, &box->bmax};
  for (int axis = 0; axis < 3; axis++) {
    int& lo = *mins[axis];
    int& hi = *maxs[axis];
    if (hi <= lo) continue;
    for (int v = lo; v <= hi; v++)
      if (sliceUsed(box, axis, v)) {
        lo = v;
        break;
      }
    for (int v = hi; v >= lo; v--)
      if (sliceUsed(box, axis, v)) {
        hi = v;
        break;
      }
  }
}

// Cuts the longest axis at the slice where the running count reaches half the pixels. For slices 4
// to 7 with counts 10, 20, 50 and 20, the sum reaches 50 at slice 6, so the new box gets 4 to 5
// with 30 pixels and the old one keeps 6 to 7 with 70. It needs a free box and an axis longer than
// one cell.
void splitbox(Box* box) {
  const int lr = box->rmax - box->rmin, lg = box->gmax - box->gmin, lb = box->bmax - box->bmin;
  // Equal lengths prefer red, then green.
  const int axis = (lr >= lg && lr >= lb) ? 0 : (lg >= lb ? 1 : 2);
  int* mins[3] = {&box->rmin, &box->gmin, &box->bmin};
  int* maxs[3] = {&box->rmax, &box->gmax, &box->bmax};
  const int lo = *mins[axis], hi = *maxs[axis];
  int64_t slices[32] = {};
  for (int r = box->rmin; r <= box->rmax; r++)
    for (int g = box->gmin; g <= box->gmax; g++)
      for (int b = box->bmin; b <= box->bmax; b++) {
        const int v = axis == 0 ? r : axis == 1 ? g : b;
        slices[v] += cell(r, g, b);
      }
  const int64_t half = box->total / 2;
  int64_t sum = 0;
  int i = lo;
  for (; i <= hi; i++) {
    sum += slices[i];
    if (sum >= half) break;
  }
  // Both parts need at least one slice: i becomes the lower bound of the upper part, so it must
  // lie above lo and not beyond hi.
  if (i == lo) i++;
  if (i > hi) i = hi;
  int64_t below = 0;
  for (int v = lo; v < i; v++) below += slices[v];
  Box* nb = freeboxes;
  moveToUsed(nb);
  // The structure copy below would overwrite the new box's list links, so they are saved here and
  // put back afterwards.
  Box* const links[2] = {nb->next, nb->prev};
  *nb = *box;
  nb->next = links[0];
  nb->prev = links[1];
  int* nmaxs[3] = {&nb->rmax, &nb->gmax, &nb->bmax};
  *nmaxs[axis] = i - 1;
  nb->total = int(below);
  *mins[axis] = i;
  box->total = int(box->total - below);
  shrinkbox(nb);
  shrinkbox(box);
}

// The midpoint of the bounds scaled from cells to 8 bits: half the sum times 8 is the sum times 4.
// Bounds 10 and 13 give 92, and the largest possible value is 248.
void assign_color(const Box* box, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = uint8_t((box->rmin + box->rmax) * 4);
  *g = uint8_t((box->gmin + box->gmax) * 4);
  *b = uint8_t((box->bmin + box->bmax) * 4);
}

// Builds the list for the cube containing the colour and stores it in ColorCells, which owns it.
// Palette colours inside the cube always enter. One outside enters only if its closest possible
// distance to the cube is below radius, since otherwise some inside colour is nearer for every
// point of the cube.
ColorCell* create_colorcell(int red, int green, int blue) {
  const int ir = red >> 5, ig = green >> 5, ib = blue >> 5;
  auto* c = static_cast<ColorCell*>(std::malloc(sizeof(ColorCell)));
  if (!c) return nullptr;
  c->count = 0;
  ColorCells[ir * 64 + ig * 8 + ib] = c;
  const int cr = red & ~31, cg = green & ~31, cb = blue & ~31;
  // With no palette colour inside the cube radius stays at kFar, and all the others become
  // candidates.
  int radius = kFar;
  for (int i = 0; i < qnt.numColors; i++) {
    if (qnt.finalRed[i] >> 5 != ir || qnt.finalGreen[i] >> 5 != ig || qnt.finalBlue[i] >> 5 != ib) continue;
    c->entries[c->count][0] = i;
    c->entries[c->count][1] = 0;
    c->count++;
    // Distance to the farther face of the cube: an offset of 5 gives 26, an offset of 20 gives 20.
    auto farSide = [](int d) { return d < 16 ? 31 - d : d; };
    const int d = weighted(farSide(qnt.finalRed[i] - cr), farSide(qnt.finalGreen[i] - cg),
                           farSide(qnt.finalBlue[i] - cb));
    radius = std::min(radius, d);
  }
  for (int i = 0; i < qnt.numColors; i++) {
    if (qnt.finalRed[i] >> 5 == ir && qnt.finalGreen[i] >> 5 == ig && qnt.finalBlue[i] >> 5 == ib) continue;
    // Distance from v to the range corner to corner + 31, zero inside it. For corner 64, v = 50
    // gives 14 and v = 100 gives 5.
    auto toCell = [](int corner, int v) {
      if (corner - v > 0) return corner - v;
      if (v - 31 - corner > 0) return v - 31 - corner;
      return 0;
    };
    const int d = weighted(toCell(cr, qnt.finalRed[i]), toCell(cg, qnt.finalGreen[i]), toCell(cb, qnt.finalBlue[i]));
    if (d < radius) {
      c->entries[c->count][0] = i;
      c->entries[c->count][1] = d;
      c->count++;
    }
  }
  // A stable bubble sort by distance.
  for (int n = c->count; n > 1; n--)
    for (int j = 0; j + 1 < n; j++)
      if (c->entries[j][1] > c->entries[j + 1][1]) std::swap(c->entries[j], c->entries[j + 1]);
  return c;
}

// Takes 8-bit components. Null means the list could not be allocated.
ColorCell* cellOf(int r, int g, int b) {
  ColorCell* c = ColorCells[(r >> 5) * 64 + (g >> 5) * 8 + (b >> 5)];
  return c ? c : create_colorcell(r, g, b);
}

// The nearest palette entry of the candidates of c to (r, g, b), or -1; shift
// scales the palette colour to the units of the point.
int nearest(const ColorCell* c, int r, int g, int b, int shift) {
  int best = kFar, index = -1;
  for (int j = 0; j < c->count; j++) {
    // The entries ascend by distance, which is a lower bound for any point of the cube in 8-bit
    // units. With shift 0, no later candidate can beat best once this bound reaches it.
    if (c->entries[j][1] >= best) break;
    const int i = c->entries[j][0];
    const int d = weighted((qnt.finalRed[i] >> shift) - r, (qnt.finalGreen[i] >> shift) - g,
                           (qnt.finalBlue[i] >> shift) - b);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

bool map_colortable() {
  for (int r = 0; r < 32; r++)
    for (int g = 0; g < 32; g++)
      for (int b = 0; b < 32; b++) {
        int32_t& h = cell(r, g, b);
        if (h == 0) {
          // Diffused error can still move a pixel into a cell that had none, so the cell is marked
          // and quant_fsdither resolves it when first hit.
          h = -1;
          continue;
        }
        const ColorCell* c = cellOf(8 * r, 8 * g, 8 * b);
        if (!c) return false;
        // A missing candidate becomes index 0, because -1 is reserved for unmapped cells.
        h = std::max(nearest(c, 8 * r, 8 * g, 8 * b, 0), 0);
      }
  return true;
}

// Rounds k * e / 16 to nearest with halves away from zero, the same for both signs: k = 7 gives 4
// for e = 9 and -4 for e = -9.
int share(int k, int e) { return e >= 0 ? (k * e + 8) / 16 : (k * e - 8) / 16; }

int quant_fsdither() {
  const size_t rowValues = 3 * size_t(qnt.width);
  std::vector<int32_t> a, b;
  try {
    a.resize(std::max<size_t>(rowValues, 1));
    b.resize(std::max<size_t>(rowValues, 1));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, " %s: unable to allocate stuff for the 'dither' routine\n", "Conv24to8");
    return 1;
  }
  int32_t* thisRow = a.data();
  int32_t* nextRow = b.data();
  // Rows are widened to 32 bits because accumulated error can push a value outside 0 to 255; it is
  // clamped when the pixel is read.
  auto load = [&](int32_t* row, int y) {
    const uint8_t* src = qnt.pic24 + size_t(y) * rowValues;
    for (size_t i = 0; i < rowValues; i++) row[i] = src[i];
  };
  // The first row goes into nextRow because each pass begins by swapping the two buffers.
  if (qnt.height > 0) load(nextRow, 0);
  uint8_t* out = qnt.pic8;
  const bool skip = qnt.alignFlag && (qnt.width & 1);
  for (int y = 0; y < qnt.height; y++) {
    std::swap(thisRow, nextRow);
    const bool lastRow = y == qnt.height - 1;
    // The following row has to be loaded before this one is processed, or loading it would erase
    // the error diffused into it.
    if (!lastRow) load(nextRow, y + 1);
    // Steps over one padding byte between rows of odd width, without writing it: at width 5 the
    // rows start at 0, 6 and 12.
    if (skip && y > 0) out++;
    for (int x = 0; x < qnt.width; x++) {
      int32_t* p = thisRow + 3 * x;
      const int r = std::clamp(p[0], 0, 255), g = std::clamp(p[1], 0, 255), bl = std::clamp(p[2], 0, 255);
      // A reference, so an index found for a marked cell is stored and reused by later pixels.
      int32_t& h = cell(r >> 3, g >> 3, bl >> 3);
      if (h == -1) {
        const ColorCell* c = cellOf(r, g, bl);
        if (!c) return 1;
        h = std::max(nearest(c, r >> 3, g >> 3, bl >> 3, 3), 0);
      }
      const int index = h;
      *out++ = uint8_t(index);
      // The error is measured from the clamped colour. Its shares of 7, 3, 5 and 1 sixteenths go
      // right, below left, below and below right; those falling outside the picture are dropped.
      const int err[3] = {r - qnt.finalRed[index], g - qnt.finalGreen[index], bl - qnt.finalBlue[index]};
      const bool lastCol = x == qnt.width - 1;
      for (int k = 0; k < 3; k++) {
        if (!lastCol) p[3 + k] += share(7, err[k]);
        if (!lastRow) {
          int32_t* below = nextRow + 3 * x + k;
          if (x > 0) below[-3] += share(3, err[k]);
          below[0] += share(5, err[k]);
          if (!lastCol) below[3] += share(1, err[k]);
        }
      }
    }
  }
  return 0;
}

}  // namespace

int boxMedianCut() {
  usedboxes = nullptr;
  std::unique_ptr<Box[]> boxes(new (std::nothrow) Box[size_t(std::max(qnt.numColors, 1))]);
  try {
    histogram.assign(32768, 0);
  } catch (const std::bad_alloc&) {
    // Dropping the boxes sends both allocation failures through the single exit below.
    boxes.reset();
  }
  if (!boxes) {
    std::fprintf(stderr, " %s: failed to allocate 'freeboxes'\n", "Conv24to8");
    return 1;
  }
  freeboxes = boxes.get();
  for (int i = 0; i < qnt.numColors; i++) {
    boxes[i].next = i + 1 < qnt.numColors ? &boxes[i + 1] : nullptr;
    boxes[i].prev = i > 0 ? &boxes[i - 1] : nullptr;
  }
  Box* first = freeboxes;
  moveToUsed(first);
  get_histogram(first);
  // Each split takes exactly one box off the free list, so the loop ends when that list is empty
  // or nothing can be split.
  while (freeboxes) {
    Box* b = largest_box();
    if (!b) break;
    splitbox(b);
  }
  int n = 0;
  for (Box* b = usedboxes; b && n < qnt.numColors; b = b->next, n++)
    assign_color(b, &qnt.finalRed[n], &qnt.finalGreen[n], &qnt.finalBlue[n]);
  // Fewer boxes than requested lower the palette size, which the candidate lists and the caller
  // then see.
  qnt.numColors = n;
  boxes.reset();
  freeboxes = usedboxes = nullptr;
  ColorCells = static_cast<ColorCell**>(std::calloc(512, sizeof(ColorCell*)));
  int result = 1;
  if (ColorCells) {
    result = map_colortable() ? quant_fsdither() : 1;
    // Lists built before a failure are released too; unused slots are null, which free accepts.
    for (int i = 0; i < 512; i++) std::free(ColorCells[i]);
    std::free(ColorCells);
    ColorCells = nullptr;
  }
  histogram.clear();
  histogram.shrink_to_fit();
  return result;
}
