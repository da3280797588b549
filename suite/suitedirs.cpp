// The suite's directories, shared by the conversion set-up, the revision filters
// and the font layer.
#include "suitedirs.h"

char* RuveCorvexDir = nullptr;
char* RuveTempDir = nullptr;
