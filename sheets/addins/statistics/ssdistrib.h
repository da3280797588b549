// The statistics add-in's distribution handlers: each takes the argument array and
// returns one number, or raises its error text.
#pragma once

#include "kvvalue.h"

extern "C" {
KelData V_NORMDIST(KelData args);
KelData V_NORMSDIST(KelData args);
KelData V_NORMINV(KelData args);
KelData V_NORMSINV(KelData args);
KelData V_LOGNORMDIST(KelData args);
KelData V_LOGINV(KelData args);
KelData V_BETADIST(KelData args);
KelData V_BETAINV(KelData args);
KelData V_BINOMDIST(KelData args);
KelData V_BIVARNORMDIST(KelData args);
KelData V_CHIDIST(KelData args);
KelData V_CHIINV(KelData args);
KelData V_CONFIDENCE(KelData args);
KelData V_EXPONDIST(KelData args);
KelData V_FDIST(KelData args);
KelData V_FINV(KelData args);
KelData V_FISHER(KelData args);
KelData V_FISHERINV(KelData args);
KelData V_GAMMADIST(KelData args);
KelData V_GAMMALN(KelData args);
KelData V_HYPGEOMDIST(KelData args);
KelData V_NEGBINOMDIST(KelData args);
KelData V_PERMUT(KelData args);
KelData V_POISSON(KelData args);
KelData V_TDIST(KelData args);
KelData V_TINV(KelData args);
KelData V_WEIBULL(KelData args);
// Their texts "#DIV/0!" and "Did not converge!" are results, not errors.
KelData V_CRITBINOM(KelData args);
KelData V_GAMMAINV(KelData args);
KelData V_PROB(KelData args);
}
