// Unique temporary file names from a template: the template's last run of "%"
// characters becomes the process number and letters, counted up until no file of
// that name exists.
#pragma once

// Rewrites the template in place and returns it, or null when no name can be made
// (template over 1025 characters, no "%", every name of the run taken, or the file
// system refused to say). On success errno is 0.
char* Amktemp(char* tmpl);
