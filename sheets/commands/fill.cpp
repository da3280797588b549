// Series fill. Values are compared with the stop value with the host's tolerance, so
// a series that lands on the stop value after rounding errors still writes it.
#include "fill.h"

#include <cmath>

#include "cellput.h"
#include "entrysvc.h"
#include "formatrange.h"
#include "numcmp.h"
#include "ssutil.h"
#include "uisvc.h"

namespace {

// One full sheet of cells.
constexpr int FILL_MAX_CELLS = 23002434;
constexpr double FILL_LARGEST = 1.000000001e306;

}  // namespace

void FillRange(SSX* ctx, const Rng* range, int noStop, double start, double step, double stop, int style,
               int styleDetail) {
  if (!noStop && ((step >= 0 && stop < start) || (step <= 0 && stop > start))) {
    bellmsg(ctx, FILL_MSG_WRONG_SIDE);
    return;
  }
  if (RngSize(ctx, range) > FILL_MAX_CELLS) return;
  auto beyond = [&](double v) { return !noStop && (step > 0 ? dbl_grtr(v, stop) : dbl_less(v, stop)); };
  AttrSet numberStyle{};
  numberStyle.given = ASET_STYLE;
  numberStyle.style = StyleRecord{uint8_t(style), uint8_t(styleDetail), 0, 0};
  double v = start;
  bool passedStop = false;
  for (int sheet = range->sheet1; sheet <= range->sheet2 && !passedStop; ++sheet)
    for (int col = range->col1; col <= range->col2 && !passedStop; ++col)
      for (int row = range->row1; row <= range->row2; ++row) {
        if (beyond(v)) {
          passedStop = true;
          break;
        }
        const Coord at{row, int16_t(col), int16_t(sheet)};
        const uint32_t id = PutCell(ctx, 0, &at, SS_KIND_NUMBER, v, 0, 0, 0);
        if (!id) break;
        if (style) setCellStyle(ctx, id, &numberStyle);
        if (std::fabs(step) > FILL_LARGEST - std::fabs(v)) {
          SSBellMsg(ctx, FILL_MSG_TOO_LARGE, nullptr, nullptr);
          break;   // the next column starts again with this value
        }
        v += step;
      }
  if (!noStop && (step > 0 ? dbl_less(v, stop) : step < 0 && dbl_grtr(v, stop))) bellmsg(ctx, FILL_MSG_SHORT);
}
