// Staff and voice range lists of the statement being parsed, the STAFF
// records of a new measure, tablature staffs and the keyword "all".
#include "core/range.h"

#include <new>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "core/ssv.h"

// The range lists are built at the head and the part list at the tail, so ranges stand newest
// first while parts keep input order. A statement calls begin_range, then adds ranges, and may
// hand both lists to a part with add_to_sv_list, after which that part owns them.
RANGELIST *Staffrange_p = nullptr;
RANGELIST *Vnorange_p = nullptr;
short Place = PL_UNKNOWN;
SVRANGELIST *Svrangelist_p = nullptr;
MAINLL *List_of_staffs_p = nullptr;
// Indexed by staff number from 1; slot 0 stays unused.
MAINLL *Staffmap_p[MAXSTAFFS + 1];

namespace {

RANGELIST *new_range(int begin, int end, int all, int place)
{
    RANGELIST *r_p = new (std::nothrow) RANGELIST{};
    if (r_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    r_p->begin = static_cast<short>(begin);
    r_p->end = static_cast<short>(end);
    r_p->all = static_cast<short>(all);
    r_p->place = static_cast<short>(place);
    return r_p;
}

void free_rangelist(RANGELIST *r_p)
{
    while (r_p != nullptr) {
        RANGELIST *next_p = r_p->next;
        delete r_p;
        r_p = next_p;
    }
}

// Decides which nodes create_staffs keeps behind the STAFF records.
bool is_movable(const MAINLL *mll_p)
{
    return mll_p->str == S_LINE || mll_p->str == S_CURVE || mll_p->str == S_PRHEAD;
}

}  // namespace

// Forgets the old lists without deleting them, because a part may already own them.
void begin_range(int place)
{
    Staffrange_p = nullptr;
    Vnorange_p = nullptr;
    Place = static_cast<short>(place);
}

// Rejected input adds nothing to the list. With last -1, (3, -1) is stored as 3 to 3 with all set
// to 1.
void save_staff_range(int first, int last)
{
    int all = 0;
    if (last == -1) {
        all = 1;
        last = first;
    }
    if (rangecheck(first, 1, MAXSTAFFS, "staff number") == 0 ||
        rangecheck(last, 1, MAXSTAFFS, "staff number") == 0) {
        return;
    }
    if (last < first) {
        l_yyerror(Curr_filename, yylineno, "end of staff range smaller than beginning");
        return;
    }
    if (Place == PL_BETWEEN) {
        if (last != first + 1) {
            l_yyerror(Curr_filename, yylineno,
                      "if place is 'between', second staff must be 1 greater than first");
            return;
        }
        // With 4 staffs, 4&5 passes the tests above when 5 is within MAXSTAFFS, so the bottom
        // staff needs its own test.
        if (first == Score.staffs) {
            l_yyerror(Curr_filename, yylineno, "can't use 'between' on bottom staff");
            return;
        }
    }
    // Between ranges keep only the upper staff: 2&3 is stored as begin 2, end 2.
    RANGELIST *r_p = new_range(first, Place == PL_BETWEEN ? first : last, all, Place);
    r_p->next = Staffrange_p;
    Staffrange_p = r_p;
}

void save_vno_range(int first, int last)
{
    RANGELIST *r_p = new_range(first, last, 0, PL_UNKNOWN);
    r_p->next = Vnorange_p;
    Vnorange_p = r_p;
}

void chk_range_type(int amp)
{
    if (amp == 1 && Place != PL_BETWEEN) {
        l_yyerror(Curr_filename, yylineno, "& only valid with 'between'");
    } else if (amp == 0 && Place == PL_BETWEEN) {
        l_yyerror(Curr_filename, yylineno, "must use & to specify ranges with 'between'");
    }
}

void all()
{
    int nstaffs = Score.staffs;
    if (nstaffs > MAXSTAFFS) {
        nstaffs = MAXSTAFFS;
    }
    // Above scans from the top staff down and below from the bottom staff up, so the first visible
    // staff found is the outermost one. Other places add nothing and give no message.
    switch (Place) {
    case PL_ABOVE:
        for (int s = 1; s <= nstaffs; s++) {
            if (svpath(s, VISIBLE)->visible == YES) {
                save_staff_range(s, -1);
                return;
            }
        }
        break;
    case PL_BELOW:
        for (int s = nstaffs; s >= 1; s--) {
            if (svpath(s, VISIBLE)->visible == YES) {
                save_staff_range(s, -1);
                return;
            }
        }
        break;
    case PL_BETWEEN:
        l_yyerror(Curr_filename, yylineno, "'all' invalid");
        return;
    default:
        return;
    }
    l_yyerror(Curr_filename, yylineno, "no staffs visible");
}

void begin_sv_list()
{
    Svrangelist_p = nullptr;
}

// The part takes the list pointers, not copies. Call begin_range before filling another part, or
// both would hold the same ranges and free_sv_list would delete them twice.
SVRANGELIST *add_to_sv_list()
{
    SVRANGELIST *part_p = new (std::nothrow) SVRANGELIST{};
    if (part_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    part_p->sranges = Staffrange_p;
    part_p->vranges = Vnorange_p;
    // Following the address of each link lets an empty list and a longer one take the same path.
    SVRANGELIST **tail_pp = &Svrangelist_p;
    while (*tail_pp != nullptr) {
        tail_pp = &(*tail_pp)->next;
    }
    *tail_pp = part_p;
    return part_p;
}

void free_staffrange()
{
    free_rangelist(Staffrange_p);
    Staffrange_p = nullptr;
}

void free_vnorange()
{
    free_rangelist(Vnorange_p);
    Vnorange_p = nullptr;
}

void free_rlists()
{
    if (Svrangelist_p != nullptr) {
        // The current range lists belong to the last part: forget them too,
        // so that nothing is left pointing at freed memory.
        free_sv_list(Svrangelist_p);
        Svrangelist_p = nullptr;
        Staffrange_p = nullptr;
        Vnorange_p = nullptr;
    } else {
        free_staffrange();
        free_vnorange();
    }
}

void free_sv_list(SVRANGELIST *list_p)
{
    while (list_p != nullptr) {
        SVRANGELIST *next_p = list_p->next;
        free_rangelist(list_p->sranges);
        free_rangelist(list_p->vranges);
        delete list_p;
        list_p = next_p;
    }
}

void create_staffs()
{
    debug(4, "create_staffs");
    // A non-null pointer means this measure already has its staffs; it must be null again before
    // the next measure can get its own.
    if (List_of_staffs_p != nullptr) {
        return;
    }

    // The staffs go ahead of any trailing lines, curves and prints.
    MAINLL *insert_p = Mainlltc_p;
    while (insert_p != nullptr && is_movable(insert_p)) {
        insert_p = insert_p->prev;
    }
    // Remembered because insert_p moves on with each staff, while the second pass has to start in
    // front of them.
    MAINLL *before_staffs_p = insert_p;

    int nstaffs = Score.staffs;
    if (nstaffs > MAXSTAFFS) {
        nstaffs = MAXSTAFFS;
    }
    for (int s = 1; s <= nstaffs; s++) {
        MAINLL *new_p = newMAINLLstruct(S_STAFF, yylineno);
        new_p->u.staff_p->staffno = static_cast<short>(s);
        insertMAINLL(new_p, insert_p);
        insert_p = new_p;
        if (s == 1) {
            List_of_staffs_p = new_p;
        }
        Staffmap_p[s] = new_p;
    }

    // Lines, curves and prints of the measure given before its first music
    // line move after its staffs too, each after the one moved before it.
    MAINLL *m_p = before_staffs_p;
    // Stops at the previous bar, so earlier measures stay untouched. With two staffs, bar, line,
    // other node, curve becomes bar, other node, staff 1, staff 2, line, curve.
    while (m_p != nullptr && m_p->str != S_BAR) {
        // Read before the move, since relinking changes the node's neighbours.
        MAINLL *prev_p = m_p->prev;
        if (is_movable(m_p)) {
            unlinkMAINLL(m_p);
            insertMAINLL(m_p, insert_p);
            insert_p = m_p;
        }
        m_p = prev_p;
    }
}

int is_tab_staff(int staff)
{
    // Numbers outside the range answer 0 before svpath is asked about them.
    if (staff < 1 || staff > MAXSTAFFS) {
        return 0;
    }
    return svpath(staff, STAFFLINES)->strinfo != nullptr ? 1 : 0;
}

int leadstaff(int *place_p)
{
    if (Staffrange_p == nullptr) {
        pfatal("leadstaff called when no staffs on list");
    }
    // New ranges go in at the head, so the first one given is at the tail. After 2 and then 5, the
    // list reads 5, 2 and the result is 2.
    RANGELIST *r_p = Staffrange_p;
    while (r_p->next != nullptr) {
        r_p = r_p->next;
    }
    *place_p = r_p->place;
    return r_p->begin;
}
