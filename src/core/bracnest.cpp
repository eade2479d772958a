// The nesting check of brace and bracket ranges, shared by the parser (when
// `brace` or `bracket` is given) and by the layout and the printer (which
// keep the nesting for widths and drawing).
#include "core/bracnest.h"

#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"

BRAC_INFO *Brac_info_p[MAXSTAFFS + 1];
short Maxlevels;

namespace {

void free_lists()
{
    // Every list is freed, not only those of the staffs in force now: after
    // the number of staffs is lowered no range of the old score may remain.
    for (BRAC_INFO *&head : Brac_info_p) {
        while (head != nullptr) {
            BRAC_INFO *next = head->next;
            delete head;
            head = next;
        }
    }
    Maxlevels = 0;
}

void file_ranges(STAFFSET *list_p, int count, int bractype, int staffs)
{
    for (int i = 0; list_p != nullptr && i < count; i++) {
        int top = list_p[i].top;
        if (top < 1 || top > staffs) {
            continue;
        }
        BRAC_INFO *info_p = new BRAC_INFO;
        info_p->staffset_p = &list_p[i];
        info_p->bractype = bractype;
        info_p->next = Brac_info_p[top];
        Brac_info_p[top] = info_p;
    }
}

void nest(BRAC_INFO *inner_p, BRAC_INFO *outer_p)
{
    inner_p->nestedby_p = outer_p;
    inner_p->nestlevel = (short)(outer_p->nestlevel + 1);
    if (inner_p->nestlevel > Maxlevels) {
        Maxlevels = inner_p->nestlevel;
    }
}

// The problem with the ranges beginning at one staff, or NULL.
const char *check_staff(int staff, int staffs)
{
    for (BRAC_INFO *r_p = Brac_info_p[staff]; r_p != nullptr; r_p = r_p->next) {
        int r_bottom = r_p->staffset_p->bottom;
        if (r_p->next != nullptr) {
            if (r_p->bractype == BRACE) {
                return "nesting inside a brace not allowed";
            }
            if (r_p->next->staffset_p->bottom >= r_bottom) {
                return "nested brackets must be subsets of other brackets";
            }
            nest(r_p->next, r_p);
        }
        int last = r_bottom < staffs ? r_bottom : staffs;
        for (int s = staff + 1; s <= last; s++) {
            BRAC_INFO *q_p = Brac_info_p[s];
            if (q_p == nullptr) {
                continue;
            }
            if (r_p->bractype == BRACE) {
                return "brace overlap not allowed";
            }
            if (q_p->staffset_p->bottom > r_bottom) {
                return "overlapping brackets are not nested";
            }
            nest(q_p, r_p);
        }
    }
    return nullptr;
}

}  // namespace

int brac_check(STAFFSET *bracelist_p, int nbrace, STAFFSET *bracklist_p, int nbrack)
{
    debug(4, "brac_check");
    free_lists();
    int staffs = Score.staffs;
    if (staffs > MAXSTAFFS) {
        staffs = MAXSTAFFS;
    }
    file_ranges(bracelist_p, nbrace, BRACE, staffs);
    file_ranges(bracklist_p, nbrack, BRACKET, staffs);

    int errors = 0;
    for (int s = 1; s <= staffs; s++) {
        const char *problem = check_staff(s, staffs);
        if (problem != nullptr) {
            l_yyerror(Curr_filename, yylineno, "%s", problem);
            errors++;
        }
    }
    return errors == 0 ? YES : NO;
}
