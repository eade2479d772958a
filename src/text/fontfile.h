// Font files: a text font replaced by another PostScript font, with the
// metrics of its printable ASCII characters.  The file is only read here;
// the PostScript writer later copies the rest of it into the prolog.
#pragma once

// The keywords that begin the file's lines, in their order.
extern const char Qev_name[];         // "Qev font name:"
extern const char PostScript_name[];  // "PostScript font name:"
extern const char Size_data[];        // "Size data:"
extern const char PS_definition[];    // "PostScript:"

// Reads the font file `name` (found as named, then along QEVPATH) into the
// record of the font it replaces; the file is left open right after its
// "PostScript:" line in that record's fontfile.
void parse_font_file(const char *name);
