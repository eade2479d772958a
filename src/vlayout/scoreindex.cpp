// The per-score index of staff entries and parameter changes.
#include "vlayout/scoreindex.h"

#include "core/errors.h"

namespace {

// One shared object backs the references handed out, so a call for another FEED, or a repeated
// call while nothing is held, rewrites what an earlier reference shows.
ScoreIndex Index;
bool Held = false;

}  // namespace

void hold_score_index(bool hold)
{
    Held = hold;
    if (!hold) {
        // The null call drops the gathered main-list pointers, so the next score starts from a
        // fresh walk.
        score_index(nullptr);
    }
}

const ScoreIndex &score_index(MAINLL *feed_p)
{
    // Null is excluded here so that it reaches the clearing below instead of returning old lists.
    if (Held && Index.feed_p == feed_p && feed_p != nullptr) {
        return Index;
    }
    Index.feed_p = feed_p;
    Index.end_p = nullptr;
    Index.has_bar = false;
    Index.ssvs.clear();
    for (auto &list : Index.staffs) {
        list.clear();
    }
    if (feed_p == nullptr) {
        return Index;
    }
    MAINLL *m_p = feed_p->next;
    for (; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV: Index.ssvs.push_back(m_p); break;
        case S_BAR: Index.has_bar = true; break;
        case S_STAFF: {
            int s = m_p->u.staff_p->staffno;
            if (s < 1 || s > MAXSTAFFS) {
                l_pfatal(m_p->inputfile, m_p->inputlineno, "staff number %d out of range", s);
            }
            // After two S_SSV entries the stored count is 2: a reader applies ssvs[0] and ssvs[1]
            // before this staff.
            Index.staffs[s].push_back(StaffEntry{m_p, Index.ssvs.size()});
            break;
        }
        default: break;
        }
    }
    Index.end_p = m_p;
    return Index;
}

const std::vector<StaffEntry> &staff_entries(const ScoreIndex &index, int s)
{
    if (s < 1 || s > MAXSTAFFS) {
        pfatal("staff number %d out of range", s);
    }
    return index.staffs[s];
}
