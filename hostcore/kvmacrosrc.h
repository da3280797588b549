// The macro source that defines a macro function: the installed package whose macro
// list holds the name (compared without regard to case).
#pragma once

// The package's name, or "" when no installed package defines the function.
const char* kvKelGetSourceName(const char* function);
