// Gradual changes: a midi item "keyword=a to b ..." with a til clause is
// sampled every 50 milliseconds along the straight line or smooth curve
// through its values; each sample becomes a pending item of the measure in
// which it falls, and the samples of later measures wait on Pendgrad_p.
#include "midi/midigrad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "midi/midi.h"
#include "midi/midistuff.h"

namespace {

// Most value positions of a velocity item.
constexpr int MAXROWS = 128;
// Most samples kept of one gradual change of several rows, over all its
// rows; most samples taken of any change.
constexpr double MAXSAMPLES = 4000000.0;
constexpr double MAXSTEPS = 20000000.0;

// The pending part of one gradual change.
struct PENDINFO {
    STUFF *stuff = nullptr;         // the item the change belongs to
    std::vector<float> xs;          // count of each step
    std::vector<std::vector<short>> vals;  // per row, the value of each step
    int nsteps = 0;
    int nrows = 0;
    int next_step = 1;              // step 0 is the value the item wrote
    double offset = 0;              // counts of the measures already passed
    std::string keyword;
    short param = -1;               // controller number of a parameter item
    short timenum = 0;
    short timeden = 0;
    const char *inputfile = nullptr;
    int inputlineno = 0;
    RATIONAL loaded;                // the writer's time at the last load
    PENDINFO *next = nullptr;
};

PENDINFO *Pendgrad_p = nullptr;

// Items made for the steps of the measure loaded last; freed at the next
// load, when no pending entry refers to them any more.
std::vector<STUFF *> Made_items;

void free_pendinfo(PENDINFO *p_p)
{
    delete p_p;
}

int is_blank(int ch)
{
    return ch == ' ' || ch == '\t';
}

// A new pending item for one step: the item's header bytes and
// "keyword=value", at `count` of the current measure, with no til clause.
void add_midi(const STUFF *stuff_p, double count, const std::string &keyword,
              const std::string &value)
{
    std::string text = keyword + "=" + value;
    char *string = new char[text.size() + 3];
    string[0] = stuff_p->string[0];
    string[1] = stuff_p->string[1];
    std::memcpy(string + 2, text.c_str(), text.size() + 1);

    auto *new_p = new STUFF{};
    new_p->string = string;
    new_p->start.count = static_cast<float>(count);
    new_p->stuff_type = stuff_p->stuff_type;
    new_p->modifier = stuff_p->modifier;
    new_p->place = stuff_p->place;
    new_p->all = stuff_p->all;
    new_p->inputfile = stuff_p->inputfile;
    new_p->inputlineno = stuff_p->inputlineno;
    Made_items.push_back(new_p);
    insert_midistufflist(new_p);
}

void free_made_items()
{
    for (STUFF *st_p : Made_items) {
        delete[] st_p->string;
        delete st_p;
    }
    Made_items.clear();
}

// Writes the record's steps that fall in the current measure; 1 while
// steps remain for later measures, 0 when the record is finished (freed).
int do_1_pending_gradual_midi(PENDINFO *p_p)
{
    if (Score.timenum != p_p->timenum || Score.timeden != p_p->timeden) {
        l_warning(p_p->inputfile, p_p->inputlineno,
                  "time signature changed from %d/%d to %d/%d, %d measures into midi '%s;' "
                  "remainder of til clause will have no effect",
                  p_p->timenum, p_p->timeden, Score.timenum, Score.timeden,
                  static_cast<int>(p_p->offset / p_p->timenum), p_p->keyword.c_str());
        free_pendinfo(p_p);
        return 0;
    }
    double limit = p_p->offset + p_p->timenum + 1;
    int step = p_p->next_step;
    for (; step < p_p->nsteps && p_p->xs[step] < limit; step++) {
        std::string value;
        if (p_p->param >= 0) {
            value = std::to_string(p_p->param) + "," + std::to_string(p_p->vals[0][step]);
        } else {
            for (int r = 0; r < p_p->nrows; r++) {
                if (r > 0) {
                    value += ",";
                }
                value += std::to_string(p_p->vals[r][step]);
            }
        }
        add_midi(p_p->stuff, p_p->xs[step] - p_p->offset, p_p->keyword, value);
    }
    if (step < p_p->nsteps) {
        p_p->offset += p_p->timenum;
        p_p->next_step = step;
        p_p->loaded = Absolute_time;
        return 1;
    }
    free_pendinfo(p_p);
    return 0;
}

// y of the row at x: the straight line for two points, else the smooth
// curve through them.
double row_y_at_x(const CRVLIST *first_p, double x, double scale)
{
    if (first_p->next != nullptr && first_p->next->next == nullptr) {
        const CRVLIST *q_p = first_p->next;
        double dx = q_p->x - first_p->x;
        if (dx == 0.0) {
            return first_p->y;
        }
        return first_p->y + (x - first_p->x) * (q_p->y - first_p->y) / dx;
    }
    return curve_y_at_x(first_p, x) * scale;
}

} // namespace

int fix_y_value(double y, int min, int max)
{
    if (y <= min) {
        return min;
    }
    if (y >= max) {
        return max;
    }
    return static_cast<int>(y + 0.5);
}

void free_to_lists(MIDIROWS &rows)
{
    for (CRVLIST *p_p : rows) {
        while (p_p != nullptr) {
            CRVLIST *next_p = p_p->next;
            delete p_p;
            p_p = next_p;
        }
    }
    rows.clear();
}

MIDIROWS make_to_lists(const char *value, int min, int max, int maxrows, const char *keyword,
                       int *npoints_p, const char *file, int line)
{
    std::vector<std::vector<int>> points(1);
    const char *p = value;
    int want_number = 1;
    for (;;) {
        while (is_blank(*p)) {
            p++;
        }
        if (*p == '\0') {
            if (want_number) {
                l_yyerror(file, line, "expecting number");
                return {};
            }
            break;
        }
        if (want_number) {
            if (*p < '0' || *p > '9') {
                l_yyerror(file, line, "expecting a number");
                return {};
            }
            long v = 0;
            while (*p >= '0' && *p <= '9') {
                if (v < 1000000) {
                    v = v * 10 + (*p - '0');
                }
                p++;
            }
            if (v < min || v > max) {
                l_yyerror(file, line, "value %d out of range (%d-%d)", static_cast<int>(v), min,
                          max);
                return {};
            }
            std::vector<int> &point = points.back();
            point.push_back(static_cast<int>(v));
            if (point.size() > 1 && maxrows == 1) {
                l_yyerror(file, line, "'%s' can only have a single value, not a list of values",
                          keyword);
                return {};
            }
            if (static_cast<int>(point.size()) > maxrows) {
                l_yyerror(file, line, "'%s' cannot have more than %d values", keyword, maxrows);
                return {};
            }
            want_number = 0;
        } else if (*p == ',') {
            p++;
            want_number = 1;
        } else if (p[0] == 't' && p[1] == 'o') {
            p += 2;
            points.emplace_back();
            want_number = 1;
        } else {
            l_yyerror(file, line, maxrows == 1 ? "expecting 'to'" : "expecting comma or 'to'");
            return {};
        }
    }

    size_t nrows = 0;
    for (const auto &point : points) {
        nrows = std::max(nrows, point.size());
    }
    // A point with fewer values than the rows repeats its last value in the
    // rows after it; a row that a later point starts copies the row before
    // it at the earlier points, which comes to the same.
    MIDIROWS rows(nrows, nullptr);
    for (size_t r = 0; r < nrows; r++) {
        CRVLIST *last_p = nullptr;
        for (const auto &point : points) {
            auto *new_p = new CRVLIST{};
            new_p->y = static_cast<float>(point[std::min(r, point.size() - 1)]);
            new_p->prev = last_p;
            if (last_p == nullptr) {
                rows[r] = new_p;
            } else {
                last_p->next = new_p;
            }
            last_p = new_p;
        }
    }
    *npoints_p = static_cast<int>(points.size());
    return rows;
}

int set_crvlist_x(const MIDIROWS &rows, const STUFF *stuff_p, int npoints, int timenum)
{
    double s = stuff_p->start.count;
    double e = stuff_p->end.bars > 0
                   ? static_cast<double>(stuff_p->end.bars) * timenum + stuff_p->end.count
                   : static_cast<double>(stuff_p->end.count);
    if (e - s <= 0.0) {
        l_yyerror(stuff_p->inputfile, stuff_p->inputlineno, "duration must be greater than zero");
        return 0;
    }
    for (size_t r = 0; r < rows.size(); r++) {
        CRVLIST *p_p = rows[r];
        for (int i = 0; i < npoints; i++) {
            if (p_p == nullptr) {
                pfatal("list_p is null on list %d in set_crvlist_x()", static_cast<int>(r));
            }
            p_p->x = static_cast<float>(npoints > 1 ? s + (e - s) * i / (npoints - 1) : s);
            p_p = p_p->next;
        }
    }
    return 1;
}

int interpolate_midi(const CRVLIST *row_p, int min, int max, double step, int several,
                     std::vector<float> &xs, std::vector<short> &vals)
{
    xs.clear();
    vals.clear();
    if (row_p == nullptr) {
        return 0;
    }
    // The smooth curve is made for slopes of at most 1; a steeper row is
    // flattened for it and its heights scaled back.
    int npoints = 0;
    double maxslope = 0.0;
    for (const CRVLIST *p_p = row_p; p_p != nullptr; p_p = p_p->next) {
        npoints++;
        if (p_p->next != nullptr && p_p->next->x != p_p->x) {
            double slope = std::fabs((p_p->next->y - p_p->y) / (p_p->next->x - p_p->x));
            maxslope = std::max(maxslope, slope);
        }
    }
    double scale = 1.0;
    std::vector<CRVLIST> flat;
    const CRVLIST *curve_p = row_p;
    if (npoints >= 3 && maxslope > 1.0) {
        scale = maxslope;
        flat.resize(static_cast<size_t>(npoints));
        size_t i = 0;
        for (const CRVLIST *p_p = row_p; p_p != nullptr; p_p = p_p->next, i++) {
            flat[i].x = p_p->x;
            flat[i].y = static_cast<float>(p_p->y / scale);
            flat[i].prev = i > 0 ? &flat[i - 1] : nullptr;
            flat[i].next = i + 1 < flat.size() ? &flat[i + 1] : nullptr;
        }
        curve_p = flat.data();
    }

    auto use = [&](double x, double y) {
        short v = static_cast<short>(fix_y_value(y, min, max));
        if (several || vals.empty() || vals.back() != v) {
            xs.push_back(static_cast<float>(x));
            vals.push_back(v);
        }
    };
    const CRVLIST *last_p = row_p;
    for (const CRVLIST *p_p = row_p; p_p->next != nullptr; p_p = p_p->next) {
        double end = p_p->next->x;
        for (long k = 0;; k++) {
            double x = p_p->x + k * step;
            if (!(x < end - step / 10.0)) {
                break;
            }
            use(x, row_y_at_x(npoints >= 3 ? curve_p : row_p, x, scale));
        }
        last_p = p_p->next;
    }
    use(last_p->x, last_p->y);
    return static_cast<int>(vals.size());
}

void nix_til(STUFF *stuff_p, const char *keyword)
{
    if (has_til(stuff_p)) {
        l_warning(stuff_p->inputfile, stuff_p->inputlineno,
                  "midi '%s' is not allowed to have a til clause; ignoring", keyword);
    }
}

void process_to_list(STUFF *stuff_p, const char *keyword, int usec_per_quarter, int min,
                     int max)
{
    const char *file = stuff_p->inputfile;
    int line = stuff_p->inputlineno;
    const char *text = stuff_p->string + 2;
    if (std::strstr(text, "to") == nullptr) {
        if (has_til(stuff_p)) {
            l_yyerror(file, line, "midi without 'to' cannot have 'til'");
        }
        return;
    }
    if (!has_til(stuff_p)) {
        l_yyerror(file, line, "midi with a 'to' must also have a 'til'");
        return;
    }
    if (stuff_p->start.steps != 0.0f || stuff_p->end.steps != 0.0f) {
        l_warning(file, line, "steps offset is senseless on midi, and is being ignored");
    }

    const char *value = std::strchr(text, '=');
    if (value == nullptr) {
        pfatal("can't find = in process_to_list()");
    }
    value++;
    short param = -1;
    if (std::strcmp(keyword, "parameter") == 0) {
        const char *comma = std::strchr(value, ',');
        if (comma == nullptr) {
            pfatal("can't find comma in param in process_to_list()");
        }
        param = static_cast<short>(std::atoi(value));
        value = comma + 1;
    }
    int maxrows = keyword[0] == 'o' ? MAXROWS : 1;

    int npoints = 0;
    MIDIROWS rows = make_to_lists(value, min, max, maxrows, keyword, &npoints, file, line);
    if (rows.empty()) {
        return;
    }
    int timenum = Score.timenum > 0 ? Score.timenum : 4;
    int timeden = Score.timeden > 0 ? Score.timeden : 4;
    if (!set_crvlist_x(rows, stuff_p, npoints, timenum)) {
        free_to_lists(rows);
        return;
    }
    double step = 50000.0 / usec_per_quarter * timeden / 4.0;
    // With several rows every sample is kept for each, so a change over
    // thousands of measures at a slow tempo could need more memory than
    // there is, and even one row would take long to sample; such a change
    // is refused.
    double span = 0.0;
    for (const CRVLIST *p_p = rows[0]; p_p != nullptr; p_p = p_p->next) {
        span = p_p->x - rows[0]->x;
    }
    double nsamples = span / step + npoints;
    if (nsamples > MAXSTEPS || (rows.size() > 1 && nsamples * rows.size() > MAXSAMPLES)) {
        l_yyerror(file, line, "midi '%s' gradual change has too many steps", keyword);
        free_to_lists(rows);
        return;
    }

    auto *p_p = new PENDINFO{};
    p_p->stuff = stuff_p;
    p_p->nrows = static_cast<int>(rows.size());
    p_p->vals.resize(rows.size());
    int several = rows.size() > 1 ? YES : NO;
    for (size_t r = 0; r < rows.size(); r++) {
        std::vector<float> xs;
        p_p->nsteps = interpolate_midi(rows[r], min, max, step, several, xs, p_p->vals[r]);
        if (r == 0) {
            p_p->xs = xs;
        }
    }
    free_to_lists(rows);
    p_p->keyword = keyword;
    p_p->param = param;
    p_p->timenum = static_cast<short>(timenum);
    p_p->timeden = static_cast<short>(timeden);
    p_p->inputfile = file;
    p_p->inputlineno = line;
    p_p->loaded = Absolute_time;
    if (do_1_pending_gradual_midi(p_p)) {
        // At the end, so that steps of equal time keep the items' order.
        PENDINFO **link_p = &Pendgrad_p;
        while (*link_p != nullptr) {
            link_p = &(*link_p)->next;
        }
        *link_p = p_p;
    }
}

void do_pending_gradual_midi()
{
    free_made_items();
    PENDINFO **link_p = &Pendgrad_p;
    while (*link_p != nullptr) {
        PENDINFO *p_p = *link_p;
        // The writer's time only goes forward within a track: a record
        // loaded at this time or later belongs to a track already written.
        if (!GT(Absolute_time, p_p->loaded)) {
            *link_p = p_p->next;
            free_pendinfo(p_p);
            continue;
        }
        PENDINFO *next_p = p_p->next;
        if (do_1_pending_gradual_midi(p_p)) {
            link_p = &p_p->next;
        } else {
            *link_p = next_p;
        }
    }
}
