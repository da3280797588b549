// The callbacks of the WordPerfect 6 writer that write nothing (yet) in this
// writer: the output manager calls them, the document goes on without their codes.
#include <cstdio>

#include "towp6.h"

void Towp6::OmEndText() {}
void Towp6::OmProcessBS() {}
void Towp6::OmEndIC_Def() {}
void Towp6::OmPageEndPending() {}
void Towp6::OmPageEndActivate() {}
void Towp6::OmEndColumnDef(int) {}
void Towp6::OmSetColumnStartPos(long) {}
void Towp6::OmSetColumnWidth(long) {}
void Towp6::OmStartBorder() {}
void Towp6::OmEndBorder() {}
void Towp6::OmFontUpdate(int) {}
void Towp6::OmFontChangePending() {}
void Towp6::OmgrSetFontFace(int) {}
void Towp6::OmgrStartGroup(int) {}
void Towp6::OmgrEndGroup() {}
void Towp6::OmgrEndPolyGroup(OmPolyGroup*) {}
void Towp6::OmgrDefineGroup(int, OmPolyGroup*) {}
void Towp6::OmgrWriteIlArc() {}
void Towp6::OmgrInitRaster() {}
void Towp6::OmgrInitEpsi() {}
void Towp6::OmgrInitLineCapVal() {}
void Towp6::OmgrWriteSpecString(const char*) {}
void Towp6::OmgrWriteMerge(int) {}
void Towp6::OmgrTabToPosition(long) {}
void Towp6::OmgrWriteEpsi(OmRaster*) {}
