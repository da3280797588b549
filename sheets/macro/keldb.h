// The database built-ins: named databases defined, listed, inspected and deleted,
// their selected records deleted or extracted into the output range, and a view
// of the selected records.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

KelData SSKelSetDb(SSX* ctx, KelData args);        // 1069
KelData SSKelDbExtract(SSX* ctx, KelData args);    // 1070
KelData SSKelDbView(SSX* ctx, KelData args);       // 1072
KelData SSKelGetDbInfo(SSX* ctx, KelData args);    // 1075
KelData SSKelGetDbNames(SSX* ctx);                 // 1076
KelData SSKelDbDeleteRec(SSX* ctx, KelData args);  // 1077
KelData SSKelDeleteDb(SSX* ctx, KelData args);     // 1080
KelData SSKelViewMode(SSX* ctx);                   // 1165
