// The interpreter's symbol table as the stand-in host keeps it for the menus: each
// module's commands are a consecutive block of symbols from the block's start index
// (KelGetModuleStartInd), so that a command is known to its module by its place in
// the block. The host fixes which name has which place.
#pragma once

// The symbol id of a command name in any module's block, compared without regard to
// case; 0 when no block has it.
int KelCaselessLookupSymbol(const char* name);
// The name of a symbol id, or null when the id names no command.
const char* KelSymbolName(int id);
