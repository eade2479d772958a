/*
 * Walks an internal string to its end with next_str_char, keeping the latest code and the font it
 * was returned in, so that a final character in a music font can be answered with 0.
 */
#include "text/lastchar.h"

#include "text/fonts.h"
#include "text/walker.h"

int last_char(const char *string)
{
    // A string shorter than its font and size header holds nothing.
    if (string == nullptr || string[0] == '\0' || string[1] == '\0') {
        return 0;
    }
    int font = static_cast<unsigned char>(string[0]);
    int size = static_cast<unsigned char>(string[1]);
    const char *p = string + 2;
    int last = 0;
    int lastfont = font;
    for (int code; (code = next_str_char(&p, &font, &size)) != 0;) {
        last = code;
        lastfont = font;
    }
    if (lastfont >= FONT_MUSIC0 && lastfont <= FONT_MUSIC2) {
        return 0;
    }
    return last;
}
