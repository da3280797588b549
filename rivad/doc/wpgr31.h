// The revision-3.11 form of an embedded graphics document, for Dedir documents saved
// in a revision below 400.
#pragma once

#include <cstddef>
#include <string>

// The graphics document text (length bytes) in the 3.11 form into *converted: read
// by the codec, its current picture written by the 3.11 writer. False (and
// *converted untouched) when the text cannot be read as a graphics document.
bool Graphics_to_Graphics31(const char* text, size_t length, std::string* converted);
// Makes the document writer use it (WpGraphicsTo31Hook).
void WpInstallGraphics31();
