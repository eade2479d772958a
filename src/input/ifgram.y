%{
// The if-clause evaluator: 32-bit integer expressions over the byte code
// that the scanner collects between "if" and "then".  Arithmetic wraps in
// unsigned 32 bits, so no input has undefined behaviour.
#include <cstdint>

#include "input/ifclause.h"

namespace {

int32_t wrap(uint32_t u)
{
    return static_cast<int32_t>(u);
}

int32_t add(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t sub(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t mul(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Division truncates toward zero; by zero it reports and keeps the left
// operand; the one overflowing quotient wraps to itself.
int32_t divide(int32_t a, int32_t b)
{
    if (b == 0) {
        iferror("attempt to divide by 0");
        return a;
    }
    if (a == INT32_MIN && b == -1) {
        return INT32_MIN;
    }
    return a / b;
}

int32_t modulo(int32_t a, int32_t b)
{
    if (b == 0) {
        iferror("attempt to modulo by 0");
        return a;
    }
    if (b == -1) {
        return 0;
    }
    return a % b;
}

int32_t shift_left(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) << (static_cast<uint32_t>(b) & 31u));
}

// Keeps the sign.
int32_t shift_right(int32_t a, int32_t b)
{
    return a >> (static_cast<uint32_t>(b) & 31u);
}

}  // namespace
%}

%define api.value.type {int32_t}
%define parse.trace
%code requires {
#include <cstdint>
}

%token ICT_LPAREN ICT_RPAREN ICT_NOT ICT_BITCOMPLEMENT ICT_MULT ICT_DIVIDE ICT_MOD
%token ICT_PLUS ICT_MINUS ICT_LT ICT_GT ICT_BITAND ICT_BITXOR ICT_BITOR ICT_QUESTION
%token ICT_COLON ICT_AND ICT_OR ICT_SHLEFT ICT_SHRIGHT ICT_LE ICT_GE ICT_EQ ICT_NE
%token ICT_TRUE ICT_FALSE ICT_VALUE ICT_ERROR
// The end of the byte code is the end of the parser's input.
%token ICT_END 0

%right ICT_QUESTION ICT_COLON
%left ICT_OR
%left ICT_AND
%left ICT_BITOR
%left ICT_BITXOR
%left ICT_BITAND
%left ICT_EQ ICT_NE
%left ICT_LT ICT_LE ICT_GT ICT_GE
%left ICT_SHLEFT ICT_SHRIGHT
%left ICT_PLUS ICT_MINUS
%left ICT_MULT ICT_DIVIDE ICT_MOD
%precedence ICT_UNARY

%%

clause
    : expr                          { If_result = $1; }
    ;

expr
    : ICT_VALUE                     { $$ = $1; }
    | ICT_TRUE                      { $$ = 1; }
    | ICT_FALSE                     { $$ = 0; }
    | ICT_LPAREN expr ICT_RPAREN    { $$ = $2; }
    | expr ICT_QUESTION expr ICT_COLON expr  { $$ = $1 != 0 ? $3 : $5; }
    | expr ICT_OR expr              { $$ = ($1 != 0 || $3 != 0) ? 1 : 0; }
    | expr ICT_AND expr             { $$ = ($1 != 0 && $3 != 0) ? 1 : 0; }
    | expr ICT_BITOR expr           { $$ = $1 | $3; }
    | expr ICT_BITXOR expr          { $$ = $1 ^ $3; }
    | expr ICT_BITAND expr          { $$ = $1 & $3; }
    | expr ICT_EQ expr              { $$ = $1 == $3; }
    | expr ICT_NE expr              { $$ = $1 != $3; }
    | expr ICT_LT expr              { $$ = $1 < $3; }
    | expr ICT_LE expr              { $$ = $1 <= $3; }
    | expr ICT_GT expr              { $$ = $1 > $3; }
    | expr ICT_GE expr              { $$ = $1 >= $3; }
    | expr ICT_SHLEFT expr          { $$ = shift_left($1, $3); }
    | expr ICT_SHRIGHT expr         { $$ = shift_right($1, $3); }
    | expr ICT_PLUS expr            { $$ = add($1, $3); }
    | expr ICT_MINUS expr           { $$ = sub($1, $3); }
    | expr ICT_MULT expr            { $$ = mul($1, $3); }
    | expr ICT_DIVIDE expr          { $$ = divide($1, $3); }
    | expr ICT_MOD expr             { $$ = modulo($1, $3); }
    | ICT_NOT expr %prec ICT_UNARY  { $$ = $2 == 0; }
    | ICT_BITCOMPLEMENT expr %prec ICT_UNARY  { $$ = ~$2; }
    | ICT_MINUS expr %prec ICT_UNARY  { $$ = sub(0, $2); }
    | ICT_PLUS expr %prec ICT_UNARY   { $$ = $2; }
    ;

%%
