// The run options, at their values before the command line is read.
#include "core/options.h"

int Optch = '-';
int Qevdesk = 0;
int Got_e_option = 0;
int Preproc = 0;
int Ppcomments = 0;
int Doing_MIDI = 0;
const char *Outfilename = "";
