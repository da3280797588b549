#include "kvmacrosrc.h"

#include <strings.h>

#include "kvmodules.h"

const char* kvKelGetSourceName(const char* function) {
  for (const KelModulePackage& p : KelInstalledPackages())
    for (int i = 0; i < p.macroCount; ++i)
      if (p.macros[i] && strcasecmp(p.macros[i], function) == 0) return p.name ? p.name : "";
  return "";
}
