/*
 * Gives each hook a default that answers zero or a null value.
 */
#include "ssmacrohooks.h"

SSMacroHooks SSMacroHook = {
    [](SSX*, int) { return 0; },
    [](SSX*) { return 0; },
    [](SSX*, int, const KelData*) { return KelData(KV_NULL); },
    [](SSX*, const Rng*) { return 0; },
    [](SSX*, int, KelData) { return KelData(KV_NULL); },
};
