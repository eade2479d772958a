// The output file of the PostScript document.  It is written under a fresh
// private name in the directory of the file asked for and put in its place
// only once it is complete, so a run that stops on an error (or a failed
// write) leaves the old file as it was and no partial one.
#pragma once

// Sends standard output to a new temporary file beside `name`; a name that
// cannot be written is a fatal "can't open".  A name that exists and is not
// a regular file (a device, a pipe) is written directly.
void open_output_file(const char *name);
// Flushes and closes standard output and renames the temporary file to the
// name asked for; a failed write, close or rename is a fatal error.
void finish_output_file();
