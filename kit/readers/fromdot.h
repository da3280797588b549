// frompcw, fromvw, fromsb: the conversion kit's input modules for PC-Write,
// Volkswriter and Sb documents, plain text with formatting from dot lines at
// paragraph starts and control bytes in the text, over the DOS readers'
// skeleton (dosread.h).
#pragma once

// Module entries: the framework's error code.
int PcwReadInput();
int VwReadInput();
int SbReadInput();
