// The WordPerfect 4.2 writer of the conversion kit (towp): the text itself
// with one-byte function codes and multi-byte codes that carry the old and
// the new value, laid out on a fixed-pitch column grid with soft returns.
#pragma once

namespace wp42 {

int ReadInput();

}  // namespace wp42
