// Writing a graphics text document of 100,000 objects with changing attributes and
// a 4 MB 8-bit image to memory with grWrite, beside formatting the same integers
// (every point, every changed attribute value and every image byte) with snprintf
// into one buffer, the limit of the formatting, in the same run. Prints both times
// and the ratio; the target is at most 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kObjects = 100000;
constexpr int kSide = 2048;  // 2048 x 2048 bytes: 4 MB

}  // namespace

int main() {
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  cvtAppendPage(&ge, &st, &ge.defAttr);
  std::vector<int> numbers;  // what the document carries as numbers
  for (int i = 0; i < kObjects; i++) {
    const int x = (i * 37) % 8000, y = (i * 53) % 10000;
    if (i % 2)
      CvtRect(&ge, &st, x, y, x + 300, y + 200);
    else
      CvtLine(&ge, &st, x, y, x + 400, y + 100);
    thing* t = st.curPart;
    t->attr.w[TA_THICKNESS] = 1 + i % 5;
    t->attr.w[TA_FILL_PAT] = (i % 3) * 250;
    t->attr.w[TA_SIZE] = 100000 + (i % 4) * 20000;
    for (int k = 0; k < t->paths[0].npts; k++) {
      numbers.push_back(t->paths[0].pts[k].x);
      numbers.push_back(t->paths[0].pts[k].y);
    }
    for (int w : {int(TA_THICKNESS), int(TA_FILL_PAT), int(TA_SIZE)}) numbers.push_back(t->attr.w[w]);
  }
  thing* img = makePrim(&ge, IMAGE);
  auto* data = static_cast<ImageData*>(img->data);
  data->width = data->height = data->rowBytes = kSide;
  data->depth = 8;
  data->pixels = static_cast<uint8_t*>(gloc(&ge, size_t(kSide) * kSide));
  for (size_t i = 0; i < size_t(kSide) * kSide; i++) {
    data->pixels[i] = uint8_t((i / 7) % 251 ^ (i >> 12));
    numbers.push_back(data->pixels[i]);
  }
  cvtAddToPaintList(&ge, img, -1);

  double writer = 1e9, limit = 1e9;
  size_t written = 0, formatted = 0;
  std::vector<char> buffer(numbers.size() * 12 + 1);
  for (int round = 0; round < 3; round++) {
    cvtInitAttrs(&ge, &st.curAttrs);
    st.curLayer = 0;
    uint8_t* out = nullptr;
    int length = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (grWrite(&ge, &st, &out, &length) != 0) {
      std::fprintf(stderr, "grWrite failed\n");
      return 1;
    }
    writer = std::min(writer, seconds(t0));
    written = size_t(length);
    gfree(&ge, out);
    st.outStart = st.outPos = st.outEnd = nullptr;

    t0 = std::chrono::steady_clock::now();
    char* p = buffer.data();
    for (int v : numbers) p += std::snprintf(p, 13, "%d ", v);
    limit = std::min(limit, seconds(t0));
    formatted = size_t(p - buffer.data());
  }
  std::printf("grWrite: %zu bytes in %.3f s; snprintf of the same %zu integers: %zu bytes in %.3f s; ratio %.2f "
              "(target at most 3)\n",
              written, writer, numbers.size(), formatted, limit, writer / limit);
  return 0;
}
