// MIME body encoders (RFC 2045) over C streams: what the mail programs call to
// encode a file for a message body.
#pragma once

#include <cstdio>

// Base64 of everything read from in, written to out in lines of 72 characters,
// each ended by LF (the last one too; no input gives no output). With portable set,
// every LF of the input is taken as CR LF first. 0, or -1 when reading or writing
// failed.
int to64(FILE* in, FILE* out, int portable);

// Quoted-printable of everything read from in: LF stays a line end; "=", bytes
// outside printable ASCII (a tab among them) and a blank that ends a line are
// written "=XX"; no written line is longer than 76 characters, longer ones being
// broken with a soft break ("=" at the end of the line). 0, or -1 when reading or
// writing failed.
int toqp(FILE* in, FILE* out);
