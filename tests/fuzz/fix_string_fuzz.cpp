// Fuzzes the string converter and every walker over its output: a converted
// string that drew no error is walked, measured and rebuilt, as layout and
// printing would.  Input: byte 0 picks the converter, byte 1 the font, byte 2
// the size; the rest is the text between the quotes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"
#include "text/walker.h"

namespace {

bool init()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    Score.warn = 1;
    Curr_filename = nullptr;
    yylineno = 0;
    return true;
}

// The passes that run before layout take keymap marks and tags out.
std::string strip_marks(const char *s)
{
    std::string out(s, 2);
    for (const char *p = s + 2; *p != '\0';) {
        const char *next = str_next_item(p);
        unsigned char b = static_cast<unsigned char>(*p);
        if (b != STR_KEYMAP && b != STR_TAG)
            out.append(p, static_cast<size_t>(next - p));
        p = next;
    }
    return out;
}

// Walks a string to its end, in both slash modes, checking the cursor stays inside.
void walk_chars(const char *s)
{
    const char *end = s + std::strlen(s);
    for (int slash = 0; slash <= 1; slash++) {
        const char *p = s + 2;
        int font = static_cast<unsigned char>(s[0]);
        int size = static_cast<unsigned char>(s[1]);
        int textfont = 0, in_pile = 0;
        double vmove = 0, hmove = 0;
        while (nxt_str_char(&p, &font, &size, &textfont, &vmove, &hmove, &in_pile, slash) != 0)
            if (p < s + 2 || p > end)
                __builtin_trap();
    }
}

void measure_all(const char *s)
{
    volatile double sink = strwidth(s) + strheight(s) + strascent(s) + strdescent(s) + left_width(s);
    (void)sink;
    (void)is_music_symbol(s);
    int font = 0, size = 0;
    end_fontsize(s, &font, &size);
    delete[] dashstr(s);
}

void walk_all(const std::string &s)
{
    walk_chars(s.c_str());
    measure_all(s.c_str());

    std::vector<char> split(s.begin(), s.end());
    split.push_back('\0');
    split_string(split.data(), 0.5);
    walk_chars(split.data());
    measure_all(split.data());

    std::vector<char> big(s.begin(), s.end());
    big.push_back('\0');
    resize_string(big.data(), 1.7, nullptr, 0);
    walk_chars(big.data());
    measure_all(big.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = init();
    (void)ready;
    if (size < 3)
        return 0;
    int mode = data[0] % 3;
    int font = 1 + data[1] % NUM_STD_FONTS;
    int ptsize = data[2] % 110;

    // Raw strings come from the scanner NUL-terminated: the text stops at a NUL.
    std::vector<char> raw;
    raw.push_back(1);
    raw.push_back(12);
    for (size_t i = 3; i < size && data[i] != 0; i++)
        raw.push_back(static_cast<char>(data[i]));
    raw.push_back('\0');
    size_t rawlen = raw.size();

    int before = Errorcount;
    char *s = raw.data();
    if (mode == 0)
        fix_string(s, font, ptsize, nullptr, 0);
    else if (mode == 1)
        fix_tagged_string(s, font, ptsize, nullptr, 0);
    else
        fix_pat_rep_string(s, font, ptsize, nullptr, 0, "keymap replacement");
    if (std::strlen(s + 2) + 3 > rawlen)
        __builtin_trap();
    if (Errorcount != before)
        return 0;  // the run would stop before layout
    walk_all(strip_marks(s));
    return 0;
}
