// User symbols and redefined music characters as fonts.
#include "postscript/usersymfont.h"

#include <algorithm>
#include <cstring>

#include "core/defines.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/usersym.h"

namespace {

// Names in font 2 get a prefix so that a user symbol cannot displace a PostScript name of the same
// spelling; the other two fonts keep the prolog's names.
const char *sym_prefix(int fontoff)
{
    return fontoff > 1 ? "UDS_" : "";
}

// Slots of the font that can hold a character.
int slot_count(int fontoff)
{
    const FONTREC &f = Fontinfo[font_index(FONT_MUSIC0 + fontoff)];
    return std::min<int>(f.numchars, MAX_USER_SYMS);
}

// The name the prolog knows the character by.  A built-in character may
// be redefined under another name that finds it (a shorthand, an "sm"
// form); the prolog defines only its own name, so that one is used.
const char *glyph_name(int fontoff, const USERFONT *ufont_p, int slot)
{
    if (fontoff <= 1) {
        const FONTREC &f = Fontinfo[font_index(FONT_MUSIC0 + fontoff)];
        if (f.names != nullptr && slot < f.numchars && f.names[slot] != nullptr) {
            return f.names[slot];
        }
    }
    return ufont_p->syms[slot].name;
}

// The drawing as the symbol store keeps it: already without its header.
const char *body_of(const USYM &sym)
{
    return sym.postscript != nullptr ? sym.postscript : "";
}

void pr_usym_ps(const USERFONT *ufont_p, int fontoff, int slot)
{
    const USYM &sym = ufont_p->syms[slot];
    const char *name = glyph_name(fontoff, ufont_p, slot);
    ps_printf("\t\t%% %s\n", sym.name);
    if (fontoff <= 1) {
        // Running the name has to leave its character code on the stack, so that get fetches the
        // glyph's Encoding entry as the key for def. The caller arranges this by redefining
        // printmchar first.
        ps_printf("\t\tEncoding %s%s get cvlit {\n", "", name);
    } else {
        // Slot 3 has code 35; the name is put into Encoding at that code, then the drawing is
        // defined under the same name.
        ps_printf("\t\tEncoding %d /%s%s put\n", slot + 32, "UDS_", name);
        ps_printf("\t\t/%s%s {\n", "UDS_", name);
    }
    ps_puts("\t\t");
    const char *body = body_of(sym);
    ps_write(body, std::strlen(body));
    ps_puts("\n\t\t} def\n");
}

void pr_bbox(const char *dictname, int fontoff, const USERFONT *ufont_p, int slot)
{
    const USYM &sym = ufont_p->syms[slot];
    // The array holds the six operands of setcachedevice: advance in x and y, then the box. With
    // llx -20 and urx 480 the advance is 500.
    ps_printf("\t%s%d Encoding %s%s get [ %d 0 %d %d %d %d ] put\n", dictname, fontoff,
              sym_prefix(fontoff), glyph_name(fontoff, ufont_p, slot), sym.urx - sym.llx,
              sym.llx, sym.lly, sym.urx, sym.ury);
}

bool redrawn(const USYM &sym)
{
    return sym.name != nullptr && sym.postscript != nullptr;
}

} // namespace

void font_bbox(int fontoff, const USERFONT *ufont_p, int *llx_p, int *lly_p, int *urx_p,
               int *ury_p)
{
    *llx_p = 30000;
    *lly_p = 30000;
    *urx_p = -30000;
    *ury_p = -30000;
    const int n = slot_count(fontoff);
    for (int i = 0; i < n; i++) {
        const USYM &sym = ufont_p->syms[i];
        if (sym.name == nullptr) {
            continue;
        }
        *llx_p = std::min<int>(*llx_p, sym.llx);
        *lly_p = std::min<int>(*lly_p, sym.lly);
        *urx_p = std::max<int>(*urx_p, sym.urx);
        *ury_p = std::max<int>(*ury_p, sym.ury);
    }
}

void user_symbols(int fontoff, USERFONT *ufont_p)
{
    if (ufont_p == nullptr || ufont_p->count == 0) {
        return;
    }
    const int f = fontoff;
    const int n = std::min(ufont_p->count, slot_count(fontoff));

    ps_puts("\n% Create font of user defined symbols\n\n");
    for (int i = 0; i < n; i++) {
        if (ufont_p->syms[i].name != nullptr) {
            // Slot 3 becomes the one-character string (\043), handed to printuchar.
            ps_printf("/UDS_%s { (\\%03o) printuchar%d } def\n", ufont_p->syms[i].name, i + 32, f);
        }
    }
    // The dictionary opened here stays current until BuildChar has been defined in it, so the
    // begin and end lines written in between must balance.
    ps_printf("/mfont%d 100 dict def\nmfont%d begin\n", f, f);
    ps_puts("\t/FontType 3 def\n\t/FontMatrix [ .001 0 0 0.001 0 0 ] def\n");
    int llx, lly, urx, ury;
    font_bbox(fontoff, ufont_p, &llx, &lly, &urx, &ury);
    ps_printf("\t/FontBBox [ %d %d %d %d ] def\n", llx, lly, urx, ury);
    ps_printf("\t/FontName (Mfont%d) def\n", f);
    ps_puts("\t/Encoding StandardEncoding length array def\n\tStandardEncoding Encoding copy\n"
            "\tpop\n");
    ps_puts("\t/CharStrings StandardEncoding length dict def\n");
    // This temporary printuchar just pushes the code of its string, so naming a symbol yields a
    // number instead of drawing. It lives in a scratch dictionary that is dropped afterwards.
    ps_printf("\t5 dict begin\n\t/printuchar%d { {} forall } def\n", f);
    ps_puts("\tCharStrings begin\n\t\t/.notdef {} def\n");
    for (int i = 0; i < n; i++) {
        if (ufont_p->syms[i].name != nullptr) {
            pr_usym_ps(ufont_p, fontoff, i);
        }
    }
    ps_puts("\tend\nend\n");
    // BuildChar receives the font and the code. It turns the code into a name, looks up the
    // metrics under it and then runs the drawing, because setcachedevice has to precede any
    // painting.
    ps_puts("\t/BuildChar {\n\t\texch begin\n\t\tEncoding exch get\n\t\tdup\n");
    ps_printf("\t\tUfbbox%d exch get\n\t\taload pop setcachedevice\n", f);
    ps_puts("\t\tCharStrings exch get\n\t\texec\n\t\tend\n\t} def\nend\n\n");
    ps_printf("/printuchar%d {\n", f);
    ps_puts("\tgsave\n\t/userchar exch def\n");
    // The operands are x, y, size and string. Size 12 scales the font to 120, which the 0.001
    // matrix makes 0.12 per drawing unit.
    ps_printf("\t/Mfont%d findfont exch 10 mul scalefont setfont moveto\n", f);
    ps_puts("\tuserchar show\n\tgrestore\n} def\n");
    // The metrics go into the font before definefont, which makes the dictionary read-only.
    ps_printf("mfont%d begin\n\tmfont%d /Ufbbox%d Encoding length dict put\n", f, f, f);
    ps_printf("\t5 dict begin\n\t/printuchar%d { {} forall } def\n", f);
    for (int i = 0; i < n; i++) {
        if (ufont_p->syms[i].name != nullptr) {
            pr_bbox("Ufbbox", fontoff, ufont_p, i);
        }
    }
    ps_puts("\tend\nend\n");
    ps_printf("/Mfont%d mfont%d definefont\n", f, f);
}

void user_overrides(int fontoff, USERFONT *ufont_p)
{
    if (ufont_p == nullptr || ufont_p->count == 0) {
        return;
    }
    // The walk is not limited to count, since a redefined character keeps its own position in the
    // font and can lie beyond that number.
    const int n = slot_count(fontoff);
    ps_printf("mfont%d begin\n", fontoff);
    int llx, lly, urx, ury;
    font_bbox(fontoff, ufont_p, &llx, &lly, &urx, &ury);
    // The font's box is widened, not replaced: a new llx of -50 takes the place of -30, while -10
    // leaves it alone.
    ps_printf("%d FontBBox 0 get lt { FontBBox 0 %d put } if\n", llx, llx);
    ps_printf("%d FontBBox 1 get lt { FontBBox 1 %d put } if\n", lly, lly);
    ps_printf("%d FontBBox 2 get gt { FontBBox 2 %d put } if\n", urx, urx);
    ps_printf("%d FontBBox 3 get gt { FontBBox 3 %d put } if\n", ury, ury);
    ps_printf("5 dict begin\n\t/printmchar%d { {} forall } def\n", fontoff);
    ps_puts("CharStrings begin\n");
    for (int i = 0; i < n; i++) {
        if (redrawn(ufont_p->syms[i])) {
            pr_usym_ps(ufont_p, fontoff, i);
        }
    }
    // Closes CharStrings alone; the scratch dictionary with printmchar must stay open, since
    // pr_bbox also runs glyph names to get their codes.
    ps_puts("end\n");
    for (int i = 0; i < n; i++) {
        if (redrawn(ufont_p->syms[i])) {
            pr_bbox("Mcbbox", fontoff, ufont_p, i);
        }
    }
    ps_puts("end\n");
    ps_puts("end\n");
}
