// towmf: the conversion kit's output module that writes every graphics frame of a
// stream as a Windows metafile beside the target, behind the picture descriptor
// of the Word for Windows documents that embed it. It writes no target of its own.
#include "vdkit.h"
#include "wmf/wmf.h"

void InitTran() { TransType = 'O'; }

int ReadInput() { return OmfReadInput(); }
