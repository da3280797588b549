// fromqa: the conversion kit's input module for Q&A Write documents, over the
// DOS readers' skeleton (dosread.h).
#pragma once

// Module entry: the framework's error code.
int QaReadInput();
