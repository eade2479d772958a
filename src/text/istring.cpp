// Conversion of quoted input text into the internal string form, the
// command-length table every walker steps by, and the backspace stack.
#include "text/istring.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/keymap.h"

// Both marks are already in internal form: font byte, size byte, glyph codes, NUL. The 'i' is a
// code in the first dingbat font, so it prints as that font's glyph and not as a letter.
const char Ped_start[] = {static_cast<char>(FONT_ZI), 18, 'P', 'e', 'd', '.', '\0'};
const char Ped_stop[] = {static_cast<char>(FONT_ZD1), 14, 'i', '\0'};

namespace {

// Item lengths of the bytes 0xC0..0xFF; -1 never occurs, 0 runs to STR_END_TAG.
constexpr signed char Cmd_len[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // C0..CF
    3, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,     // D0..DF
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1,                  // E0..EF
    1, 1, 1, 1, 0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1,         // F0..FF
};

// Digit runs saturate here, far outside every range a value is checked
// against, so that a huge number is reported instead of wrapping.
constexpr int NUM_SATURATE = 100000000;

// The backspace stack: characters of the current line with their fonts.
std::vector<std::pair<int, int>> Bs_stack;
// Chooses which of the two messages bs_pop gives for an empty stack. bs_init clears it and later
// pushes leave it set, so after a line break and one character, a second \b still reports the
// newline or vertical motion.
bool Bs_after_break = false;  // emptied by a line break or vertical motion

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// Works because the text fonts lie in groups of four from font 1. Font 7 gives ((7 - 1) / 4) * 4 =
// 4, the Avant Garde base. Fonts above 28 belong to no such group and are a fatal error here.
int family_base_of(int font)
{
    if (font < 1 || font > NUM_STD_FONTS)
        pfatal("family_base_of() passed unknown font %d", font);
    return ((font - 1) / 4) * 4;
}

// The font named inside \f( ... ): 0 when unknown.
int get_font(const std::string &name, int curfont, int prevfont)
{
    // do_escape stores the old font as prevfont on each change, so repeated \f(PV) swaps between
    // the same two fonts.
    if (name == "PV" || name == "previous")
        return prevfont;
    static constexpr struct {
        const char *a, *b;
        int style;
    } styles[] = {
        {"R", "rom", 1}, {"I", "ital", 2}, {"B", "bold", 3}, {"X", "boldital", 4},
    };
    // A bare style keeps the current family: with font 7 current, "ital" gives 4 + 2 = 6. The
    // styles here count from 1, which already includes the 1 in font = 1 + base + style.
    for (const auto &s : styles)
        if (name == s.a || name == s.b)
            return family_base_of(curfont) + s.style;
    return lookup_font(name.c_str());
}

// A number as written inside parentheses: optional blanks, digits, optional
// blanks, ')'.  Returns the value (saturated) and moves *pos_p past the ')',
// or -1 for a bad number.
int get_num(const unsigned char *text, size_t *pos_p)
{
    size_t p = *pos_p;
    while (is_blank(text[p]))
        p++;
    if (!std::isdigit(text[p]))
        return -1;
    int value = 0;
    while (std::isdigit(text[p])) {
        // The value is below 100000000 before the multiplication, so the result is at most
        // 999999999 and fits an int. Further digits are still consumed, so the ')' after a long
        // run is found.
        if (value < NUM_SATURATE)
            value = value * 10 + (text[p] - '0');
        if (value > NUM_SATURATE)
            value = NUM_SATURATE;
        p++;
    }
    while (is_blank(text[p]))
        p++;
    // *pos_p is left untouched on failure. Digits cannot give a negative value, so -1 is
    // unambiguous to callers.
    if (text[p] != ')')
        return -1;
    *pos_p = p + 1;
    return value;
}

// A name inside parentheses: blanks skipped on both sides; the name runs to
// a blank, ')' or the end.  *pos_p is at the byte after '('; it ends past
// the ')'.  Returns false when the ')' is missing.
bool get_paren_name(const unsigned char *text, size_t *pos_p, std::string *name_p)
{
    size_t p = *pos_p;
    while (is_blank(text[p]))
        p++;
    size_t start = p;
    while (text[p] != '\0' && !is_blank(text[p]) && text[p] != ')')
        p++;
    name_p->assign(reinterpret_cast<const char *>(text) + start, p - start);
    while (is_blank(text[p]))
        p++;
    // A blank inside the name also ends up here: "a b)" stops at the b and fails. An immediate ')'
    // succeeds with an empty name.
    if (text[p] != ')') {
        *pos_p = p;
        // The position where scanning stopped is handed back even on failure, because \m goes on
        // converting from there.
        return false;
    }
    *pos_p = p + 1;
    return true;
}

// Reports a bad tag name but returns nothing, so the caller decides by its own test whether the
// tag is stored. An empty name gets the single-character message.
void validate_tag(const std::string &name, const char *file, int line)
{
    if (name.size() <= 1) {
        if (name.size() != 1 || !std::islower(static_cast<unsigned char>(name[0])))
            l_yyerror(file, line, "single character tags must be a lower case letter");
        return;
    }
    if (name[0] != '_')
        l_yyerror(file, line, "multi-character tags must begin with an underscore");
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // The test against 0x80 comes first so that the locale cannot make isalnum accept bytes
        // above ASCII.
        if (!(u < 0x80 && (std::isalnum(u) || u == '_'))) {
            l_yyerror(file, line,
                      "multi-character tags must contain only letters, numbers and underscores");
            // One message per name is enough, however many bad characters follow.
            break;
        }
    }
}

// Folds leading font and size commands into the header for \[ and \{;
// false when anything else was emitted before.
bool migrate_font_size(char *string, std::string &out)
{
    // Walks the output so far in pairs of command and argument. "\f(TB)\s(14)" has produced
    // STR_FONT 3 STR_SIZE 14, which becomes header bytes 3 and 14. With several changes the last
    // one wins.
    size_t i = 0;
    int font = -1, size = -1;
    while (i < out.size()) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // A character fetched by \(name) from a text font also begins with STR_FONT, but its glyph
        // code follows the pair and makes the test fail on the next round.
        if ((c != STR_FONT && c != STR_SIZE) || i + 1 >= out.size())
            return false;
        if (c == STR_FONT)
            font = static_cast<unsigned char>(out[i + 1]);
        else
            size = static_cast<unsigned char>(out[i + 1]);
        i += 2;
    }
    if (font >= 0)
        string[0] = static_cast<char>(font);
    if (size >= 0)
        string[1] = static_cast<char>(size);
    // Emptying the output lets the caller's box or circle command become its first byte, which the
    // closing escape and the final check in com_fix_string rely on. The header is changed only
    // once the whole output has passed.
    out.clear();
    return true;
}

void mark_used(int font)
{
    Fontinfo[font_index(font)].used = 1;
}

// Conversion state of one string.
struct CONV {
    // Start of the caller's buffer. During conversion only its two header bytes are written; the
    // text behind them is still being read.
    char *string;
    const unsigned char *text;  // the raw text after the header
    size_t len;
    const char *file;
    int line;
    bool tags_ok;
    const char *context;
    // Converted bytes gather here, without the header, and are copied back over the raw text at
    // the end.
    std::string out;
    // Follow \f and \s as they are converted. A character taken from another font by \(name)
    // leaves them alone.
    int curfont, cursize, prevfont, prevsize;
    bool in_pile = false;
    // Alignment points seen on the current line of the pile; reset by a pile start or end and by a
    // space inside the pile.
    int align_count = 0;
    // Set together with saw_vert, this makes the string an error after the loop, since the two
    // cannot be combined.
    bool saw_newline = false;
    bool saw_vert = false;
    // Ends the conversion loop after the current escape. What was emitted before is still written
    // back to the string.
    bool stopped = false;
};

// Keeps the low byte of b. Arguments must be 1..255, because a 0 would end the string early.
void emit(CONV &cv, int b)
{
    cv.out.push_back(static_cast<char>(b));
}

// For errors that end the conversion. Calling l_yyerror directly reports a fault and lets the
// conversion go on.
void stop(CONV &cv, const char *msg)
{
    l_yyerror(cv.file, cv.line, "%s", msg);
    cv.stopped = true;
}

// A size or vertical value: '+' n, '-' n, or n; `pv` allows "PV)" and
// "previous)" for the previous size.  *pos_p is at the byte after '('.
// Returns false for a bad format.
bool get_signed(CONV &cv, size_t *pos_p, bool pv, int *value_p)
{
    size_t p = *pos_p;
    const unsigned char *t = cv.text;
    // The comparisons stop at the NUL, so a short text is not overrun. They include the ')' and
    // allow no blanks, unlike the numeric forms.
    if (pv) {
        const char *rest = reinterpret_cast<const char *>(t) + p;
        if (std::strncmp(rest, "PV)", 3) == 0) {
            *value_p = cv.prevsize;
            *pos_p = p + 3;
            return true;
        }
        if (std::strncmp(rest, "previous)", 9) == 0) {
            *value_p = cv.prevsize;
            *pos_p = p + 9;
            return true;
        }
    }
    int sign = 0;
    if (t[p] == '+' || t[p] == '-') {
        sign = t[p] == '+' ? 1 : -1;
        p++;
    }
    int n = get_num(t, &p);
    if (n < 0)
        return false;
    // With size 12 current, "+3" gives 15, "-3" gives 9 and "3" gives 3. The caller checks the
    // range.
    if (pv) {
        // size: relative to the current size; a relative 0 stays 0
        *value_p = (sign == 0 || n == 0) ? n : cv.cursize + sign * n;
    } else {
        *value_p = sign < 0 ? -n : n;
    }
    *pos_p = p;
    return true;
}

// One backslash escape at cv.text[*pos_p].
void do_escape(CONV &cv, size_t *pos_p)
{
    const unsigned char *t = cv.text;
    size_t i = *pos_p;
    unsigned char e = t[i + 1];
    // A backslash at the very end must not step over the NUL. It falls to the default case, which
    // reports it and stops.
    size_t next = e == '\0' ? i + 1 : i + 2;

    // Only reports: the escape is still converted below, so later faults in the same string are
    // found too.
    if (cv.context != nullptr && e != '\0' && e != 'n' && e != '(' && e != '\\' && e != '"' && e != 'r')
        l_yyerror(cv.file, cv.line, "\\%c not allowed in a %s", e, cv.context);

    switch (e) {
    // A backslash before a line end joins the two lines: both bytes are consumed and nothing is
    // emitted. The next case does the same for CR and CR LF.
    case '\n':
        break;
    case '\r':
        if (t[next] == '\n')
            next++;
        break;
    case ' ':
        if (!cv.in_pile)
            l_yyerror(cv.file, cv.line, "backslashed space only allowed in piled mode");
        // A bare space in a pile becomes a line break in do_plain, so this is the way to get a
        // real space there.
        emit(cv, ' ');
        break;
    case '\\':
    case '"':
        emit(cv, e);
        bs_push(e, cv.curfont);
        break;
    case '%':
    case '#':
        if (cv.in_pile) {
            if (e == '%')
                l_yyerror(cv.file, cv.line, "\\%c not allowed inside a pile\n", '%');
            else
                l_yyerror(cv.file, cv.line, "\\# not allowed inside a pile\n");
        }
        emit(cv, e == '%' ? STR_PAGENUM : STR_LASTPAGE);
        emit(cv, e);
        // The number's width is not known yet, so a following \b backs up by the width of the '%'
        // or '#' character itself.
        bs_push(e, cv.curfont);
        break;
    case 'n':
        emit(cv, '\n');
        cv.saw_newline = true;
        bs_push('\n', cv.curfont);
        break;
    case 'b': {
        int stopflag = 0;
        int dist = bs_pop(cv.file, cv.line, &stopflag);
        if (stopflag) {
            cv.stopped = true;
            break;
        }
        emit(cv, STR_BACKSPACE);
        emit(cv, dist);
        break;
    }
    case '(': {
        std::string name;
        size_t p = next;
        if (!get_paren_name(t, &p, &name)) {
            stop(cv, "missing ) to end character name");
            break;
        }
        next = p;
        // find_char gets the current font and may replace it, and may set small. The music test
        // below goes by the font it leaves, not by cv.curfont.
        int font = cv.curfont;
        int small = 0;
        int code;
        if (name.size() > 119) {
            l_yyerror(Curr_filename, yylineno, "'%s' is not a valid character name", name.c_str());
            code = BAD_CHAR;
        } else {
            code = find_char(name.c_str(), &font, &small, 1);
        }
        if (code == BAD_CHAR) {
            cv.stopped = true;
            break;
        }
        if (font >= FONT_MUSIC0) {
            int size = cv.cursize;
            if (small) {
                // A small music character is set at 65 percent: size 20 gives 13. Size 1 would
                // truncate to 0, which is no valid argument byte, so it is raised to 1.
                size = size * 65 / 100;
                if (size < 1)
                    size = 1;
            }
            emit(cv, mfont2str(font));
            emit(cv, size);
            emit(cv, code);
        } else {
            // Switches font for one character and back again. cv.curfont and cv.prevfont stay as
            // they are, so \f(PV) is unaffected.
            emit(cv, STR_FONT);
            emit(cv, font);
            emit(cv, code);
            emit(cv, STR_FONT);
            emit(cv, cv.curfont);
        }
        bs_push(code, font);
        mark_used(font);
        break;
    }
    case 'f': {
        int font = 0;
        if (t[next] == '(') {
            // Takes everything up to the ')' and trims the ends, instead of using get_paren_name,
            // because font names such as "times rom" contain a blank.
            const unsigned char *close = reinterpret_cast<const unsigned char *>(
                std::strchr(reinterpret_cast<const char *>(t) + next + 1, ')'));
            if (close != nullptr) {
                size_t a = next + 1, b = static_cast<size_t>(close - t);
                while (a < b && is_blank(t[a]))
                    a++;
                while (b > a && is_blank(t[b - 1]))
                    b--;
                std::string name(reinterpret_cast<const char *>(t) + a, b - a);
                font = get_font(name, cv.curfont, cv.prevfont);
                next = static_cast<size_t>(close - t) + 1;
            }
        }
        // A missing '(' or ')' leaves font at 0 and gets the same message as an unknown name.
        if (font == 0) {
            stop(cv, "unknown font specified");
            break;
        }
        emit(cv, STR_FONT);
        emit(cv, font);
        cv.prevfont = cv.curfont;
        cv.curfont = font;
        mark_used(font);
        break;
    }
    case 's': {
        int value = 0;
        size_t p = next + 1;
        // The '(' test comes first, so a text that ends after \s is not read past its NUL.
        if (t[next] != '(' || !get_signed(cv, &p, true, &value)) {
            stop(cv, "Invalid format for size value");
            break;
        }
        next = p;
        if (!rangecheck(value, 1, 100, "size")) {
            cv.stopped = true;
            break;
        }
        emit(cv, STR_SIZE);
        emit(cv, value);
        cv.prevsize = cv.cursize;
        cv.cursize = value;
        break;
    }
    case 'v': {
        int value = 0;
        size_t p = next + 1;
        if (t[next] != '(' || !get_signed(cv, &p, false, &value)) {
            stop(cv, "Invalid format for vertical motion value");
            break;
        }
        next = p;
        if (!rangecheck(value, -100, 100, "vertical")) {
            cv.stopped = true;
            break;
        }
        // Halving maps -100..100 to 1..101, so the argument is never 0: 30 gives 66, which is
        // 15/50 of the font height upward. Zero needs no command but still empties the backspace
        // stack and counts as vertical motion.
        if (value != 0) {
            emit(cv, STR_VERTICAL);
            emit(cv, value / 2 + 51);
        }
        bs_push(STR_VERTICAL, cv.curfont);
        cv.saw_vert = true;
        break;
    }
    case ':':
        if (!cv.in_pile && t[next] == '\\' && t[next + 1] == ':') {
            next += 2;  // an empty pile is dropped
            break;
        }
        // The same byte opens and closes a pile, so readers must keep a toggle as in_pile does
        // here.
        emit(cv, STR_PILE);
        cv.in_pile = !cv.in_pile;
        cv.align_count = 0;
        cv.saw_vert = true;
        break;
    case '|':
    case '^':
        cv.saw_vert = true;
        // Misplaced alignment points are reported and kept as ordinary characters, so conversion
        // can continue.
        if (!cv.in_pile) {
            l_yyerror(cv.file, cv.line, "alignment point only allowed in piled mode");
            emit(cv, e);
            bs_push(e, cv.curfont);
        } else if (cv.align_count > 0) {
            l_yyerror(cv.file, cv.line, "only one alignment point allowed per line");
            emit(cv, e);
            bs_push(e, cv.curfont);
        } else {
            emit(cv, e == '|' ? STR_L_ALIGN : STR_C_ALIGN);
            cv.align_count++;
        }
        break;
    case '/':
        // Looks at the raw byte before the backslash, not at the output.
        if (i == 0 || !std::isdigit(t[i - 1]))
            l_yyerror(cv.file, cv.line, "slash can only be used after digit(s)");
        emit(cv, STR_SLASH);
        break;
    case '[':
    case '{':
        if (!migrate_font_size(cv.string, cv.out)) {
            stop(cv, e == '['
                         ? "\\[ only allowed at beginning of string (after optional font/size changes)"
                         : "\\{ only allowed at beginning of string (after optional font/size changes)");
            break;
        }
        emit(cv, e == '[' ? STR_BOX : STR_CIR);
        break;
    case ']':
    case '}': {
        bool box = e == ']';
        // The end mark has to be the last byte of the result, so nothing may follow in the raw
        // text.
        if (t[next] != '\0') {
            stop(cv, box ? "\\] only allowed at end of string" : "\\} only allowed at end of string");
            break;
        }
        // Relies on migrate_font_size having cleared the output before the opening command was
        // emitted. The kinds must match too: \} does not close \[.
        if (cv.out.empty() ||
            static_cast<unsigned char>(cv.out[0]) != (box ? STR_BOX : STR_CIR)) {
            stop(cv, box ? "no matching \\[ for \\]" : "no matching \\{ for \\}");
            break;
        }
        emit(cv, box ? STR_BOX_END : STR_CIR_END);
        break;
    }
    case '=': {
        if (!cv.tags_ok) {
            stop(cv, "tags only allowed inside lyric strings ");
            break;
        }
        if (t[next] != '(') {
            stop(cv, "expecting ( after \\= for tag");
            break;
        }
        std::string name;
        size_t p = next + 1;
        if (!get_paren_name(t, &p, &name)) {
            stop(cv, "missing ) to end \\=( tag name");
            break;
        }
        next = p;
        validate_tag(name, cv.file, cv.line);
        bool clean = !name.empty();
        for (char c : name)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 0xC0)
                clean = false;
        // validate_tag may have complained already; a name that is merely badly formed is still
        // stored.
        if (clean) {  // a name with command bytes would end the tag early
            emit(cv, STR_TAG);
            cv.out += name;
            emit(cv, STR_END_TAG);
        }
        break;
    }
    case 'm': {
        // Set before the syntax check, so even a faulty \m counts as use of a keymap.
        Keymap_used = 1;
        if (t[next] != '(') {
            // No handle byte is stored: it would not be an argument.
            l_yyerror(cv.file, cv.line, "expecting ( after \\m");
            break;
        }
        std::string name;
        size_t p = next + 1;
        int handle;
        if (!get_paren_name(t, &p, &name)) {
            l_yyerror(cv.file, cv.line, "missing ) to end \\m( keymap name");
            // Handle 1 stands in after any failure, since the argument must be a nonzero byte. The
            // conversion then goes on from where the name scan stopped.
            handle = 1;
        } else {
            handle = keymap_handle(name.c_str());
            if (handle <= 0 || handle > 255)
                handle = 1;
        }
        next = p;
        emit(cv, STR_KEYMAP);
        emit(cv, handle);
        break;
    }
    default:
        l_yyerror(Curr_filename, yylineno, "illegal \\ escape");
        cv.stopped = true;
        break;
    }
    *pos_p = next;
}

// One byte that is not a backslash.
void do_plain(CONV &cv, size_t *pos_p)
{
    const unsigned char *t = cv.text;
    size_t i = *pos_p;
    unsigned char c = t[i];
    *pos_p = i + 1;
    // Drops the CR of a CR LF pair; the LF is handled on the next call. A lone CR is replaced with
    // a space below.
    if (c == '\r' && t[i + 1] == '\n')
        return;
    if (c == '\n') {
        emit(cv, '\n');
        cv.saw_newline = true;
        bs_push('\n', cv.curfont);
        return;
    }
    if (c < 32 || c == 127) {
        l_warning(cv.file, cv.line, "unsupported control character '\\0%o' %sin string replaced with space",
                  c, c == '\t' ? "(tab) " : "");
        c = ' ';
    }
    // A space ends the pile's line and allows a new alignment point. saw_newline stays unset, so
    // these breaks do not trip the check that forbids newlines beside vertical motion. A control
    // character replaced above takes the same path.
    if (c == ' ' && cv.in_pile) {
        emit(cv, '\n');
        cv.align_count = 0;
        bs_push('\n', cv.curfont);
        return;
    }
    // A raw byte must be a character of the current font: anything else
    // could be taken for a command byte or index past the font's tables.
    const FONTREC &f = Fontinfo[font_index(cv.curfont)];
    // Codes start at 32, so a font with 95 glyphs accepts 32..126. A refused byte is dropped and
    // the conversion continues.
    if (c >= 0xC0 || c >= 32 + f.numchars) {
        l_yyerror(cv.file, cv.line,
                  "unsupported character code 0x%x in string (use \\(name) for special characters)",
                  c);
        return;
    }
    emit(cv, c);
    bs_push(c, cv.curfont);
}

// Common body of the three fix functions. It reads the raw text in place, builds the result in a
// separate string and copies it back once reading is over. A null string is returned as it is.
char *com_fix_string(char *string, int font, int size, const char *file, int line, bool tags_ok,
                     const char *context)
{
    if (string == nullptr)
        return nullptr;
    CONV cv;
    cv.string = string;
    cv.file = file;
    cv.line = line;
    cv.tags_ok = tags_ok;
    cv.context = context;

    // The header bytes may be anything on entry (even 0); the text starts after them.
    cv.text = reinterpret_cast<const unsigned char *>(string + 2);
    cv.len = std::strlen(string + 2);

    // The header is set before the loop because \[ and \{ may overwrite it from leading font and
    // size changes.
    string[0] = static_cast<char>(font);
    if (!rangecheck(size, 1, 100, "size"))
        size = 100;
    string[1] = static_cast<char>(size);
    mark_used(font);
    cv.curfont = cv.prevfont = font;
    cv.cursize = cv.prevsize = size;

    // One raw byte or escape pushes at most one character, so the text length is enough room for
    // the stack.
    bs_init(static_cast<int>(cv.len < INT_MAX ? cv.len : INT_MAX));
    size_t pos = 0;
    while (pos < cv.len && !cv.stopped) {
        if (cv.text[pos] == '\\')
            do_escape(cv, &pos);
        else
            do_plain(cv, &pos);
    }

    // Skipped after a stop, when the closing mark may simply not have been reached.
    if (!cv.stopped && !cv.out.empty()) {
        unsigned char first = static_cast<unsigned char>(cv.out[0]);
        unsigned char last = static_cast<unsigned char>(cv.out.back());
        if (first == STR_BOX && last != STR_BOX_END)
            l_yyerror(file, line, "no matching \\] for \\[");
        if (first == STR_CIR && last != STR_CIR_END)
            l_yyerror(file, line, "no matching \\} for \\{");
    }
    if (!cv.stopped && cv.saw_newline && cv.saw_vert)
        l_yyerror(file, line, "can't have newline in same string with vertical motion or alignment");

    // The result goes into the space of the raw text, so it must not be longer. This is tested
    // before the copy, which would otherwise write past the buffer's text.
    if (cv.out.size() > cv.len)
        pfatal("converted string longer than its input");
    std::memcpy(string + 2, cv.out.data(), cv.out.size());
    string[2 + cv.out.size()] = '\0';
    return string;
}

}  // namespace

int str_cmd_len(int b)
{
    // A byte held in a signed char arrives negative; the mask brings 0xE1 back from -31 before it
    // is used as an index.
    b &= 0xff;
    if (b < 0xC0)
        return 1;
    return Cmd_len[b - 0xC0];
}

// At the NUL it returns s unchanged, so a loop must test for the end itself. For the bytes
// STR_SIZE, 14, 'A' it moves from the first to the third.
const char *str_next_item(const char *s)
{
    unsigned char b = static_cast<unsigned char>(*s);
    if (b == 0)
        return s;
    int len = str_cmd_len(b);
    if (len == 0) {  // a tag: its name runs to STR_END_TAG
        s++;
        while (*s != '\0' && static_cast<unsigned char>(*s) != STR_END_TAG)
            s++;
        return *s != '\0' ? s + 1 : s;
    }
    // A byte that should not occur counts as one, so a walker still advances.
    if (len < 0)
        len = 1;
    for (int i = 0; i < len; i++, s++)
        if (*s == '\0')
            return s;
    return s;
}

char *str_next_item(char *s)
{
    return const_cast<char *>(str_next_item(static_cast<const char *>(s)));
}

char *fix_string(char *string, int font, int size, const char *file, int line)
{
    return com_fix_string(string, font, size, file, line, false, nullptr);
}

char *fix_tagged_string(char *string, int font, int size, const char *file, int line)
{
    return com_fix_string(string, font, size, file, line, true, nullptr);
}

// With tags allowed, \= gets the message of the context check and is then converted as a tag
// instead of stopping the string.
char *fix_pat_rep_string(char *string, int font, int size, const char *file, int line,
                         const char *context)
{
    return com_fix_string(string, font, size, file, line, true, context);
}

// Must run before each new string, or characters of the previous one could be backed over.
// Clearing keeps the memory, so the reserve matters only when a longer string arrives.
void bs_init(int length)
{
    Bs_stack.clear();
    if (length > 0 && Bs_stack.capacity() < static_cast<size_t>(length))
        Bs_stack.reserve(static_cast<size_t>(length));
    Bs_after_break = false;
}

void bs_push(int ch, int font)
{
    // Backing up cannot cross a line break or a vertical motion, so everything before it is
    // forgotten.
    if (ch == '\n' || ch == STR_VERTICAL) {
        Bs_stack.clear();
        Bs_after_break = true;
        return;
    }
    if (Bs_stack.size() == Bs_stack.capacity())
        Bs_stack.reserve(Bs_stack.capacity() + 16);
    Bs_stack.emplace_back(ch, font);
}

int bs_pop(const char *file, int line, int *stop_p)
{
    if (Bs_stack.empty()) {
        if (Bs_after_break)
            l_yyerror(file, line, "can't backspace before newline or vertical motion");
        else
            l_yyerror(file, line, "can't backspace before beginning of line");
        // The caller needs this flag because the returned 1 is also a valid distance.
        if (stop_p != nullptr)
            *stop_p = 1;
        return 1;
    }
    auto [ch, font] = Bs_stack.back();
    Bs_stack.pop_back();
    // The width at 12 points is table / 1000 inch; times 250 is table / 4,
    // done in integers so that the truncation is exact.
    const FONTREC &f = Fontinfo[font_index(font)];
    int code = ch & 0xff;
    int dist = 0;
    // A table width of 83 gives 83 * 250 / 1000 = 20, with the rest dropped. A code outside the
    // font's table leaves 0, which is raised to 1 below because the distance is stored as a
    // nonzero argument byte.
    if (code >= 32 && code < 32 + f.numchars && f.widths != nullptr)
        dist = f.widths[code - 32] * 250 / 1000;
    if (dist < 1)
        dist = 1;
    if (dist > 191)
        dist = STR_BS_MAX;
    return dist;
}
