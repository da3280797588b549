// Fuzz target of the equation model and layout: the input is the body of an
// equation statement of a Dedir document; every equation the reader accepts is
// laid out, drawn, and asked for every legal offset and for widened ranges.
// Nothing may crash or read beyond the tokens.
#include <cstddef>
#include <cstdint>
#include <string>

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
      const int n = e->numToks;
      for (int off = -1; off <= n + 1; ++off) {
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
