// Tables of the Dedir-format reader: row-start and cell-end statements. Until
// the table conversion is in place a table's cells are read as plain paragraphs.
#include "ikw4.h"

void Ikw4TblInit() {}
void Ikw4TblStartRow() {}
void Ikw4TblEndCell() {}
void Ikw4ResetTable() {}
