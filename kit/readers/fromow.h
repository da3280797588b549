// fromow: the conversion kit's input module for OfficeWriter documents, over
// the DOS readers' skeleton (dosread.h).
#pragma once

// Module entry: the framework's error code.
int OwReadInput();
