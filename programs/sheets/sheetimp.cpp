// sheetimp: converts a foreign spreadsheet file into the spreadsheet dump.
#include "sheetimp.h"
#include "kvstart.h"

int main(int argc, char** argv) {
  KvProgramStart();
  return imp::SheetImpMain(argc, argv);
}
