// Heights and windows of headers, footers, top and bottom blocks and the
// blocks of the music, worked out once before layout.
#pragma once

struct BLOCKHEAD;
struct MAINLL;

// Height and window of one block of the given context; mll_p is its node,
// NULL for the header and footer globals.
void set_height_blockhead(BLOCKHEAD *block_p, int context, MAINLL *mll_p);
// Every block's height, then "_page" and the first page's music window
// (_Win).  Leaves Context at C_MUSIC and "_win" unbound.
void calc_block_heights();
