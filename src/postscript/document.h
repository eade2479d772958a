// The document around the pages: header comments, prolog and font set-up,
// the set-up of every walk, and the trailer.
#pragma once

// At the start of every walk; the first call also writes the document
// header, the prolog and the font set-up.
void init4print();
// Prepares a walk and starts its first page.
void page1setup();
// YES when the page is to be printed turned on its side.
int use_landscape(double pagewidth, double pageheight);
// Writes format with the sheet's width and height in points.
void print_paper_size(const char *format);
void setup_user_fonts();
void setup_extended_fonts();
// After the last walk.
void trailer();
