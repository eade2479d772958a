// The document around the pages: header comments, prolog and font set-up,
// the set-up of every walk, and the trailer.
#pragma once

// 0 for a portrait page; else the height in points of a page that matches
// a known paper size turned sideways, which is also the translation that
// turns every page.  Set each time the paper size is written.
extern int Landscape;

// At the start of every walk; the first call also writes the document
// header, the prolog and the font set-up.
void init4print();
// Prepares a walk and starts its first page.
void page1setup();
// The page height in points when the page is a known paper size turned on
// its side, else 0.
int use_landscape(double pagewidth, double pageheight);
// Writes format (two %d: the sheet's width and height in points) and sets
// Landscape.
void print_paper_size(const char *format);
// Copies the user's font files and writes the user-symbol fonts.
void setup_user_fonts();
// Re-encoded copies of the fonts whose extended characters are used.
void setup_extended_fonts();
// After the last walk: the fonts used and the page count.
void trailer();
