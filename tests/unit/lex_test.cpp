// The scanner on in-memory input: token codes and values, expression mode,
// line counting, pushback, string buffers over other input levels, deep
// skipping, and the if-clause evaluator's arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/place.h"
#include "input/gram.tab.h"
#include "input/ifclause.h"
#include "input/lex.h"
#include "input/macros.h"

namespace {

struct Tok {
    int code;
    int value;  // compared only when not NOVALUE
    // Both fields are compared, so a value is left out of a comparison by having NOVALUE on both
    // sides.
    bool operator==(const Tok &o) const { return code == o.code && value == o.value; }
};
constexpr int NOVALUE = INT_MIN;

// GoogleTest uses this to print tokens when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Tok &t)
{
    return os << "{" << t.code << "," << t.value << "}";
}

// One scan of `text`, as if it were the only input file.
class Scan {
public:
    // The text is copied into the object because fmemopen reads that buffer in place, so it has to
    // live as long as the stream. The scanner's state is global, so only one Scan may be in use at
    // a time.
    explicit Scan(const std::string &text) : text_(text)
    {
        fp_ = fmemopen(text_.data(), text_.size(), "rb");
        yyin = fp_;
        Curr_filename = "unit-input.qev";
        yylineno = 1;
        errors_before_ = Errorcount;
    }
    ~Scan()
    {
        // The scanner lets go of its input before the stream is closed; text_ is destroyed only
        // after both.
        lex_reset();
        fclose(fp_);
    }
    // A copy would close the same stream a second time.
    Scan(const Scan &) = delete;
    Scan &operator=(const Scan &) = delete;

    Tok next(bool want_value = true)
    {
        // The value is preset so that a token which writes none comes back with NOVALUE instead of
        // the value of an earlier token.
        yylval.intval = NOVALUE;
        int code = yylex();
        return Tok{code, want_value ? yylval.intval : NOVALUE};
    }
    std::vector<Tok> rest(bool want_value = true)
    {
        std::vector<Tok> toks;
        // Code 0 is the end of input and is not stored.
        for (Tok t = next(want_value); t.code != 0; t = next(want_value)) {
            toks.push_back(t);
        }
        return toks;
    }
    int errors() const { return Errorcount - errors_before_; }

private:
    std::string text_;
    FILE *fp_ = nullptr;
    int errors_before_ = 0;
};

Tok T(int code, int value = NOVALUE)
{
    return Tok{code, value};
}

TEST(Lex, KeywordsByLongestMatchAndTheirValues)
{
    struct Case {
        const char *input;
        std::vector<Tok> want;
    };
    // None of the inputs contains a newline, yet each result ends with one: the scanner adds it at
    // the end of the input.
    const Tok NL = T(T_NEWLINE);
    // The longest keyword wins and the remainder is scanned anew: "titles" is the title keyword
    // and then s, and "1/40" is 1/4 and then the number 0. A macro name stops at the lower-case x,
    // so "@ABC_1x" gives the body q and then x.
    const std::vector<Case> cases = {
        {"titles", {T(T_TITLE), T(T_LET_S), NL}},
        {"italic", {T(T_FONT, 2), T(T_LETTER), T(T_PITCH), NL}},
        {"1/40", {T(T_MULTIWHOLE, 4), T(T_NUMBER), NL}},
        {"8treble 8 treble", {T(T_CLEF, -7), T(T_NUMBER), T(T_CLEF, 0), NL}},
        {"dotted   tie dashed<", {T(T_TIE, 4), T(T_L_ANGLE, 5), NL}},
        {"''' _win", {T(T_TICKS, 3), T(T_LVAR), NL}},
        {"staffs key emptymeas q", {T(T_NUMVAR, 16), T(T_KEY, 54), T(T_STRVAR, 114), T(T_LETTER), NL}},
        {"/n \\n n/ n\\", {T(T_NOWHERE_SLIDE, 101), T(T_NOWHERE_SLIDE, 102), T(T_NOWHERE_SLIDE, 103),
                          T(T_NOWHERE_SLIDE, 104), NL}},
        {"|||-.->>x<<-.-|||", {T(T_EM_BEGIN), T(T_LET_X), T(T_EM_END), NL}},
        {"define ABC_1 q@ABC_1x", {T(T_LETTER), T(T_LET_X), NL}},
    };
    for (const Case &c : cases) {
        Scan s(c.input);
        std::vector<Tok> got = s.rest();
        // Tokens without a value leave yylval alone.
        for (Tok &t : got) {
            // A value is compared only if the case expects one for that token code; otherwise it
            // is blanked, since yylval may hold something the case does not describe.
            bool has_value = false;
            for (const Tok &w : c.want) {
                has_value |= (w.code == t.code && w.value != NOVALUE);
            }
            if (!has_value) {
                t.value = NOVALUE;
            }
        }
        EXPECT_EQ(got, c.want) << c.input;
        EXPECT_EQ(s.errors(), 0) << c.input;
    }
}

TEST(Lex, ExpressionModeChangesOperators)
{
    {
        // The inner scope ends the first Scan, whose lex_reset also brings back the normal mode
        // for the second.
        Scan s("+-*/%");
        set_lex_mode(1);
        EXPECT_EQ(s.rest(), (std::vector<Tok>{T(T_ADDSUB_OP, 16), T(T_ADDSUB_OP, 17), T(T_MULDIV_OP, 18),
                                              T(T_MULDIV_OP, 19), T(T_MULDIV_OP, 20), T(T_NEWLINE, NOVALUE)}));
    }
    Scan s("+-*/%");
    std::vector<Tok> got = s.rest(false);
    EXPECT_EQ(got, (std::vector<Tok>{T(T_PLUS), T(T_DASH), T(T_STAR), T(T_SLASH), T(T_MULDIV_OP),
                                     T(T_NEWLINE)}));
}

TEST(Lex, NewlineNamesTheLineItEndsAndLoneCarriageReturnDoesNotCount)
{
    Scan s("a\rb\nc\r\nd");
    std::vector<int> lines;
    for (Tok t = s.next(false); t.code != 0; t = s.next(false)) {
        // The line number is read straight after each token, because a newline token still reports
        // the line it ends and the count has moved on by the next token. CR LF counts as one line
        // end.
        lines.push_back(yylineno);
    }
    // a CR b LF c CRLF d, then the injected newline
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 1, 2, 2, 3, 3}));
}

TEST(Lex, PushbackIsReadLastInFirst)
{
    Scan s("a d");
    EXPECT_EQ(s.next(false), T(T_PITCH));
    pushback('c');
    pushback('(');
    EXPECT_EQ(s.next(false), T(T_LPAREN));
    EXPECT_EQ(s.next(false), T(T_PITCH));
    EXPECT_EQ(std::string(yytext), "c");
    EXPECT_EQ(s.rest(false), (std::vector<Tok>{T(T_PITCH), T(T_NEWLINE)}));
}

TEST(Lex, EndOfStringBufferResumesTheLevelBelowAndPopsNothingElse)
{
    // The string buffer is pushed while a macro body is being read: when
    // the string runs out, the rest of the body and then the file follow.
    Scan s("define M h j@M k\n");
    EXPECT_EQ(s.next(false), T(T_LETTER));  // h, from the body
    char buf[] = "c\nxx";                    // "c\n" and two reserved bytes
    // The size leaves out the terminating zero of the literal but includes the two reserved bytes:
    // 4 for an array of 5.
    new_lexstrbuff(buf, sizeof buf - 1);
    EXPECT_EQ(s.next(false), T(T_PITCH));    // c
    EXPECT_EQ(s.next(false), T(T_NEWLINE));
    EXPECT_EQ(s.next(false), T(T_LETTER));   // j, the body again
    // The caller releases its buffer after the scanner left it: no-op.
    del_lexbuff();
    EXPECT_EQ(s.next(false), T(T_LETTER));   // k, the file again
    // The first newline is the file's own, the second is the one added at the end of input.
    EXPECT_EQ(s.rest(false), (std::vector<Tok>{T(T_NEWLINE), T(T_NEWLINE)}));
}

TEST(Lex, ReleasingAStringBufferStillBeingReadReturnsToTheLevelBelow)
{
    Scan s("a b\n");
    EXPECT_EQ(s.next(false), T(T_PITCH));
    char buf[] = "c d\nxx";
    new_lexstrbuff(buf, sizeof buf - 1);
    EXPECT_EQ(s.next(false), T(T_PITCH));  // c
    // The d is still unread here and is dropped with the buffer, so the next token is b from the
    // file.
    del_lexbuff();
    EXPECT_EQ(s.next(false), T(T_PITCH));  // b
    EXPECT_EQ(std::string(yytext), "b");
}

TEST(Lex, DeeplyNestedSkippedBlocksNeedNoRecursion)
{
    // With a call per nesting level, this depth would be likely to exhaust the stack.
    constexpr int depth = 300000;
    std::string text = "ifdef NOPE\n";
    for (int i = 0; i < depth; i++) {
        text += "ifdef X\n";
    }
    for (int i = 0; i < depth; i++) {
        text += "endif\n";
    }
    text += "endif\nq\n";
    Scan s(text);
    // Everything up to the matching outer endif is skipped; what remains is the newline after it,
    // q with its newline, and the added newline.
    EXPECT_EQ(s.rest(false), (std::vector<Tok>{T(T_NEWLINE), T(T_LETTER), T(T_NEWLINE), T(T_NEWLINE)}));
    EXPECT_EQ(s.errors(), 0);
}

TEST(Lex, TokenOf8191CharactersFits)
{
    // This is the longest token accepted; one character more ends the run, as the next test shows.
    Scan s(std::string(8191, '7'));
    EXPECT_EQ(s.next(false), T(T_NUMBER));
    EXPECT_EQ(yyleng, 8191);
}

TEST(LexDeathTest, TokenOf8192CharactersEndsTheRun)
{
    // The statement runs in a child process, so its exit with code 2 does not end the test
    // program.
    EXPECT_EXIT(
        {
            Scan s(std::string(8192, '7'));
            s.next(false);
        },
        testing::ExitedWithCode(2), "token too large, exceeds YYLMAX");
}

// The evaluator is handed a pointer into code, which stays valid until the value has been
// computed.
int32_t eval(const std::vector<unsigned char> &code)
{
    set_ifclause_buffer(code.data(), code.size());
    return ifclause_value();
}

// A number is coded as '#' and four bytes, highest first: 33 becomes '#', 0, 0, 0, 33.
std::vector<unsigned char> num(uint32_t v)
{
    return {'#', static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

std::vector<unsigned char> cat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(IfClause, ArithmeticWrapsWithoutUndefinedBehaviour)
{
    const uint32_t min = 0x80000000u;
    // Operators are single bytes: 'E' is equality, 'l' and 'r' are the shifts. Each clause below
    // ends in a comparison, so 1 means that the wrapped result was as expected.
    const std::vector<unsigned char> minus = {'-'}, eq = {'E'}, div = {'/'}, mod = {'%'},
                                     mul = {'*'}, shl = {'l'}, shr = {'r'}, plus = {'+'};
    int before = Errorcount;
    // -INT_MIN == INT_MIN; INT_MIN / -1 == INT_MIN; INT_MIN % -1 == 0
    EXPECT_EQ(eval(cat({minus, num(min), eq, num(min)})), 1);
    // The true quotient is 2 to the 31st, one more than a 32-bit int holds, so it wraps to the
    // minimum.
    EXPECT_EQ(eval(cat({num(min), div, num(0xffffffffu), eq, num(min)})), 1);
    EXPECT_EQ(eval(cat({num(min), mod, num(0xffffffffu), eq, num(0)})), 1);
    EXPECT_EQ(eval(cat({num(0x7fffffffu), plus, num(1), eq, num(min)})), 1);
    EXPECT_EQ(eval(cat({num(0x10000u), mul, num(0x10000u), eq, num(0)})), 1);
    // shift counts are taken modulo 32, right shifts keep the sign
    EXPECT_EQ(eval(cat({num(1), shl, num(33), eq, num(2)})), 1);
    // The count 0xffffffff modulo 32 is 31, and -8 shifted right by 31 with its sign kept is -1.
    EXPECT_EQ(eval(cat({num(0xfffffff8u), shr, num(0xffffffffu), eq, num(0xffffffffu)})), 1);
    EXPECT_EQ(Errorcount, before);
    // a clause that stops early is a syntax error and false
    EXPECT_EQ(eval({'('}), 0);
    EXPECT_EQ(Errorcount, before + 2);
}

}  // namespace
