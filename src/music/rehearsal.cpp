// Rehearsal marks on bar lines.

#include "music/rehearsal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/assign.h"
#include "input/lex.h"
#include "music/bar.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

constexpr int MAX_REH_LET = 701;   // "ZZ"

int Reh_num = 1;       // next rehearsal number
int Reh_let = 0;       // next letter: 0..25 "A".."Z", 26..701 "AA".."ZZ"
// -1 means not set yet; once set, it no longer follows changes of Score.fontfamily.
int Reh_family = -1;   // taken from the score on first use
int Reh_font = FONT_TB;
int Reh_size = 12;

char *digits_string(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    return copy_string(digits, Reh_font + Reh_family, Reh_size);
}

char *letter_string()
{
    char letters[4];
    if (Reh_let < 26) {
        std::snprintf(letters, sizeof(letters), "%c", 'A' + Reh_let);
    } else if (Reh_let <= MAX_REH_LET) {
        // 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, so "AA"; 701 gives 25 and 25, so "ZZ".
        std::snprintf(letters, sizeof(letters), "%c%c", 'A' + Reh_let / 26 - 1,
                      'A' + Reh_let % 26);
    } else {
        l_ufatal(Curr_filename, yylineno, "too many rehearsal letters!");
    }
    return copy_string(letters, Reh_font + Reh_family, Reh_size);
}

// The text of the bar's mark from the counters (which move on).
void make_reh_string(BAR *bar_p, const char *text)
{
    const int font = Reh_font + Reh_family;
    switch (bar_p->reh_type) {
    case REH_NONE:
        return;
    case REH_STRING: {
        // The first two characters of the text are stepped over, as copy_string is given the font
        // and size to use; a shorter text makes an empty mark.
        const char *body = (text != nullptr && text[0] != '\0' && text[1] != '\0') ? text + 2 : "";
        bar_p->reh_string =
            fix_string(copy_string(body, font, Reh_size), font, Reh_size, Curr_filename, yylineno);
        return;
    }
    case REH_NUM:
        bar_p->reh_string = digits_string(Reh_num++);
        return;
    case REH_LET:
        bar_p->reh_string = letter_string();
        Reh_let++;
        return;
    case REH_MNUM:
        bar_p->reh_string = digits_string(Meas_num);
        return;
    default:
        pfatal("set_reh_string passed bad value");
    }
}

} // namespace

void set_reh_string(BAR *bar_p, int family, int font, int size, const char *text)
{
    if (Reh_family == -1) {
        Reh_family = Score.fontfamily;
    }
    if (size != -1) {
        // A size over 100 leaves at once: no mark is made, and the font and family given with it
        // are not stored.
        if (size > 100) {
            yyerror("reh mark size too large");
            return;
        }
        Reh_size = size;
    }
    if (font != 0) {
        Reh_font = font;
    }
    if (family != -1) {
        Reh_family = family;
    }
    make_reh_string(bar_p, text);
}

void init_reh(int number, const char *letter, MAINLL *mll_p)
{
    if (mll_p == nullptr || mll_p->str != S_BAR) {
        pfatal("bad mainbar_p passed to init_reh");
    }
    BAR *bar_p = mll_p->u.bar_p;
    if (Reh_family == -1) {
        Reh_family = Score.fontfamily;
    }
    // A negative number means that none was given. If the bar took 5 and left the counter at 6, a
    // number of 10 remakes the mark as 10 and leaves 11.
    if (number >= 0) {
        Reh_num = number;
        if (bar_p->reh_type == REH_NUM) {
            std::free(bar_p->reh_string);
            bar_p->reh_string = nullptr;
            // The mark was made with the old number, which moved on.
            make_reh_string(bar_p, nullptr);
        }
    }
    if (letter != nullptr) {
        const char *text = (letter[0] != '\0' && letter[1] != '\0') ? letter + 2 : "";
        auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
        size_t len = std::strlen(text);
        if (len == 1 && upper(text[0])) {
            Reh_let = text[0] - 'A';
        } else if (len == 2 && upper(text[0]) && upper(text[1])) {
            // 'A' is 65, so "AA" gives 65 * 26 + 65 - 1729 = 26 and "ZZ" gives 90 * 26 + 90 - 1729
            // = 701, the numbering that letter_string turns back into letters.
            Reh_let = text[0] * 26 + text[1] - 1729;
        } else {
            // Lower case, an empty text or more than two letters end here, with the letter counter
            // and the mark unchanged.
            yyerror("rehearsal letter setting must be \"A\" through \"ZZ\"");
            return;
        }
        // A bar that already has a letter is redone: with "C" it becomes C and the next one D.
        if (bar_p->reh_type == REH_LET) {
            std::free(bar_p->reh_string);
            bar_p->reh_string = nullptr;
            make_reh_string(bar_p, nullptr);
        }
    }
}
