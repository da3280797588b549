// Command status for the host's menus and tool bars: for a command of the module
// (its macro index less the module's first), whether it is enabled (0), disabled
// (1), a toggle on (2) or off (3), a choice not chosen (4) or chosen (5), not
// offered (6) or not offered in this mode (7); and the placeholder labels (8).
#pragma once

#include <string>

struct GE;

int ge_cmd_status(GE* ge, const char* labelKey, int refreshKey, int* type, int command, char* label, int room);
extern "C" int GECmdStatus(const char* labelKey, int refreshKey, int* type, int command, char* label, int room);
// The status of a command code in the present state (the cache refreshed).
int geCommandCodeStatus(GE* ge, int code);
int ge_cmd_type(int code);
int geUndoIsActive(GE* ge);
