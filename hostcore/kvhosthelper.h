// The host program as the launcher starts it ("-helper <launcher pid> <reply fd>
// <request fd> -servicename <name>"): a service registered under that name that
// takes the command list (1), macro calls (3) and named macros with data (4), and
// asks the launcher to run shell commands over its two pipes.
#pragma once

// Runs the helper mode of the host; never returns.
[[noreturn]] void KvHostHelperMain(int argc, char** argv);
