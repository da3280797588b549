// sheetexp: writes a spreadsheet dump in another spreadsheet format.
#include "sheetexp.h"

int main(int argc, char** argv) { return expo::SheetExpMain(argc, argv); }
