// towp: the conversion kit's output module that writes a WordPerfect 4.2
// document.
#include "vdkit.h"
#include "wp42.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return wp42::ReadInput(); }
