// The MIDI file writer: track assignment, the header chunk, track 0, the
// voice tracks and the events of each measure.
#include "midi/midi.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/accidentals.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "midi/midiadjust.h"
#include "midi/midinotes.h"
#include "midi/midirepeat.h"
#include "midi/midisqueeze.h"
#include "midi/midistuff.h"
#include "midi/miditune.h"
#include "music/transpose.h"
#include "text/ascii.h"

short Voice2track_map[MAXSTAFFS + 1][MAXVOICES];
int Division = DFLT_DIVISION;
unsigned int Usec_per_quarter_note = 500000;
RATIONAL Absolute_time;
long long Sum_of_ticks = 0;
int Status = 0;
short Channel = 0;
unsigned char Onvelocity[MAXMIDINOTES];
unsigned char Offvelocity[MAXMIDINOTES];
short Key_specified_by_user = 0;
short Time_specified_by_user = 0;
short Pedbounce = 0;
MIDISTUFF *Midistufflist_p = nullptr;

namespace {

// ---- the file ----

// The bytes of the track being built.
std::vector<unsigned char> Track_bytes;
// The temporary file that becomes the target once complete; "" when none.
std::string Tmp_name;
int Tmp_fd = -1;

// Removes the temporary file: every way out of the run before the file is
// complete comes here, so no partial file is left.
void remove_tmp_file()
{
    if (Tmp_fd >= 0) {
        close(Tmp_fd);
        Tmp_fd = -1;
    }
    if (!Tmp_name.empty()) {
        unlink(Tmp_name.c_str());
        Tmp_name.clear();
    }
}

void put_be32(unsigned char *p, unsigned long v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Opens a new temporary file in the directory of `filename`.
int open_tmp_file(const char *filename)
{
    std::string target = filename;
    std::string dir;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        dir = target.substr(0, slash + 1);
    }
    std::string templ = dir + ".qevmidi.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        ufatal("can't open MIDI file '%s'", filename);
    }
    Tmp_name = buf.data();
    Tmp_fd = fd;
    set_output_cleanup(remove_tmp_file);
    // mkstemp makes the file private; the finished file gets the usual
    // permissions of a new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// Closes the complete temporary file and puts it in place of the target.
void finish_file(const char *filename)
{
    int fd = Tmp_fd;
    Tmp_fd = -1;
    if (close(fd) != 0) {
        ufatal("write of midi file failed");
    }
    if (rename(Tmp_name.c_str(), filename) != 0) {
        ufatal("can't open MIDI file '%s'", filename);
    }
    Tmp_name.clear();
    set_output_cleanup(nullptr);
}

// Starts a track: clears its bytes and the time and status of the track.
void track_header()
{
    Track_bytes.clear();
    Absolute_time = Zero;
    Sum_of_ticks = 0;
    Status = 0;
}

// Ends the track with end-of-track and writes the chunk, its length
// counted from the bytes themselves.
void end_track(int mfd)
{
    static const unsigned char eot[] = {0x00, 0xFF, 0x2F, 0x00};
    midiwrite(mfd, eot, 4);
    if (Track_bytes.size() > 0xFFFFFFFFUL) {
        ufatal("midi value too large");
    }
    unsigned char head[8] = {'M', 'T', 'r', 'k'};
    put_be32(head + 4, Track_bytes.size());
    write_file_bytes(mfd, head, sizeof(head));
    write_file_bytes(mfd, Track_bytes.data(), Track_bytes.size());
    Track_bytes.clear();
}

// ---- time ----

// Time values stay exact while their terms are small; a fraction whose
// terms grow past this is moved to the nearest multiple of a tiny unit (a
// whole number of units per tick, about a thousand at 192 ticks a quarter),
// which tick rounding cannot notice, so that sums of long runs of tuplets
// never overflow.
constexpr long long TIME_TERMS_LIMIT = 1000000;

long long gcd64(long long a, long long b)
{
    if (a < 0) {
        a = -a;
    }
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// n/d (d > 0) as a RATIONAL, exact when its reduced terms are small.
RATIONAL make_time(__int128 n, __int128 d)
{
    __int128 a = n < 0 ? -n : n;
    __int128 b = d;
    while (b != 0) {
        __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        n /= a;
        d /= a;
    }
    if (d > TIME_TERMS_LIMIT || n > INT32_MAX || n < INT32_MIN) {
        long long per_whole = 4LL * (Division > 0 ? Division : DFLT_DIVISION);
        long long sub = TIME_TERMS_LIMIT / per_whole;
        __int128 unit = static_cast<__int128>(per_whole) * (sub > 1 ? sub : 1);
        __int128 scaled = (2 * n * unit + (n >= 0 ? d : -d)) / (2 * d);
        if (scaled > INT32_MAX || scaled < INT32_MIN) {
            ufatal("midi value too large");
        }
        long long g = gcd64(static_cast<long long>(scaled), static_cast<long long>(unit));
        if (g == 0) {
            g = 1;
        }
        n = scaled / g;
        d = unit / g;
    }
    RATIONAL r;
    r.n = static_cast<int32_t>(n);
    r.d = static_cast<int32_t>(d);
    return r;
}

RATIONAL time_add(RATIONAL a, RATIONAL b)
{
    return make_time(static_cast<__int128>(a.n) * b.d + static_cast<__int128>(b.n) * a.d,
                     static_cast<__int128>(a.d) * b.d);
}

RATIONAL time_mul(RATIONAL a, long long k)
{
    return make_time(static_cast<__int128>(a.n) * k, a.d);
}

// The tick nearest to a time (halves up); negative times count as 0.
long long time2ticks(RATIONAL t)
{
    if (t.n <= 0 || t.d <= 0) {
        return 0;
    }
    __int128 num = static_cast<__int128>(t.n) * 4 * Division;
    __int128 ticks = (2 * num + t.d) / (2 * static_cast<__int128>(t.d));
    if (ticks > LLONG_MAX) {
        ufatal("midi value too large");
    }
    return static_cast<long long>(ticks);
}

// ---- tracks ----

// Per raw key: the key a tied note sounding on it was started with, and
// the note-off velocity it ends with.
short Held_key[NUM_MIDI_KEYS];
unsigned char Held_offvel[NUM_MIDI_KEYS];

// Velocity tables are indexed by a note's place in its group; a group
// never holds more than MAXMIDINOTES notes, and a later one would share
// the last entry.
int vel_index(int n)
{
    return n < 0 ? 0 : (n >= MAXMIDINOTES ? MAXMIDINOTES - 1 : n);
}

int key_index(int key)
{
    if (key < 0 || key >= NUM_MIDI_KEYS) {
        pfatal("MIDI key %d out of range", key);
    }
    return key;
}

// The status byte of a channel message, when running status does not
// make it unnecessary.
int wr_status(int mfd, int status)
{
    if (Status == status) {
        return 0;
    }
    Status = status;
    unsigned char b = static_cast<unsigned char>(status);
    return midiwrite(mfd, &b, 1);
}

int wr_note_off(int mfd, int key, int offvel)
{
    int bytes = write_delta(mfd);
    unsigned char msg[2] = {static_cast<unsigned char>(key), 0};
    if (offvel != 0) {
        bytes += wr_status(mfd, 0x80 | Channel);
        msg[1] = static_cast<unsigned char>(offvel);
    } else {
        bytes += wr_status(mfd, 0x90 | Channel);
    }
    return bytes + midiwrite(mfd, msg, 2);
}

// Ends every tied note still sounding whose raw key the note group `gs_p`
// does not continue (NULL: all of them): a tie is continued only by the
// next note group the track plays, so a repeat jump, a skipped ending or
// an octave mark that changes the pitch never leaves a note on.
int release_held_ties(int mfd, const GRPSYL *gs_p, const char *file, int line, int staffno)
{
    std::vector<char> continued(NUM_MIDI_KEYS, 0);
    if (gs_p != nullptr && gs_p->grpcont == NOTES) {
        for (int n = 0; n < gs_p->nnotes; n++) {
            continued[key_index(get_raw_notenum(&gs_p->notelist[n], file, line, staffno))] = 1;
        }
    }
    int bytes = 0;
    for (int k = 0; k < NUM_MIDI_KEYS; k++) {
        if (Tie_table[k] != 0 && continued[k] == 0) {
            Tie_table[k] = 0;
            bytes += wr_note_off(mfd, Held_key[k], Held_offvel[k]);
            end_note_accidental(k);
        }
    }
    return bytes;
}

bool any_held_tie()
{
    for (short t : Tie_table) {
        if (t != 0) {
            return true;
        }
    }
    return false;
}

// The staff of the voice track being written, for messages and keys.
int Track_staff = 0;

// A space that the squeeze pass marked to take no time.
bool is_squeezed_space(const GRPSYL *gs_p)
{
    return gs_p->grpcont == SPACE && gs_p->grpvalue == ZERO;
}

bool is_multirest(const GRPSYL *gs_p)
{
    return gs_p->basictime < -1;
}

// The index of the first voice of the staff that is visible and has a
// group list; a staff whose voices are all invisible answers with its
// first voice that has a list (it is silent, but its time still counts),
// or -1 when it has none.
int first_visible_voice(const STAFF *staff_p, bool *visible_p)
{
    int fallback = -1;
    for (int v = 0; v < MAXVOICES; v++) {
        if (staff_p->groups_p[v] == nullptr) {
            continue;
        }
        if (fallback < 0) {
            fallback = v;
        }
        if (vvpath(staff_p->staffno, v + 1, VISIBLE)->visible == YES) {
            *visible_p = true;
            return v;
        }
    }
    *visible_p = false;
    return fallback;
}

// The time a voice's list of one measure takes, as track 0 counts it.
RATIONAL list_time(const GRPSYL *gs_p)
{
    RATIONAL total = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (is_squeezed_space(gs_p)) {
            continue;
        }
        if (is_multirest(gs_p)) {
            total = time_add(total, time_mul(gs_p->fulltime, -gs_p->basictime));
        } else {
            total = time_add(total, gs_p->fulltime);
        }
    }
    return total;
}

bool sets(const SSV *ssv_p, int index)
{
    return ssv_p->used[index] != 0;
}

bool sets_key(const SSV *ssv_p)
{
    return sets(ssv_p, KEY) || sets(ssv_p, TRANSPOSE) || sets(ssv_p, ADDTRANSPOSE);
}

bool sets_tuning(const SSV *ssv_p)
{
    return sets(ssv_p, A4FREQ) || sets(ssv_p, TUNING) || sets(ssv_p, ACCTABLE);
}

// The first STAFF record of the piece: the start of the piece for repeats.
MAINLL *first_staff()
{
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            return mll_p;
        }
    }
    return nullptr;
}

// The score-wide events of track 0 after its opening ones.
int all_midi(int mfd)
{
    debug(256, "all_midi");
    initstructs();
    int bytes = 0;
    int map_index = 0;
    int saved_map_index = 0;
    if (Tuning_used) {
        bytes += write_delta(mfd);
        bytes += out_notemap(mfd, 0);
    }
    int rpt_state = 0;
    MAINLL *rpt_start_p = first_staff();
    bool staff_since_tuning = false;
    bool measure_done = false;   // the top visible staff of the measure was walked
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_STAFF: {
            staff_since_tuning = true;
            STAFF *staff_p = mll_p->u.staff_p;
            if (measure_done || svpath(staff_p->staffno, VISIBLE)->visible != YES) {
                break;
            }
            bool visible = false;
            int v = first_visible_voice(staff_p, &visible);
            if (v < 0) {
                pfatal("top visible staff has no visible voice");
            }
            measure_done = true;
            prepmidi_stuff(staff_p, v, 1);
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (is_squeezed_space(gs_p)) {
                    adj4squeeze(gs_p->fulltime);
                    bytes += do_midi_stuff(Zero, mfd, 1);
                } else if (is_multirest(gs_p)) {
                    bytes += do_midi_stuff(time_mul(gs_p->fulltime, -gs_p->basictime), mfd, 1);
                } else {
                    bytes += do_midi_stuff(gs_p->fulltime, mfd, 1);
                }
            }
            bytes += do_midi_stuff(Zero, mfd, 1);
            break;
        }
        case S_SSV: {
            const SSV *ssv_p = mll_p->u.ssv_p;
            asgnssv(ssv_p);
            if (ssv_p->context == C_SCORE && sets_key(ssv_p)) {
                bytes += midi_keysig(mfd, eff_key(0), Score.is_minor);
            }
            if (sets(ssv_p, TIME)) {
                bytes += midi_timesig(mfd);
            }
            if (sets_tuning(ssv_p) && Tuning_used && staff_since_tuning) {
                staff_since_tuning = false;
                map_index++;
                bytes += write_delta(mfd);
                bytes += out_notemap(mfd, map_index);
            }
            break;
        }
        case S_BAR: {
            BAR *bar_p = mll_p->u.bar_p;
            measure_done = false;
            if (bar_p->reh_type != REH_NONE && bar_p->reh_string != nullptr) {
                static const unsigned char cue[] = {0xFF, 0x07};
                bytes += write_delta(mfd);
                bytes += midiwrite(mfd, cue, 2);
                bytes += midi_wrstring(mfd, bar_p->reh_string, YES);
                Status = 0;
            }
            bytes += repeats(&mll_p, &rpt_state, &rpt_start_p, mfd, &map_index,
                             &saved_map_index);
            break;
        }
        default:
            break;
        }
    }
    return bytes;
}

// The header chunk and the whole of track 0.
int midi_header(int mfd, int ntracks)
{
    unsigned char head[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 0};
    head[11] = static_cast<unsigned char>(ntracks);
    head[12] = static_cast<unsigned char>((Division >> 8) & 0xFF);
    head[13] = static_cast<unsigned char>(Division & 0xFF);
    write_file_bytes(mfd, head, sizeof(head));

    track_header();
    Pedbounce = 0;
    int bytes = 0;
    const PRINTDATA *pr_p = Header.printdata_p;
    if (pr_p != nullptr && pr_p->justifytype == J_CENTER && pr_p->string != nullptr &&
        !pr_p->isPostScript) {
        static const unsigned char text[] = {0xFF, 0x01};
        bytes += write_delta(mfd);
        bytes += midiwrite(mfd, text, 2);
        bytes += midi_wrstring(mfd, pr_p->string, YES);
    }
    if (!Time_specified_by_user) {
        bytes += midi_timesig(mfd);
    }
    if (!Key_specified_by_user) {
        bytes += midi_keysig(mfd, eff_key(0), Score.is_minor);
    }
    unsigned char tempo[6] = {0xFF, 0x51, 0x03,
                              static_cast<unsigned char>(Usec_per_quarter_note >> 16),
                              static_cast<unsigned char>(Usec_per_quarter_note >> 8),
                              static_cast<unsigned char>(Usec_per_quarter_note)};
    bytes += write_delta(mfd);
    bytes += midiwrite(mfd, tempo, sizeof(tempo));
    Status = 0;
    bytes += all_midi(mfd);
    end_track(mfd);
    return bytes + 14;
}

// One voice track.
void write_track(int mfd, int s, int v)
{
    initstructs();
    init_tie_table();
    track_header();
    if (Tuning_used) {
        set_map_index(0);
    }
    int map_index = 0;
    int saved_map_index = 0;
    int rpt_state = 0;
    MAINLL *rpt_start_p = first_staff();
    clear_octave_state(s);
    Channel = 0;
    Pedbounce = 0;
    for (int i = 0; i < MAXMIDINOTES; i++) {
        Onvelocity[i] = 64;
        Offvelocity[i] = 0;
    }
    Track_staff = s;

    bool written = false;            // something was written for the voice in this measure
    STAFF *remembered_p = nullptr;   // the staff's record when the voice has no list
    bool staff_since_tuning = false;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV: {
            const SSV *ssv_p = mll_p->u.ssv_p;
            asgnssv(ssv_p);
            if (ssv_p->context == C_STAFF && ssv_p->staffno == s && sets_key(ssv_p)) {
                // The minor flag in force: a record may set only a
                // transposition and carry no key of its own.
                midi_keysig(mfd, eff_key(s), svpath(s, KEY)->is_minor);
            }
            if (sets_tuning(ssv_p) && Tuning_used && staff_since_tuning) {
                staff_since_tuning = false;
                set_map_index(++map_index);
            }
            break;
        }
        case S_STAFF: {
            staff_since_tuning = true;
            STAFF *staff_p = mll_p->u.staff_p;
            if (staff_p->staffno != s) {
                break;
            }
            GRPSYL *list_p = staff_p->groups_p[v];
            if (list_p == nullptr) {
                remembered_p = staff_p;
                break;
            }
            if (!staff_audible(s)) {
                for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
                    if (gs_p->grpcont == NOTES) {
                        gs_p->grpcont = REST;
                    }
                }
            }
            written = true;
            if (is_multirest(list_p)) {
                midi_multirest(mfd, staff_p, s, v, -list_p->basictime);
                break;
            }
            if (rpt_state == 0 && !Tuning_used) {
                octave_transpose(staff_p, mll_p, v, YES);
            }
            init_accidental_map(s);
            prepmidi_stuff(staff_p, v, 0);
            write_midi_data(mfd, list_p);
            break;
        }
        case S_BAR:
            if (!written && mll_p->inputlineno != -1) {
                if (remembered_p != nullptr) {
                    prepmidi_stuff(remembered_p, v, 0);
                }
                release_held_ties(mfd, nullptr, mll_p->inputfile, mll_p->inputlineno, s);
                do_midi_stuff(eff_meas_time(mll_p), mfd, 0);
            }
            written = false;
            remembered_p = nullptr;
            {
                MAINLL *bar_mll_p = mll_p;
                repeats(&mll_p, &rpt_state, &rpt_start_p, mfd, &map_index, &saved_map_index);
                if (mll_p != bar_mll_p) {
                    // A jump: what follows is not what the ties led to.
                    release_held_ties(mfd, nullptr, nullptr, 0, s);
                }
            }
            break;
        default:
            break;
        }
    }
    // No note may be left sounding at the end of the track.
    release_held_ties(mfd, nullptr, nullptr, 0, s);
    end_track(mfd);
}

}  // namespace

// ---- bytes ----

void write_file_bytes(int fd, const unsigned char *bytes, size_t count)
{
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            ufatal("write of midi file failed");
        }
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

int midiwrite(int, const void *bytes, int count)
{
    if (count < 0) {
        pfatal("negative byte count %d in midiwrite", count);
    }
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    Track_bytes.insert(Track_bytes.end(), p, p + count);
    return count;
}

int wr_varlength(int mfd, long long value)
{
    if (value < 0 || value > MAXVARLENGTH) {
        ufatal("midi value too large");
    }
    unsigned char buf[4];
    int n = 0;
    buf[3] = static_cast<unsigned char>(value & 0x7F);
    n = 1;
    value >>= 7;
    while (value > 0) {
        buf[3 - n] = static_cast<unsigned char>((value & 0x7F) | 0x80);
        n++;
        value >>= 7;
    }
    return midiwrite(mfd, buf + 4 - n, n);
}

int midi_wrstring(int mfd, const char *text, int internal)
{
    const char *plain = internal ? ascii_str(text, NO, NO, 0) : text;
    if (plain == nullptr) {
        plain = "";
    }
    int len = static_cast<int>(std::strlen(plain));
    int bytes = wr_varlength(mfd, len);
    return bytes + midiwrite(mfd, plain, len);
}

int write_delta(int mfd)
{
    long long now = time2ticks(Absolute_time);
    long long delta = now - Sum_of_ticks;
    if (delta < 0) {
        delta = 0;
    }
    // The range check comes before anything is narrowed or added.
    int bytes = wr_varlength(mfd, delta);
    Sum_of_ticks += delta;
    return bytes;
}

int clocks(int denominator)
{
    switch (denominator) {
    case 1: return 96;
    case 2: return 48;
    case 4: return 24;
    case 8: return 12;
    case 16: return 6;
    default: return 3;
    }
}

int midi_keysig(int mfd, int sharps, int minor)
{
    int bytes = write_delta(mfd);
    unsigned char msg[5] = {0xFF, 0x59, 0x02, static_cast<unsigned char>(sharps & 0xFF),
                            static_cast<unsigned char>(minor ? 1 : 0)};
    Status = 0;
    return bytes + midiwrite(mfd, msg, 5);
}

int midi_timesig(int mfd)
{
    if (Score.timenum > 127 || Score.timenum < 1 || Score.timeden < 1) {
        return 0;
    }
    int bytes = write_delta(mfd);
    unsigned char msg[7] = {0xFF, 0x58, 0x04, static_cast<unsigned char>(Score.timenum),
                            static_cast<unsigned char>(drmo(Score.timeden)),
                            static_cast<unsigned char>(clocks(Score.timeden)), 0x08};
    Status = 0;
    return bytes + midiwrite(mfd, msg, 7);
}

// ---- tracks ----

int write_midi_data(int mfd, GRPSYL *gs_p)
{
    int bytes = 0;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        bytes += do_midi_stuff(Zero, mfd, 0);
        if (is_squeezed_space(gs_p)) {
            adj4squeeze(gs_p->fulltime);
            bytes += do_midi_stuff(Zero, mfd, 0);
            continue;
        }
        // A zero-length group (one the passes made to hold a place) ends
        // nothing and plays nothing.
        if (ZE(gs_p->fulltime) && gs_p->grpcont != NOTES) {
            continue;
        }
        if (gs_p->grpcont != NOTES) {
            // A tie holds on over a rest (such as one that shortens the
            // tied note for its release).
            bytes += do_midi_stuff(gs_p->fulltime, mfd, 0);
            continue;
        }
        const char *file = gs_p->inputfile;
        int line = gs_p->inputlineno;
        bytes += release_held_ties(mfd, gs_p, file, line, Track_staff);
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            int raw = 0;
            int key = xlate_note(note_p, file, line, Track_staff, &raw);
            raw = key_index(raw);
            if (Tie_table[raw] != 0) {
                Tie_table[raw] = 0;
                continue;
            }
            bytes += write_delta(mfd);
            bytes += wr_status(mfd, 0x90 | Channel);
            unsigned char msg[2] = {static_cast<unsigned char>(key),
                                    Onvelocity[vel_index(n)]};
            bytes += midiwrite(mfd, msg, 2);
        }
        bytes += do_midi_stuff(gs_p->fulltime, mfd, 0);
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            int raw = 0;
            int key = xlate_note(note_p, file, line, Track_staff, &raw);
            raw = key_index(raw);
            if ((note_p->tie || gs_p->tie) && note_p->tied_to_voice == 0) {
                // Held on: the next group of the track continues it.
                Tie_table[raw] = 1;
                Held_key[raw] = static_cast<short>(key);
                Held_offvel[raw] = Offvelocity[vel_index(n)];
                continue;
            }
            // A tie into another voice is played out by that voice's track;
            // this one ends its own note.
            bytes += wr_note_off(mfd, key, Offvelocity[vel_index(n)]);
            end_note_accidental(raw);
        }
    }
    bytes += do_midi_stuff(Zero, mfd, 0);
    return bytes;
}

int midi_multirest(int mfd, STAFF *staff_p, int staffno, int vindex, int nmeas)
{
    if (staff_p != nullptr) {
        prepmidi_stuff(staff_p, vindex, 0);
    }
    if (nmeas > 1) {
        skip_octave_bars(staffno, nmeas - 1);
    }
    int bytes = 0;
    if (any_held_tie()) {
        bytes += release_held_ties(mfd, nullptr, nullptr, 0, staffno);
    }
    return bytes + do_midi_stuff(time_mul(Score.time, nmeas), mfd, 0);
}

int do_midi_stuff(RATIONAL advance, int mfd, int all)
{
    int bytes = 0;
    RATIONAL tick;
    tick.n = 1;
    tick.d = 4 * Division;
    RATIONAL end = time_add(Absolute_time, advance);
    bool zero = ZE(advance);
    // The pedal goes down again one tick after a release-and-press mark, in
    // time order with the items that follow it.
    RATIONAL bounce_at = Absolute_time;
    bool bouncing = Pedbounce != 0;
    if (bouncing) {
        bounce_at = time_add(Absolute_time, tick);
    }
    auto press_again = [&]() {
        RATIONAL save = Absolute_time;
        Absolute_time = bounce_at;
        bytes += write_delta(mfd);
        bytes += wr_status(mfd, 0xB0 | (all ? 0 : Channel));
        static const unsigned char down[] = {0x40, 0x7F};
        bytes += midiwrite(mfd, down, 2);
        if (GT(save, Absolute_time)) {
            Absolute_time = save;
        }
        Pedbounce = 0;
        bouncing = false;
    };
    while (Midistufflist_p != nullptr &&
           (LT(Midistufflist_p->time, end) || (zero && EQ(Midistufflist_p->time, end)))) {
        MIDISTUFF *ms_p = Midistufflist_p;
        if (bouncing && !zero && LE(bounce_at, ms_p->time)) {
            press_again();
        }
        if (GT(ms_p->time, Absolute_time)) {
            Absolute_time = ms_p->time;
        }
        Midistufflist_p = ms_p->next;
        ms_p->next = nullptr;
        bytes += midi_item(ms_p->stuff_p, mfd, all);
        free_midistuff(ms_p);
        if (Pedbounce != 0 && !bouncing) {
            bouncing = true;
            bounce_at = time_add(Absolute_time, tick);
        }
    }
    if (bouncing && !zero && LT(bounce_at, end)) {
        press_again();
    } else if (bouncing && !zero) {
        // The interval is shorter than a tick: press at its end.
        bounce_at = end;
        press_again();
    }
    Absolute_time = end;
    return bytes;
}

RATIONAL eff_meas_time(MAINLL *mll_p)
{
    const GRPSYL *fallback_p = nullptr;
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->prev) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        bool visible = false;
        int v = first_visible_voice(staff_p, &visible);
        if (v < 0) {
            continue;
        }
        if (visible && svpath(staff_p->staffno, VISIBLE)->visible == YES) {
            return list_time(staff_p->groups_p[v]);
        }
        fallback_p = staff_p->groups_p[v];
    }
    if (fallback_p == nullptr) {
        pfatal("eff_meas_time couldn't find a visible voice");
    }
    return list_time(fallback_p);
}

int staff_audible(int staffno)
{
    if (svpath(staffno, VISIBLE)->visible == YES) {
        // A staff whose voices are all invisible plays nothing.
        int nvoices = vscheme_voices(svpath(staffno, VSCHEME)->vscheme);
        for (int v = 1; v <= nvoices && v <= MAXVOICES; v++) {
            if (vvpath(staffno, v, VISIBLE)->visible == YES) {
                return YES;
            }
        }
    }
    if (staffno < Score.staffs && staffno < MAXSTAFFS && is_tab_staff(staffno + 1) &&
        svpath(staffno + 1, VISIBLE)->visible == YES) {
        return YES;
    }
    return NO;
}

// ---- the whole output ----

void gen_midi(const char *filename)
{
    debug(256, "gen_midi");

    // Tracks: every voice of a non-tablature staff that has a list.
    std::vector<short> track_staff;
    std::vector<short> track_voice;
    std::memset(Voice2track_map, 0, sizeof(Voice2track_map));
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        if (s < 1 || s > MAXSTAFFS) {
            pfatal("staff number %d out of range in gen_midi", s);
        }
        if (is_tab_staff(s)) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            if (staff_p->groups_p[v] == nullptr || Voice2track_map[s][v] != 0) {
                continue;
            }
            if (track_staff.size() >= static_cast<size_t>(MAXMIDITRACKS)) {
                pfatal("more than %d MIDI tracks", MAXMIDITRACKS);
            }
            track_staff.push_back(static_cast<short>(s));
            track_voice.push_back(static_cast<short>(v));
            Voice2track_map[s][v] = static_cast<short>(track_staff.size());
            debug(512, "assigned staff %d voice %d to track %d", s, v + 1,
                  static_cast<int>(track_staff.size()));
        }
    }
    if (track_staff.empty()) {
        ufatal("no note data found");
    }

    int mfd = open_tmp_file(filename);

    fix_grace_after_repeatend();
    midi_adjust();
    midi_squeeze();
    guitar_transpose();
    if (Tuning_used) {
        gen_tuning_maps(static_cast<int>(track_staff.size()), track_staff.data(),
                        track_voice.data());
    } else {
        comb_all_accs();
    }

    initstructs();
    Usec_per_quarter_note = 500000;
    midi_header(mfd, static_cast<int>(track_staff.size()) + 1);
    for (size_t t = 0; t < track_staff.size(); t++) {
        write_track(mfd, track_staff[t], track_voice[t]);
    }
    finish_file(filename);
}
