// The run options that passes below the driver read.  The driver sets them
// from the command line and the environment before any input is read.
#pragma once

extern int Optch;                // option prefix in the usage text and messages
extern int Qevdesk;              // 1 when QEVDESK is set: messages name menu paths
extern int Got_e_option;         // -e seen
extern int Preproc;              // -E: run the macro preprocessor only
extern int Ppcomments;           // -C: keep comments in the -E output
extern int Doing_MIDI;           // -m or -M
extern const char *Outfilename;  // "" means standard output
