// Conditional input: the directives, the collection of an if-clause into
// byte code, its evaluation, and skipping the part not chosen.
#include "input/ifclause.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/place.h"
#include "input/ifgram.tab.h"
#include "input/lex.h"
#include "input/macros.h"

// Handles conditional input: a test of a macro or of an if-clause decides whether reading goes on
// or characters are skipped up to the matching else or endif. The if_add_ functions collect a
// clause as byte code, and if_then makes it the source of iflex, which feeds the parser that
// leaves its value in If_result. If_count holds the number of open blocks whose text is being
// read. skip2else follows the blocks inside skipped text on its own stack and leaves If_count to
// its callers.
int If_count = 0;
int If_length = 0;
int If_errs = 0;
int If_result = 0;

namespace {

constexpr int IFCLAUSE_SIZE = 1024;
unsigned char Ifclause_buff[IFCLAUSE_SIZE];

// iflex reads through this pointer without a copy, so the bytes must stay unchanged until ifparse
// has returned.
const unsigned char *Buffer = nullptr;
std::size_t Length = 0;
std::size_t Offset = 0;

void if_error(const char *msg)
{
    l_yyerror(Curr_filename, yylineno, "%s", msg);
}

// Skips a string met while skipping, up to its unescaped closing quote.
void skip_string()
{
    for (;;) {
        int c = lex_getc();
        if (c == EOF || c == '"') {
            return;
        }
        // Reading the character after a backslash here keeps an escaped quote from ending the
        // string.
        if (c == '\\' && lex_getc() == EOF) {
            return;
        }
    }
}

}  // namespace

void do_ifdef(const char *name, int want_defined)
{
    bool defined = is_defined(name, 0) != 0;
    if (defined == (want_defined != 0)) {
        If_count++;
    } else if (skip2else()) {
        If_count++;
    }
}

void do_else()
{
    if (If_count <= 0) {
        if_error("else without ifdef");
        return;
    }
    // An else is read only after the chosen part, so the rest is skipped. The skip consumes the
    // endif as well, which is why the block is closed here; stopping at another else is an error.
    If_count--;
    if (skip2else()) {
        if_error("else without ifdef");
    }
}

void do_endif()
{
    if (If_count <= 0) {
        if_error("endif without ifdef");
        return;
    }
    If_count--;
}

void if_add_byte(int b)
{
    if (If_length >= IFCLAUSE_SIZE) {
        ufatal("Sorry, 'if' clause is too complex");
    }
    Ifclause_buff[If_length++] = static_cast<unsigned char>(b);
}

void if_add_number(const char *text)
{
    errno = 0;
    char *end = nullptr;
    // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0.
    long long value = strtoll(text, &end, 0);
    if (end != nullptr && *end != '\0') {
        if_error("bad number (probably out of range)");
    }
    if (errno == ERANGE || value > INT32_MAX) {
        if_error("number is out of range");
        value = INT32_MAX;
    }
    uint32_t u = static_cast<uint32_t>(value);
    // A number takes five bytes, a mark and the value with its high byte first, in the order iflex
    // reads them. 300 becomes '#', 0, 0, 1, 44.
    if_add_byte('#');
    if_add_byte(static_cast<int>((u >> 24) & 0xff));
    if_add_byte(static_cast<int>((u >> 16) & 0xff));
    if_add_byte(static_cast<int>((u >> 8) & 0xff));
    if_add_byte(static_cast<int>(u & 0xff));
}

void if_add_defined(const char *text)
{
    int open = 0;
    int close = 0;
    std::string name;
    // The 7 skips the word "defined". Of "(FOO)" only FOO is kept, and the parentheses are merely
    // counted.
    for (const char *p = text + 7; *p != '\0'; p++) {
        if (*p == '(') {
            open++;
        } else if (*p == ')') {
            close++;
        } else if (is_name_start(*p) || (!name.empty() && is_name_char(*p))) {
            name += *p;
        }
    }
    if (open != close) {
        if_error("unmatched parentheses around target of 'defined'");
    }
    // The macro is looked up while the clause is collected, so the byte code holds the answer and
    // not the name.
    if_add_byte(is_defined(name.c_str(), 1) ? 'T' : 'F');
}

void if_invalid_char(int c)
{
    invalid_char("'if' clause", c);
    // Twenty bad characters are tolerated and the next one is fatal.
    if (++If_errs > 20) {
        ufatal("Too many errors in 'if' clause. Maybe missing 'then'?");
    }
}

void if_then()
{
    set_ifclause_buffer(Ifclause_buff, static_cast<std::size_t>(If_length));
    if (ifclause_value()) {
        If_count++;
    } else if (skip2else()) {
        If_count++;
    }
}

// Reads characters, not tokens, up to the "else" (1) or "endif" (0) of the
// current block.  Nested blocks are followed with an explicit stack, so any
// depth of nesting costs no recursion.
int skip2else()
{
    // Each state stands for the letters matched so far on the way to else, endif, if, ifdef or
    // ifndef.
    enum State { START, E, EL, ELS, EN, END, ENDI, I, IF, IFD, IFDE };
    // One entry per nested block being skipped: 1 once its else was seen.
    std::vector<char> nested;
    State s = START;
    for (;;) {
        int c = lex_getc();
        if (c == EOF) {
            // Every open block, the nested ones too, reports its own end.
            for (std::size_t k = 0; k <= nested.size(); k++) {
                if_error("unexpected end-of-file: missing endif");
            }
            return 0;
        }
        if (c == '"') {
            // Strings and comments are passed over whole, so that an else or endif inside them has
            // no effect.
            skip_string();
            s = START;
            continue;
        }
        if (c == '/') {
            int c2 = lex_getc();
            if (c2 == '/') {
                lex_comment(true);
            } else {
                lex_ungetc(c2);
            }
            s = START;
            continue;
        }
        bool found_else = false;
        bool found_endif = false;
        bool found_nested = false;
        State next = START;
        if (c == 'e') {
            next = E;
            if (s == ELS) {
                found_else = true;
            } else if (s == IFD) {
                next = IFDE;
            }
        } else if (c == 'i') {
            next = (s == END) ? ENDI : I;
        } else if (c == 'l') {
            next = (s == E) ? EL : START;
        } else if (c == 's') {
            next = (s == EL) ? ELS : START;
        } else if (c == 'n') {
            // An n after "if" stays in state IF, so ifndef goes on through IFD and IFDE just like
            // ifdef.
            next = (s == E) ? EN : (s == IF) ? IF : START;
        } else if (c == 'd') {
            next = (s == EN) ? END : (s == IF) ? IFD : START;
        } else if (c == 'f') {
            if (s == ENDI) {
                found_endif = true;
            } else if (s == I) {
                next = IF;
            } else if (s == IFDE) {
                found_nested = true;
            }
        } else if (s == IF) {
            // Another character after "if" means a plain if, which also opens a nested block.
            found_nested = true;
        }
        s = next;
        if (found_else) {
            s = START;
            // With no nested block open, this else belongs to the block the caller is skipping.
            if (nested.empty()) {
                return 1;
            }
            // The first else of a nested block is only noted, as both of its parts are skipped.
            if (nested.back() == 0) {
                nested.back() = 1;
            } else {
                if_error("else without ifdef");
                nested.pop_back();
            }
        } else if (found_endif) {
            s = START;
            if (nested.empty()) {
                return 0;
            }
            nested.pop_back();
        } else if (found_nested) {
            s = START;
            nested.push_back(0);
        }
    }
}

void reset_ifclause()
{
    If_count = 0;
    If_length = 0;
    If_errs = 0;
}

void chk_ifdefs()
{
    if (If_count != 0) {
        if_error("missing endif");
    }
}

void set_ifclause_buffer(const unsigned char *buf, std::size_t len)
{
    Buffer = buf;
    Length = len;
    Offset = 0;
}

int ifclause_value()
{
    // Cleared first so that no value of an earlier clause remains. A syntax error counts as false,
    // and if_then then skips the part.
    If_result = 0;
    if (ifparse() != 0) {
        if_error("syntax error in 'if' condition");
        return 0;
    }
    return If_result != 0;
}

void iferror(const char *msg)
{
    if_error(msg);
}

// Turns the next byte of the clause into a token, and returns ICT_END each time it is called after
// the last byte.
int iflex()
{
    if (Offset >= Length) {
        return ICT_END;
    }
    unsigned char b = Buffer[Offset++];
    switch (b) {
    case '(': return ICT_LPAREN;
    case ')': return ICT_RPAREN;
    case '!': return ICT_NOT;
    case '~': return ICT_BITCOMPLEMENT;
    case '*': return ICT_MULT;
    case '/': return ICT_DIVIDE;
    case '%': return ICT_MOD;
    case '+': return ICT_PLUS;
    case '-': return ICT_MINUS;
    case '<': return ICT_LT;
    case '>': return ICT_GT;
    case '&': return ICT_BITAND;
    case '^': return ICT_BITXOR;
    case '|': return ICT_BITOR;
    case '?': return ICT_QUESTION;
    case ':': return ICT_COLON;
    case 'a': return ICT_AND;
    case 'o': return ICT_OR;
    case 'l': return ICT_SHLEFT;
    case 'r': return ICT_SHRIGHT;
    case 'L': return ICT_LE;
    case 'G': return ICT_GE;
    case 'E': return ICT_EQ;
    case 'N': return ICT_NE;
    case 'T': return ICT_TRUE;
    case 'F': return ICT_FALSE;
    case '#':
        if (Length - Offset < 4) {
            return ICT_ERROR;
        }
        {
            uint32_t u = (static_cast<uint32_t>(Buffer[Offset]) << 24) |
                         (static_cast<uint32_t>(Buffer[Offset + 1]) << 16) |
                         (static_cast<uint32_t>(Buffer[Offset + 2]) << 8) |
                         static_cast<uint32_t>(Buffer[Offset + 3]);
            // Steps over the value bytes so they are not taken for operators: the number 40
            // contains the same byte as '('.
            Offset += 4;
            iflval = static_cast<int32_t>(u);
        }
        return ICT_VALUE;
    default:
        return ICT_ERROR;
    }
}
