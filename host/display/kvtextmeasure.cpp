#include "kvtextmeasure.h"

KvTextMeasure KvTextMeasurer = {nullptr, nullptr};
