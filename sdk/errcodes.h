// The suite's own numbers for system errors: errno values are mapped by name to
// codes that travel unchanged between programs and over the wire.
#pragma once

// The code given to every errno value that the table does not name.
constexpr int KV_ERR_SYSTEM_OTHER = 10333;

// The suite code for the current errno.
int ErrnoErr();
// The errno value that the suite code stands for, or -1 when it stands for none.
int KvErrnoOfErr(int code);
