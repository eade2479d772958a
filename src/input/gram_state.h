// The parser's state shared with the services its actions call, and the
// context machinery: entering and leaving contexts, the copies of a
// multi-staff or multi-voice parameter record, and the block contexts.
#pragma once

struct MAINLL;
struct BLOCKHEAD;
struct PRINTDATA;
struct SSV;

extern MAINLL *Currstruct_p;           // record being built (pending SSV, bar, feed, line, curve)
extern BLOCKHEAD *Currblock_p;         // block receiving print commands
extern PRINTDATA **Next_print_link_p_p;  // where the next print command is linked
extern int Curr_font;                  // font style of strings and prints (1..4)
extern int Curr_size;                  // their size in points
extern int Curr_family;                // font family; -1: the score's fontfamily
extern int Titlefont;                  // font of the title, paragraph, line label, rehearsal
extern int Titlesize;
extern int Curr_paratype;              // justification of the last paragraph
extern double Extra;                   // extra height in steps of the current title or print
extern int Defining_multiple;          // the line or context names several staffs or voices
extern int Chord_at_a_time;            // the music line uses [ ] voice maps
extern int Doing_timeunit;             // a timeunit value is being read
extern int Got_some_data;              // music or block data has been entered
extern short Using_staff;              // lyrics "using" staff, -1 none
extern short Using_voice;              // lyrics "using" voice, -1 none

// Closes the current context: links and applies its pending record and
// makes the copies of a staff or voice list.
void end_prev_context();
// Applies the pending record to the store at once, so that the statements
// after it see its values.  Inside a measure nothing is applied: the
// measure keeps the parameters it began with, and the record is dropped
// when its context ends (or applied when it is linked, once an error
// recovery has ended the measure).
void apply_at_once(const SSV *ssv_p);

// Entering each kind of context (the grammar calls end_prev_context first
// for score, staff and voice, so that their lists are read afresh).
void ctx_score();
void ctx_staff_begin();      // after the keyword, before the staff list
void ctx_staff_end();        // after the staff list
void ctx_voice_end();        // after the staff and voice lists
void ctx_music();
// header ... block with page side 0 none, 1 leftpage, 2 rightpage.
void ctx_block(int context, int side);
void ctx_simple(int context);  // grids, headshapes, control
void ctx_symbol(char *name);
void ctx_keymap(char *name);
void ctx_accidentals(char *name);

// newscore/newpage in block context starts a new block.
void new_block_after_feed();

// The text of a string token without its quotes (in place).
char *stripquotes(char *text);
