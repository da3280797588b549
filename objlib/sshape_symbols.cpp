// Rows of the auto-shape table: bevels, brackets and braces, bent, notched,
// striped and curved arrows, seals, double waves, sun, moon, smiley face,
// scrolls, the cloud callout, flowchart shapes, text-effect boxes and action
// buttons.
#include "sshape.h"

#include <iterator>

namespace {

constexpr ShapeRowEntry kRows[] = {
    {-1, nullptr},  // no row yet
};

}  // namespace

ShapeRowList sshapeSymbolRows() { return {kRows, int(std::size(kRows))}; }
