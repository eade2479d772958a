// Conditional input: ifdef, ifndef, else, endif and "if ... then" with the
// if-clause byte code and its evaluator (the small grammar in ifgram.y).
#pragma once
#include <cstddef>

extern int If_count;   // open blocks whose chosen part is being read
extern int If_length;  // bytes collected for the current if-clause
extern int If_errs;    // invalid characters in the current if-clause
extern int If_result;  // value of the if-clause last parsed
extern int ifdebug;    // trace flag of the if-clause parser

// Scanner actions.
void do_ifdef(const char *name, int want_defined);  // ifdef (1) or ifndef (0)
void do_else();
void do_endif();
void if_add_byte(int b);             // appends one byte to the clause
void if_add_number(const char *text);  // a number in the clause as "#" and 4 bytes
void if_add_defined(const char *text);  // a "defined" test
void if_invalid_char(int c);         // an invalid character in the clause
void if_then();                      // "then": evaluate and open the block
// Skips to the else (1) or endif (0) of the current block.
int skip2else();
// Forgets the open blocks and the clause being collected.
void reset_ifclause();
// Reports "missing endif" while a block is open.
void chk_ifdefs();
// The evaluator: its input, and the whole evaluation (1 true, 0 false or error).
void set_ifclause_buffer(const unsigned char *buf, std::size_t len);
int ifclause_value();
void iferror(const char *msg);
int iflex();
int ifparse();
