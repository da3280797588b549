// What every program of the system does before anything else.
#pragma once

// A write past the file-size limit (ulimit -f) then fails with "File too large", as
// a full disk's does, where the limit's signal would end the program half-way
// through its output with its temporary file left beside the target: the program
// reports the failed write, removes what it made and ends non-zero.
void KvProgramStart();
