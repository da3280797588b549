// sheetexp: writes a spreadsheet dump in another spreadsheet format.
#include "sheetexp.h"
#include "kvstart.h"

int main(int argc, char** argv) {
  KvProgramStart();
  return expo::SheetExpMain(argc, argv);
}
