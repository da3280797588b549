// The entry of every kit program built on the skeleton: the program supplies
// InitTran and ReadInput, the skeleton does the rest.
#include "kvstart.h"
#include "vdkit.h"

int main(int argc, char** argv) {
  KvProgramStart();
  return VdMain(argc, argv, InitTran, ReadInput);
}
