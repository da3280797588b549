// frompfs and frompfsp: the conversion kit's input modules for PFS:Write and
// PFS:Professional Write documents, over the DOS readers' skeleton (dosread.h).
#pragma once

// Module entries: the framework's error code.
int PfsReadInput();
int PfspReadInput();
