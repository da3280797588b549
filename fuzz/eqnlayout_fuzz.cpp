// Fuzz target of the equation model and layout: the input is the body of an
// equation statement of a Dedir document; every equation the reader accepts is
// laid out, drawn, and asked for every legal offset and for widened ranges.
// Nothing may crash or read beyond the tokens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dsdraw.h"
#include "eqnd.h"
#include "eqnedit.h"
#include "layoutfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!LayoutFuzzFonts()) return 0;
  const std::string text =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" face:\"Times\" "
      "size:12 >\n<end_styles>\n<start_flow>\n<equation " +
      std::string(reinterpret_cast<const char*>(data), size) +
      ">\n<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, text.c_str()) == 0) {
    wp->eqnMode = true;
    for (int b = 1; b < wp->numBeads; ++b) {
      EdEquationBead* e = EqnBeadAt(wp, b);
      if (!e) continue;
      EqnFormatBead(wp, b);
      FmGob whole{};
      whole.eqnCode = EQN_CODE_WHOLE;
      whole.start = {b, 0};
      EqnDrawGob(wp, 0, 0, &whole);
      DsClearRecordedCalls();
      // Every offset of a small equation; a large one (a matrix of thousands of empty
      // cells) at a stride, as each offset's questions walk the whole equation.
      const int n = e->numToks;
      const int step = n > 512 ? n / 512 : 1;
      std::vector<int> offsets = {-1};
      for (int off = 0; off < n; off += step) offsets.push_back(off);
      offsets.insert(offsets.end(), {n, n + 1});
      for (const int off : offsets) {
        EqnLegalizeOffset(wp, b, off);
        EqnNextLegalOffset(wp, b, off);
        EqnPrevLegalOffset(wp, b, off);
        EqnPrevTmplOffset(wp, b, off);
        WpRange r{{b, off}, {b, n - off}};
        EqnLegalizeRange(wp, &r);
        wp->selStart = wp->selEnd = {b, off};
        EqnGetPileAlignType(wp);
        EqnGetMatrixTokofCursor(wp);
        FmGob g{};
        g.start = {b, off};
        int x = 0, y = 0;
        EqnEquationOfGob(wp, &g, &x, &y);
      }
    }
  }
  LayoutFuzzRelease(wp);
  return 0;
}
