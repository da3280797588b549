// The entry of the kit's MIF writers: tofr5 writes versions 5.00 to 5.56, tofr
// the earlier generation (1.00 to 3.00 and on) from the same code.
#pragma once

namespace mifw {

inline constexpr int kFiveGeneration = 5;
inline constexpr int kEarlierGeneration = 1;

// Reads the stream and writes the MIF file of that generation; the error code.
int ReadInput(int generation);

}  // namespace mifw
