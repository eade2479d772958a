// The user's music symbols and redrawn music characters as Type 3 fonts,
// written into the document's set-up after the fixed prolog: font 119
// ("Mfont2") gets a font of its own, and the glyphs of Mfont0 and Mfont1
// that the input redefined are replaced inside those fonts.  Nothing here
// draws on a page.
#pragma once

struct USERFONT;

// The font of user symbols (fontoff 2); nothing when none is defined.
void user_symbols(int fontoff, USERFONT *ufont_p);
// The redrawn characters of Mfont0 (fontoff 0) or Mfont1 (1); nothing when
// none is redefined.
void user_overrides(int fontoff, USERFONT *ufont_p);
// The union of the boxes of every used slot; 30000 30000 -30000 -30000
// when no slot is used.
void font_bbox(int fontoff, const USERFONT *ufont_p, int *llx_p, int *lly_p, int *urx_p,
               int *ury_p);
