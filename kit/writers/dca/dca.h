// The DCA writer of the conversion kit (todca): revisable-form text in
// EBCDIC, laid out by the writer itself on a fixed-pitch grid, one text unit
// per page.
#pragma once

namespace dca {

int ReadInput();

}  // namespace dca
