#include "lotread.h"

#include "sheetimp.h"

namespace imp {

void LotWK3ToKv(FILE*, const char*) { EXIT(28681, nullptr); }

}  // namespace imp
