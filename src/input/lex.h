// The scanner's interface: tokens come from yylex; it counts the current
// line (core/place.h).  The macro, include-file and conditional code
// read further characters through lex_getc, so they see exactly the input
// the scanner would.
#pragma once
#include <cstddef>
#include <cstdio>

inline constexpr int YYLMAX_SIZE = 8192;  // token buffer, text plus NUL

int yylex();                       // next token, 0 once all input is used up
extern char yytext[];              // text of the current token, NUL-terminated
extern int yyleng;                 // its length
extern FILE *yyin;                 // stream of the current input level
extern FILE *yyout;                // the scanner's echo stream
extern int Lineno_increment;       // line count still to apply before the next character
extern int yydebug;                // grammar and token trace (bit 1 of -d)
extern int Expr_mode;              // 1 while a coordinate expression is parsed
extern int Raw_string;             // 1 while strings keep their non-ASCII bytes
int yyparse();
void yyerror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Puts c in front of the unread input; the last one pushed is read first.
void pushback(int c);
// Strings keep (begin_raw) or convert (end_raw) their bytes from 0x80 up.
void begin_raw();
void end_raw();
// 1 turns + - * / into expression operators, 0 back into ordinary tokens.
void set_lex_mode(int mode);
// Pushes a buffer reading stream fp and makes it current.
void new_lexbuff(FILE *fp);
// Pushes a buffer scanning buf in place; len counts the text plus two bytes
// at the end, which are set to NUL.
void new_lexstrbuff(char *buf, std::size_t len);
// Releases the string buffer pushed last by new_lexstrbuff.  When the
// scanner has already left it at its end, the level below stays in place.
void del_lexbuff();

// ---- services for the preprocessor (macros, include files, conditionals) ----
// Reads one character of input directly, continuing into the level below
// at the end of a file or macro body; EOF only once all input is used up.
int lex_getc();
// Returns c to the input so that lex_getc or the scanner reads it next.
void lex_ungetc(int c);
// Reads a comment's text after "//" (writing it with -C unless skipping).
void lex_comment(bool skipping);
// Pops the file-buffer node of an include file or macro level; returns
// false when the top buffer is a string buffer or the end-of-input buffer,
// which the caller then handles (see popfile).
bool del_file_lexbuff();
// Reports an invalid character of input or of an if-clause (place).
void invalid_char(const char *place, int c);
// 1 while the top scanner buffer is a string buffer (emptymeas text).
int top_is_strbuff();
// 1 while the top scanner buffer is the line feed injected at end of input.
int top_is_eofbuff();
// Releases a string buffer that ran out while the scanner read it.
void end_strbuff();
// Forgets every input level, macro and open conditional and returns the
// scanner to its state before the first token (the caller sets yyin again).
// For programs that scan many inputs in one process, such as the fuzzer.
void lex_reset();
