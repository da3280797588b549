// sheetimp: converts a foreign spreadsheet file into the spreadsheet dump.
#include "sheetimp.h"

int main(int argc, char** argv) { return imp::SheetImpMain(argc, argv); }
