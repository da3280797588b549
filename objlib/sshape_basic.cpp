// Rows of the auto-shape table: the basic, rounded and curved shapes, line
// callouts, block arrows and arrow callouts, stars, seals and explosions,
// ribbons and waves.
#include "sshape.h"

#include <iterator>

namespace {

constexpr ShapeRowEntry kRows[] = {
    {-1, nullptr},  // no row yet
};

}  // namespace

ShapeRowList sshapeBasicRows() { return {kRows, int(std::size(kRows))}; }
