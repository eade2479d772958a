// User-defined music symbols.
#include "text/usersym.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/parmstate.h"
#include "core/place.h"
#include "text/charnames.h"
#include "text/fonts.h"

// Takes a music symbol from its name in the input to a finished character. alloc_usym picks the
// slot, that of a known music character to be redefined or the next one of the current font. The
// usym_ functions fill the slot through Curr_usym_p, and define_usym checks it and writes its
// metrics to Fontinfo. Usym_font and Usym_code carry the choice from alloc_usym to define_usym, so
// one symbol has to be finished before the next is begun. A refused name gets a scratch slot and
// leaves Usym_font at 0, which makes define_usym do nothing.
USERFONT *Userfonts = nullptr;
int Usym_font = 0;
int Usym_code = 0;
int Usym_override = 0;
int Curr_usym_font = FONT_MUSIC2;
USER_SYMBOL *Curr_usym_p = nullptr;

namespace {

// The slot handed out for a name that is refused, so that the statements
// of its context still parse; nothing is finished from it.
USYM Scratch_sym;

// The tables of font 119, made with its first symbol.
const char **Mfont2_names = nullptr;
short *Mfont2_widths = nullptr;
short *Mfont2_heights = nullptr;
short *Mfont2_ascents = nullptr;

// Allocated with malloc because the texts of a slot are released with std::free.
char *copy_text(const char *text)
{
    size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy == nullptr)
        l_no_mem(__FILE__, __LINE__);
    std::memcpy(copy, text, len + 1);
    return copy;
}

// The same slot is emptied and reused for each refusal, so its texts last until the next refused
// name. Clearing the flags keeps a second refused symbol from drawing the warnings about multiple
// definitions.
USYM *scratch_slot(const char *name)
{
    std::free(Scratch_sym.name);
    std::free(Scratch_sym.postscript);
    Scratch_sym = USYM{};
    Scratch_sym.name = copy_text(name);
    return &Scratch_sym;
}

bool is_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Letters, digits and underscores only, with at least one letter.
bool valid_name(const char *name)
{
    // Names such as 12 or _ have permitted characters but no letter, and are refused.
    bool letter = false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        if (is_letter(*p))
            letter = true;
        else if (!is_digit(*p) && *p != '_')
            return false;
    }
    return letter;
}

// Digits, one e or E, digits: such a name would read as a number.
bool looks_like_number(const char *name)
{
    // 1e5 and 12E3 match; 1e, e5 and 1e5a do not, since digits must stand on both sides of the e
    // and run to the end of the name.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    if (!is_digit(*p))
        return false;
    while (is_digit(*p))
        p++;
    if (*p != 'e' && *p != 'E')
        return false;
    p++;
    if (!is_digit(*p))
        return false;
    while (is_digit(*p))
        p++;
    return *p == '\0';
}

// The arrays are allocated once and refilled on later calls, so Fontinfo can point at them across
// reset_usyms. Replacing the whole record also drops the font height and ascent that earlier
// symbols had raised.
void setup_mfont2()
{
    FONTREC &f = Fontinfo[font_index(FONT_MUSIC2)];
    if (Mfont2_names == nullptr) {
        Mfont2_names = new const char *[MAX_USER_SYMS];
        Mfont2_widths = new short[MAX_USER_SYMS]();
        Mfont2_heights = new short[MAX_USER_SYMS]();
        Mfont2_ascents = new short[MAX_USER_SYMS]();
    }
    // Codes not yet defined have an empty name, never a null one.
    std::fill(Mfont2_names, Mfont2_names + MAX_USER_SYMS, "");
    std::fill(Mfont2_widths, Mfont2_widths + MAX_USER_SYMS, 0);
    std::fill(Mfont2_heights, Mfont2_heights + MAX_USER_SYMS, 0);
    std::fill(Mfont2_ascents, Mfont2_ascents + MAX_USER_SYMS, 0);
    f = FONTREC{};
    f.psname = "Mfont2";
    f.numchars = MAX_USER_SYMS;
    f.names = Mfont2_names;
    f.widths = Mfont2_widths;
    f.heights = Mfont2_heights;
    f.ascents = Mfont2_ascents;
    f.italic = 0;
    f.used = 1;
}

// A grammar value in a short, saturated so that a huge one stays huge.
short to_short(int v)
{
    // A urx of 100000 becomes 32767, still above USYM_LIMIT, so define_usym reports it; a plain
    // cast would wrap to -31072 and pass that test.
    return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}

}  // namespace

int fcu2ff(int units)
{
    // The added 0.5 rounds positive values to the nearest unit: 300 units give 300 / 24 * 1000 /
    // 300 = 41.67, returned as 42.
    return static_cast<int>(units * (1.0 / 24.0) * 1000.0 / 300.0 + 0.5);
}

USYM *alloc_usym(const char *name)
{
    if (name == nullptr)
        name = "";
    if (Userfonts == nullptr)
        Userfonts = new USERFONT[3]{};
    // Stays 0 on the paths that return the scratch slot.
    Usym_font = 0;

    int font = FONT_TR;
    int small = 0;
    // A name that is already known leads to a redefinition and skips the spelling checks below,
    // which apply to new names.
    int code = find_char(name, &font, &small, 0);
    if (code != BAD_CHAR) {
        if (font < FONT_MUSIC0 || font > FONT_MUSIC2) {
            l_yyerror(Curr_filename, yylineno,
                      "'%s' cannot be redefined; only music symbols and user-defined symbols can be redefined",
                      name);
            return scratch_slot(name);
        }
        USERFONT &uf = Userfonts[font - FONT_MUSIC0];
        USYM &slot = uf.syms[code - 32];
        if (slot.name != nullptr) {
            l_warning(Curr_filename, yylineno,
                      "Symbol '%s' has already been defined before; using last", name);
        } else {
            // A slot is counted at its first redefinition. A symbol made earlier in font 119
            // already has a name here, so that font's next free index does not move.
            uf.count++;
        }
        // The old name may be in the character-name table: it is kept.
        slot.name = copy_text(name);
        std::free(slot.postscript);
        slot.postscript = nullptr;
        // A redefinition must bring its own drawing and box: old coordinates stay in the slot but
        // are ignored while their flags are clear.
        slot.flags = 0;
        Usym_font = font;
        Usym_code = code - 32;
        Usym_override = 1;
        return &slot;
    }

    if (!valid_name(name)) {
        l_yyerror(Curr_filename, yylineno,
                  "'%s' is not a valid name; must contain only letters/numbers/underscores and contain at least one alphabetic.",
                  name);
        return scratch_slot(name);
    }
    if (looks_like_number(name)) {
        l_yyerror(Curr_filename, yylineno,
                  "Sorry, a name consisting of digit(s) followed by e or E followed by digit(s) cannot be used as a symbol name; please choose another name");
        return scratch_slot(name);
    }

    USERFONT &uf = Userfonts[Curr_usym_font - FONT_MUSIC0];
    int index = uf.count;
    // The tables must exist before define_usym stores metrics in them. The count is 0 again after
    // reset_usyms, so the old entries are wiped then.
    if (index == 0 && Curr_usym_font == FONT_MUSIC2)
        setup_mfont2();
    if (index >= MAX_USER_SYMS)
        l_ufatal(Curr_filename, yylineno, "Too many user-defined symbols. (%d max)\n", MAX_USER_SYMS);
    uf.count++;
    USYM &slot = uf.syms[index];
    slot = USYM{};
    slot.name = copy_text(name);
    Usym_font = Curr_usym_font;
    Usym_code = index;
    Usym_override = 0;
    debug(4, "defining user symbol '%s' in font %d code %d", name, Usym_font, index);
    return &slot;
}

// Works on the slot named by Usym_font and Usym_code and ignores its argument. Errors do not end
// the function: later checks still run, and a negative width or height is stored as 0.
void define_usym(USYM *)
{
    if (Usym_font == 0 || Userfonts == nullptr)
        return;
    const int font = Usym_font;
    const int index = Usym_code;
    // Cleared before the checks, so a second call without a new alloc_usym returns at once.
    Usym_font = 0;
    USYM &s = Userfonts[font - FONT_MUSIC0].syms[index];
    const int line = yylineno - 1;

    if ((s.flags & USYM_POSTSCRIPT) == 0)
        l_yyerror(Curr_filename, line, "Missing postscript definition for symbol '%s'", s.name);

    if ((s.flags & USYM_BBOX) != 0) {
        debug(4, "defining user symbol %s: font %d, code %d, bbox(%d %d %d %d), stemoffset(%d %d)",
              s.name, font, index, s.llx, s.lly, s.urx, s.ury, s.stem_up, s.stem_down);
        if (s.llx < -USYM_LIMIT || s.lly < -USYM_LIMIT || s.urx > USYM_LIMIT || s.ury > USYM_LIMIT)
            l_yyerror(Curr_filename, line,
                      "User defined character too large; limit %d units in any direction",
                      USYM_LIMIT);
        int width = fcu2ff(s.urx - s.llx);
        // The sign is tested on the raw difference because conversion can hide it: -3 units come
        // out of fcu2ff as 0.
        if (s.urx - s.llx < 0) {
            l_yyerror(Curr_filename, line, "symbol width is negative");
            width = 0;
        }
        int height = fcu2ff(s.ury - s.lly);
        if (s.ury - s.lly < 0) {
            l_yyerror(Curr_filename, line, "symbol height is negative");
            height = 0;
        }
        int asc = fcu2ff(s.ury);
        if (asc < 0)
            asc = 0;
        FONTREC &f = Fontinfo[font_index(font)];
        // A redefined character may belong to a font whose tables are absent or shorter than the
        // slot array.
        if (f.widths != nullptr && index < f.numchars) {
            f.widths[index] = to_short(width);
            f.heights[index] = to_short(height);
            f.ascents[index] = to_short(asc);
        }
        debug(4, "deduced height %d, width %d, ascent %d, for font %d, index %d", height, width,
              asc, font, index);
        // The tables hold thousandths of an inch, these two fields inches. They only grow here, so
        // redefining a tall symbol as a small one does not lower them.
        f.fontheight = std::max(f.fontheight, static_cast<float>(height / 1000.0));
        f.fontascent = std::max(f.fontascent, static_cast<float>(asc / 1000.0));
        if ((s.flags & USYM_STEMOFFSET) != 0) {
            if (s.stem_up < s.lly || s.stem_up > s.ury || s.stem_down < s.lly ||
                s.stem_down > s.ury)
                l_warning(Curr_filename, line, "stem offset is outside the bounding box");
            add_user_head(s.name, font, index + 32, s.stem_up, s.stem_down);
        }
    } else {
        l_yyerror(Curr_filename, line, "Missing bbox definition for symbol '%s'", s.name);
    }

    // A redefined character is already known by its name, so only a new one is entered. The font
    // table shares the slot's name pointer, so that text must stay allocated.
    if (font == FONT_MUSIC2 && Usym_override == 0) {
        FONTREC &f = Fontinfo[font_index(font)];
        if (f.names != nullptr && index < f.numchars)
            f.names[index] = s.name;
        add_char(s.name, CHCLASS_USER, index + 32);
    }
}

// Takes ownership of text and frees it on both paths. The slot gets a separate copy because a
// pointer two bytes into the block could not be freed later.
void usym_postscript(char *text)
{
    if (Context != C_SYMBOL || Curr_usym_p == nullptr) {
        l_yyerror(Curr_filename, yylineno,
                  "postscript= only valid in symbol context; maybe you meant without '=' ?");
        std::free(text);
        return;
    }
    USYM *s = Curr_usym_p;
    if ((s->flags & USYM_POSTSCRIPT) != 0)
        l_warning(Curr_filename, yylineno,
                  "Multiple postscript definitions given for symbol '%s'; using last", s->name);
    std::free(s->postscript);
    // The text after the header bytes, as written.
    s->postscript = copy_text(text != nullptr && text[0] != '\0' && text[1] != '\0' ? text + 2 : "");
    std::free(text);
    s->flags |= USYM_POSTSCRIPT;
}

// Stores the corners without judging them; their limits and order are checked in define_usym.
void usym_bbox(int llx, int lly, int urx, int ury)
{
    if (Context != C_SYMBOL || Curr_usym_p == nullptr) {
        l_yyerror(Curr_filename, yylineno, "bbox= only valid in symbol context");
        return;
    }
    USYM *s = Curr_usym_p;
    if ((s->flags & USYM_BBOX) != 0)
        l_warning(Curr_filename, yylineno, "Multiple bbox definitions given for symbol %s; using last",
                  s->name);
    s->llx = to_short(llx);
    s->lly = to_short(lly);
    s->urx = to_short(urx);
    s->ury = to_short(ury);
    s->flags |= USYM_BBOX;
}

// The offsets are compared with the box in define_usym, so the two statements may come in either
// order.
void usym_stemoffset(int up, int down)
{
    if (Context != C_SYMBOL || Curr_usym_p == nullptr) {
        l_yyerror(Curr_filename, yylineno, "stemoffset= only valid in symbol context");
        return;
    }
    USYM *s = Curr_usym_p;
    if ((s->flags & USYM_STEMOFFSET) != 0)
        l_warning(Curr_filename, yylineno, "Multiple stemoffset definitions given for %s; last used",
                  s->name);
    s->stem_up = to_short(up);
    s->stem_down = to_short(down);
    s->flags |= USYM_STEMOFFSET;
}

// Deleting the slots does not free their name texts, so name pointers held in the font 119 table
// stay valid until the next first symbol refills it.
void reset_usyms()
{
    delete[] Userfonts;
    Userfonts = nullptr;
    Usym_font = 0;
    Usym_code = 0;
    Usym_override = 0;
    Curr_usym_font = FONT_MUSIC2;
}
