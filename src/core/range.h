// Staff and voice range lists of the statement being parsed, the STAFF
// records of a new measure, tablature staffs and the keyword "all".
#pragma once

struct MAINLL;

// One staff range or voice range.
struct RANGELIST {
    short begin = 0;
    short end = 0;          // with place between: equal to begin
    short all = 0;          // 1 when given as "all" (staff ranges only)
    short place = 0;        // PL_ABOVE .. PL_UNKNOWN (staff ranges only)
    RANGELIST *next = nullptr;
};

// One part of a staff/voice list: its staff ranges and voice ranges.
struct SVRANGELIST {
    RANGELIST *sranges = nullptr;
    RANGELIST *vranges = nullptr;
    SVRANGELIST *next = nullptr;
};

extern RANGELIST *Staffrange_p;    // staff ranges read so far, newest first
extern RANGELIST *Vnorange_p;      // voice ranges read so far, newest first
extern short Place;                // place given for the statement
extern SVRANGELIST *Svrangelist_p; // parts of the staff/voice list, in input order
extern MAINLL *List_of_staffs_p;   // first STAFF node of the measure being entered
extern MAINLL *Staffmap_p[41];     // STAFF node of each staff of that measure

// Starts new staff and voice range lists for a statement with `place`.
void begin_range(int place);
// Checks and adds a staff range; last -1 is the single staff of "all".
void save_staff_range(int first, int last);
// Adds a voice range (the grammar checks the numbers).
void save_vno_range(int first, int last);
// Checks the separator ('&' when amp is 1) against the place.
void chk_range_type(int amp);
// The keyword "all" in a staff list: the top or bottom visible staff by
// Place, which the grammar has already set to the default place of the
// statement when none was given.
void all();
// Starts a new staff/voice list.
void begin_sv_list();
// Appends a part holding the current staff and voice ranges.
SVRANGELIST *add_to_sv_list();
// Free the current staff (voice) range list and make it empty.
void free_staffrange();
void free_vnorange();
// Frees the staff/voice list (or the current range lists when there is none).
void free_rlists();
// Frees a chain of parts with their range lists.
void free_sv_list(SVRANGELIST *list_p);
// Makes the STAFF records of a new measure (once per measure).
void create_staffs();
// 1 when `staff` (1..40) is a tablature staff where the store stands.
int is_tab_staff(int staff);
// The first staff range given: its first staff; its place into *place_p.
int leadstaff(int *place_p);
