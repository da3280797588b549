// fromws2: the conversion kit's input module for WordStar 2000 documents, over
// the DOS readers' skeleton (dosread.h).
#pragma once

// Module entry: the framework's error code.
int Ws2ReadInput();
