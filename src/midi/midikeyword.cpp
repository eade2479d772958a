// The keyword=value form of MIDI directives.
#include "midi/midikeyword.h"

#include <cstring>

namespace {

// Matched in this order; the first that matches wins, so "cha" is
// "channel" and "chanpressure" needs at least "chanp".
const char *const Midi_keywords[] = {
    "program", "tempo",      "onvelocity", "channel", "parameter", "offvelocity",
    "hex",     "text",       "copyright",  "name",    "instrument", "marker",
    "cue",     "seqnum",     "port",       "chanpressure",
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

int getkeyword(const char *text, const char **key_p, int *leng_p, const char **arg_p)
{
    if (text == nullptr) {
        return 0;
    }
    while (is_blank(*text)) {
        text++;
    }
    const char *key = text;
    // The word also ends at '=', so "tempo=90" and "tempo = 90" both give a keyword of length 5.
    while (*text != '\0' && !is_blank(*text) && *text != '=') {
        text++;
    }
    int leng = static_cast<int>(text - key);
    if (leng == 0) {
        return 0;
    }
    // The search goes on from the end of the keyword and passes over whatever stands before the
    // '=', so "tempo x = 90" still gives "tempo" and "90".
    const char *equals = std::strchr(text, '=');
    if (equals == nullptr) {
        return 0;
    }
    const char *arg = equals + 1;
    while (is_blank(*arg)) {
        arg++;
    }
    // Trailing blanks are not cut off and stay part of the value.
    if (*arg == '\0') {
        return 0;
    }
    *key_p = key;
    *leng_p = leng;
    *arg_p = arg;
    return 1;
}

int matches(const char *typed, int leng, const char *keyword)
{
    // The lower bound also stops a zero or negative length before the cast to an unsigned size.
    if (leng < 3 || static_cast<size_t>(leng) > std::strlen(keyword)) {
        return 0;
    }
    // Only `leng` characters are compared, because a word found by getkeyword points into the
    // directive and has no terminator of its own.
    return std::strncmp(typed, keyword, static_cast<size_t>(leng)) == 0 ? 1 : 0;
}

const char *midi_keyword(const char *typed, int leng)
{
    for (const char *keyword : Midi_keywords) {
        if (matches(typed, leng, keyword)) {
            return keyword;
        }
    }
    return nullptr;
}
