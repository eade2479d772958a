// The scanner's interface: tokens come from yylex; the current file and
// line name every message.
#pragma once
#include <cstdio>

extern "C++" {
int yylex();
extern char yytext[];
extern int yyleng;
extern FILE *yyin;
extern FILE *yyout;
}
extern int yylineno;            // line of the current input file
extern const char *Curr_filename;  // file that messages name
extern int yydebug;             // grammar trace (bit 1 of -d)
int yyparse();
void yyerror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
