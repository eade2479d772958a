// Empty call points of passes and services that are not built yet.  Each
// block stands alone; delete it when the real function exists.
#include "core/pending.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/stuff.h"

// ---- parameter store: needs of the store from other services ----


// ---- grammar ----

// ---- services that bars and measure completion call ----





// ---- horizontal layout ----

// ---- vertical layout ----
void fix_locvars() {}  // not built yet
ATEND_INFO Atend_info;  // not built yet

// ---- stems and beams ----

// ---- PostScript output ----
struct MAINLL;
void print_music() {}  // not built yet
void trailer() {}      // not built yet
short Pagenum = 1;     // not built yet
int Last_pagenum = 1;  // not built yet


// ---- grammar: families whose services are not built yet ----

// ---- relvert ----
namespace {

// Debug note that staff s of the score has items that the stacking called as
// `what` leaves out; `has` tells an item of its kind on a STAFF or a BAR.
template <typename Has>
void note_left_out(MAINLL *feed_p, int s, int place, const char *what, Has has)
{
    if (!debug_on(32) || feed_p == nullptr) {
        return;
    }
    for (MAINLL *m_p = feed_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        bool found = (m_p->str == S_STAFF && m_p->u.staff_p->staffno == s &&
                      has(m_p->u.staff_p, nullptr)) ||
                     (m_p->str == S_BAR && has(nullptr, m_p->u.bar_p));
        if (found) {
            debug(32, "staff %d place %d: %s not placed yet, left out", s, place, what);
            return;
        }
    }
}

bool has_stuff(const STAFF *staff_p, int place, bool (*kind)(int type))
{
    for (const STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        if ((place < 0 || st_p->place == place) && kind(st_p->stuff_type)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void domiscstuff(MAINLL *feed_p, int s, int place, long do_which)  // not built yet
{
    debug(32, "domiscstuff file=%s line=%d s=%d place=%d do_which=%ld",
          feed_p != nullptr && feed_p->inputfile != nullptr ? feed_p->inputfile : "",
          feed_p != nullptr ? feed_p->inputlineno : 0, s, place, do_which);
    note_left_out(feed_p, s, place, "stuff items", [place](const STAFF *staff_p, const BAR *) {
        return staff_p != nullptr && has_stuff(staff_p, place, [](int t) {
                   return t != ST_PEDAL && t != ST_TIESLUR && t != ST_TABSLUR && t != ST_BEND &&
                          t != ST_PHRASE && t != ST_MIDI;
               });
    });
}

void dolyrics(MAINLL *feed_p, int s, int place)  // not built yet
{
    note_left_out(feed_p, s, place, "lyrics", [place](const STAFF *staff_p, const BAR *) {
        for (int l = 0; staff_p != nullptr && staff_p->sylplace != nullptr && l < staff_p->nsyllists;
             l++) {
            if (staff_p->sylplace[l] == place) {
                return true;
            }
        }
        return false;
    });
}

void dopedal(MAINLL *feed_p, int s)  // not built yet
{
    note_left_out(feed_p, s, PL_BELOW, "pedal marks", [](const STAFF *staff_p, const BAR *) {
        return staff_p != nullptr && has_stuff(staff_p, -1, [](int t) { return t == ST_PEDAL; });
    });
}

void doendings(MAINLL *feed_p, int s)  // not built yet
{
    note_left_out(feed_p, s, PL_ABOVE, "ending brackets", [](const STAFF *, const BAR *bar_p) {
        return bar_p != nullptr && bar_p->endingloc != NOITEM;
    });
}

void dorehears(MAINLL *feed_p, int s)  // not built yet
{
    note_left_out(feed_p, s, PL_ABOVE, "rehearsal marks", [](const STAFF *, const BAR *bar_p) {
        return bar_p != nullptr && bar_p->reh_type != 0;
    });
}

// ---- pages ----
// not built yet
void proc_css()
{
    debug(16, "proc_css: cross-staff stems are left as the staff-relative pass made them");
}
// not built yet
void set_csb_stems()
{
    debug(16, "set_csb_stems: beams across staffs are not placed");
}
// not built yet
double grids_atend(double, int, MAINLL *, MAINLL *)
{
    debug(16, "grids_atend: chord grids at the end are not placed");
    return 0.0;
}

// ---- psbars ----
void pr_ped_bar(MAINLL *, BAR *) {}                    // not built yet
void saveped(MAINLL *, BAR *) {}                       // not built yet
double pr_tabclef(int, double, int, int) { return 0.0; }  // not built yet
void do_pr_brac(double, double, double, int) {}           // not built yet
