// The host's filter form: runs an import filter library's entry on one file with
// the full callback table.
#pragma once

// The arguments after "filter": [options] <library> <in> <out>. Returns the exit
// status: 0 when the entry returned 0, 1 when it did not or could not be run, 2
// for bad use.
int KvFilterMain(int argc, char** argv);
