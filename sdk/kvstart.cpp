// The start of every program.
#include "kvstart.h"

#include <csignal>

void KvProgramStart() { std::signal(SIGXFSZ, SIG_IGN); }
