// The suite's directories as the embedding program sets them at start: the suite
// directory (its "filters" and "fontmetrics" directories live there) and the
// directory for temporary files. A null temporary directory means $TMPDIR, else
// "/tmp"; a null suite directory means nothing is ever found there.
#pragma once

extern char* RuveCorvexDir;
extern char* RuveTempDir;
