// fromwp5: graphics boxes.
#include "fromwp5.h"

void Wp5BoxReset() {}
void SetBoxOptions(const Wp5Code&) {}
void SetBoxNum(const Wp5Code&) {}
void ProcessBox(const Wp5Code&) {}
bool BoxStop() { return false; }
void StartBoxNum(long) {}
void PutBoxNum() {}
