// fromdca and fromdw: the conversion kit's input modules for DCA revisable-form
// text and DisplayWrite documents, one reader with two entries.
#pragma once

// Module entries: the framework's error code.
int DcaReadInput();
int DwReadInput();
