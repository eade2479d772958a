// Labels, braces and brackets at the left of a score: which labels each
// score prints, in which column, and the room they take.
#include "hlayout/brac.h"

#include <string>
#include <vector>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "text/fonts.h"
#include "text/measure.h"

// Works out the room needed left of a score by choosing its labels, giving each a column and
// measuring how far left the labels reach. The width functions first have the brace and bracket
// ranges checked, then place_labels refills the shared Labellist and Numvis and stamps each range
// with its visible staffs. width_of_labels then reads those results, so it is valid only for the
// score placed last. Staff labels go in first, then nested ranges, then enclosing ones, because
// each group label takes its column from the counts left by earlier labels.
LABELLIST Labellist[MAXSTAFFS + 1];
// Entries 0 to Numvis - 1 hold the visible staffs from the top down, so an index is not a staff
// number: with staff 2 of 3 hidden, entries 0 and 1 hold staffs 1 and 3.
short Numvis;

namespace {

constexpr double STEPSIZE = 1.0 / 24.0;

// Leaves head null, so the list can be refilled at once. The label string belongs to the
// parameters and is not deleted.
void free_labels(LABELINFO *&head)
{
    while (head != nullptr) {
        LABELINFO *next = head->next;
        delete[] head->printlabel;
        delete head;
        head = next;
    }
}

// Clamped because the result bounds loops over arrays of MAXSTAFFS + 1 entries.
int staffs_in_force()
{
    return Score.staffs < 0 ? 0 : (Score.staffs > MAXSTAFFS ? MAXSTAFFS : Score.staffs);
}

// The parameter changes that give a label between the score and the
// previous one, latest first: gathered in one walk, so that each staff does
// not walk the score again.
std::vector<SSV *> label_changes(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p)
{
    std::vector<SSV *> changes;
    for (MAINLL *m_p = feed_mll_p == nullptr ? nullptr : feed_mll_p->prev; m_p != nullptr && m_p != prev_feed_mll_p;
         m_p = m_p->prev) {
        if (m_p->str == S_SSV && m_p->u.ssv_p->used[LABEL] == 1) {
            changes.push_back(m_p->u.ssv_p);
        }
    }
    return changes;
}

// The label the score prints for a staff: one given since the previous
// score, for the staff or for the whole score while the staff has none of
// its own; else label2 after the first score and label on it.
char *label4staff(const std::vector<SSV *> &changes, int staff, MAINLL *prev_feed_mll_p)
{
    // The list runs latest first, so the first match is the change that counts. Its label may be
    // null, and then the staff gets no label at all.
    for (SSV *ssv_p : changes) {
        if ((ssv_p->context == C_STAFF && ssv_p->staffno == staff)
            || (ssv_p->context == C_SCORE && Staff[staff - 1].used[LABEL] == 0)) {
            return ssv_p->label;
        }
    }
    if (prev_feed_mll_p != nullptr) {
        return svpath(staff, LABEL2)->label2;
    }
    return svpath(staff, LABEL)->label;
}

// The label the score prints for a range: its label on the first score and
// on the score after the range was given, its label2 otherwise.
char *label4group(MAINLL *feed_mll_p, const BRAC_INFO *brac_p, MAINLL *prev_feed_mll_p)
{
    // Walking backward, whichever comes first decides: the previous score's FEED gives label2, a
    // score-wide change of this kind of range gives label. Running off the head of the list means
    // this is the first score.
    for (MAINLL *m_p = feed_mll_p == nullptr ? nullptr : feed_mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p == prev_feed_mll_p) {
            return brac_p->staffset_p->label2;
        }
        if (m_p->str == S_SSV && m_p->u.ssv_p->context == C_SCORE
            && m_p->u.ssv_p->used[brac_p->bractype] == 1) {
            return brac_p->staffset_p->label;
        }
    }
    return brac_p->staffset_p->label;
}

LABELINFO *new_label(char *label, int is_staff_label)
{
    LABELINFO *info_p = new LABELINFO;
    info_p->label = label;
    info_p->width = (float)strwidth(label);
    info_p->is_staff_label = is_staff_label;
    return info_p;
}

// Finds the range's first and last visible entries, then hangs its label on the middle of them.
// With staffs 1, 2, 4 and 5 visible, a range 2 to 4 gives first 1 and last 2.
void group_label(MAINLL *feed_mll_p, BRAC_INFO *brac_p, MAINLL *prev_feed_mll_p)
{
    int top = brac_p->staffset_p->top;
    int bottom = brac_p->staffset_p->bottom;
    int first = -1, last = -1;
    for (int i = 0; i < Numvis; i++) {
        if (first < 0 && Labellist[i].staffno >= top) {
            first = i;
        }
        if (Labellist[i].staffno <= bottom) {
            last = i;
        }
    }
    // A range whose staffs are all hidden ends with last before first, or with one of them unset.
    // A topvisstaff of 0 marks it as not shown, which pwidth_left_of_score tests.
    if (first < 0 || last < 0 || last < first) {
        brac_p->topvisstaff = 0;
        return;
    }
    brac_p->topvisstaff = Labellist[first].staffno;
    brac_p->botvisstaff = Labellist[last].staffno;

    char *label = label4group(feed_mll_p, brac_p, prev_feed_mll_p);
    // The visible staffs are already recorded, so a range without a label still counts as shown
    // but uses no column.
    if (label == nullptr) {
        return;
    }
    int mid = (first + last) / 2;
    LABELINFO *info_p = new_label(label, 0);
    info_p->topstaff = brac_p->topvisstaff;
    info_p->botstaff = brac_p->botvisstaff;
    // An odd difference means an even number of visible staffs, so the centre falls between mid
    // and the next one. Entries 1 and 2 give mid 1 and a label below entry 1; entries 1 to 3 give
    // mid 2 and a label on it.
    LABELINFO *&list = (last - first) % 2 == 1 ? Labellist[mid].btwnlabel_p
                                                : Labellist[mid].label_p;
    info_p->next = list;
    list = info_p;
    // Each staff of the range loses a column, not just the middle one, so that a later enclosing
    // label is pushed further left. This must precede the use of numlabels for west below.
    for (int i = first; i <= last; i++) {
        Labellist[i].numlabels++;
    }
    // Starting at 1.0 means small staffs never shrink the offset; only a scale above 1 changes it.
    double grpscale = 1.0;
    for (int i = first; i <= last; i++) {
        double scale = svpath(Labellist[i].staffno, STAFFSCALE)->staffscale;
        grpscale = scale > grpscale ? scale : grpscale;
    }
    // With width 0.5, two columns and scale 1, west is -(0.5 + 0.0417 + 0.2), about -0.742.
    info_p->west =
        (float)((-info_p->width - STEPSIZE - Labellist[mid].numlabels * 0.1) * grpscale);
}

// The customary indent of the first score when it has no labels at all.
double dflt_label_width(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p)
{
    for (MAINLL *m_p = feed_mll_p == nullptr ? nullptr : feed_mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p == prev_feed_mll_p) {
            return 0.0;
        }
        if (m_p->str == S_SSV && m_p->u.ssv_p->context == C_SCORE
            && m_p->u.ssv_p->used[LABEL] == 1) {
            return 0.0;
        }
    }
    // The indent is the width of twelve spaces, in a string that opens with a font byte and a size
    // byte. The size is kept within 6 to 24.
    int size = adj_size(12, Score.staffscale, __FILE__, __LINE__);
    size = size <= 5 ? 6 : (size > 24 ? 24 : size);
    std::string s;
    s += (char)FONT_TR;
    s += (char)size;
    s += std::string(12, ' ');
    return strwidth(s.c_str());
}

}  // namespace

double width_of_labels(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p)
{
    double least = 0.0;
    int with_label = 0;
    for (int i = 0; i < Numvis; i++) {
        if (Labellist[i].label_p != nullptr) {
            with_label++;
            least = Labellist[i].label_p->west < least ? Labellist[i].label_p->west : least;
        }
        if (Labellist[i].btwnlabel_p != nullptr) {
            least = Labellist[i].btwnlabel_p->west < least ? Labellist[i].btwnlabel_p->west
                                                            : least;
        }
    }
    // No label reaches left, and at least one visible staff has no centred label. A zero-width
    // label on every staff therefore turns the customary indent off.
    if (least == 0.0 && with_label < Numvis) {
        return dflt_label_width(feed_mll_p, prev_feed_mll_p);
    }
    return -least;
}

MAINLL *find_prev_feed_mll_p(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p == nullptr ? nullptr : mll_p->prev; m_p != nullptr;
         m_p = m_p->prev) {
        if (m_p->str == S_FEED && m_p->next != nullptr && m_p->next->str == S_CLEFSIG) {
            return m_p;
        }
    }
    return nullptr;
}

void place_labels(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p)
{
    for (LABELLIST &entry : Labellist) {
        free_labels(entry.label_p);
        free_labels(entry.btwnlabel_p);
        entry.staffno = 0;
        entry.numlabels = 0;
    }
    Numvis = 0;

    int staffs = staffs_in_force();
    int wide_labels = 0;
    const std::vector<SSV *> changes = label_changes(feed_mll_p, prev_feed_mll_p);
    for (int s = 1; s <= staffs; s++) {
        if (svpath(s, VISIBLE)->visible == 0) {
            continue;
        }
        LABELLIST &entry = Labellist[Numvis];
        entry.staffno = (short)s;
        char *label = label4staff(changes, s, prev_feed_mll_p);
        if (label != nullptr) {
            LABELINFO *info_p = new_label(label, 1);
            // A zero-width label is still listed, which width_of_labels counts, but it keeps west
            // at 0 and opens no column.
            if (info_p->width > 0.0) {
                info_p->west =
                    (float)((-info_p->width - STEPSIZE) * svpath(s, STAFFSCALE)->staffscale);
                wide_labels++;
            }
            info_p->next = entry.label_p;
            entry.label_p = info_p;
        }
        Numvis++;
    }
    // One staff label with width reserves the first column on every visible staff, so group labels
    // start from column two even beside unlabelled staffs.
    if (wide_labels > 0) {
        for (int i = 0; i < Numvis; i++) {
            Labellist[i].numlabels = 1;
        }
    }

    // Inner ranges first, so that a label of an enclosing range stands in
    // a column further left.
    for (int s = 1; s <= staffs; s++) {
        std::vector<BRAC_INFO *> ranges;
        for (BRAC_INFO *b_p = Brac_info_p[s]; b_p != nullptr; b_p = b_p->next) {
            ranges.push_back(b_p);
        }
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            if ((*it)->nestedby_p != nullptr) {
                group_label(feed_mll_p, *it, prev_feed_mll_p);
            }
        }
    }
    for (int s = 1; s <= staffs; s++) {
        if (Brac_info_p[s] != nullptr && Brac_info_p[s]->nestedby_p == nullptr) {
            group_label(feed_mll_p, Brac_info_p[s], prev_feed_mll_p);
        }
    }
}

double pwidth_left_of_score(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p)
{
    if (brac_check(Score.bracelist, Score.nbrace, Score.bracklist, Score.nbrack) == NO) {
        pfatal("illegal brace/bracket ranges");
    }
    place_labels(feed_mll_p, prev_feed_mll_p);
    double w = width_of_labels(feed_mll_p, prev_feed_mll_p);

    bool shown = false;
    for (int s = 1; s <= MAXSTAFFS && !shown; s++) {
        for (BRAC_INFO *b_p = Brac_info_p[s]; b_p != nullptr; b_p = b_p->next) {
            if (b_p->topvisstaff != 0) {
                shown = true;
                break;
            }
        }
    }
    if (!shown) {
        return w;
    }
    // Without labels two levels need 1/36 + 1/16, about 0.09 inch; with labels they need 2/36 +
    // 1/16, about 0.118, on top of the label width.
    if (w < 0.0001) {
        return (Maxlevels - 1) / 36.0 + 1.0 / 16.0;
    }
    return w + 1.0 / 16.0 + Maxlevels / 36.0;
}

double width_left_of_score(MAINLL *feed_mll_p)
{
    return pwidth_left_of_score(feed_mll_p, find_prev_feed_mll_p(feed_mll_p));
}
