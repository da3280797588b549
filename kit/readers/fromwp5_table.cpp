// fromwp5: tables.
#include "fromwp5.h"

void Iwp5TblReset() {}
void Iwp5TblInitializeTable(const Wp5Code&) {}
long Iwp5SkipTable(long from) { return from; }
void Iwp5TblDefineRow(const Wp5Code&) {}
long Iwp5TblDefineCell(const Wp5Code& code) { return code.end(); }
void Iwp5TblEndTable(const Wp5Code&) {}
void Iwp5TblSetJustification(const Wp5Code&) {}
void Iwp5TblNoteBox() {}
