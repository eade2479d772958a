// MIDI directives: loading a measure's midi items and pedal marks into the
// pending list, timing them, and writing each as its event.
#include "midi/midistuff.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/rangecheck.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "midi/midi.h"
#include "midi/midigrad.h"
#include "midi/midikeyword.h"
#include "music/parstuff.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// The keywords, to tell them apart once midi_keyword has matched one.
enum {
    // The order is relied on twice: each value is the index of its name in Keywords, and KW_text
    // to KW_cue must stay together in this order, since midi_item indexes its table of meta types
    // by kw - KW_text. A new keyword needs its place in both lists.
    KW_program, KW_tempo, KW_onvelocity, KW_channel, KW_parameter, KW_offvelocity,
    KW_hex, KW_text, KW_copyright, KW_name, KW_instrument, KW_marker, KW_cue,
    KW_seqnum, KW_port, KW_chanpressure, NUM_KW
};
const char *const Keywords[NUM_KW] = {
    "program", "tempo", "onvelocity", "channel", "parameter", "offvelocity",
    "hex", "text", "copyright", "name", "instrument", "marker", "cue",
    "seqnum", "port", "chanpressure",
};

// The code of a pedal mark's music character.
int pedal_code(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

// Meta event types of the text-like keywords.
constexpr int META_SEQNUM = 0x00;
constexpr int META_TEXT = 0x01;
constexpr int META_COPYRIGHT = 0x02;
constexpr int META_NAME = 0x03;
constexpr int META_INSTRUMENT = 0x04;
constexpr int META_MARKER = 0x06;
constexpr int META_CUE = 0x07;

// The writer's time at the start of the measure whose items were loaded
// last: items made while the measure is written (the steps of gradual
// changes) are timed from it, not from the item being written.
RATIONAL Load_time;

// Adds no delta of its own, so the caller must have called write_delta first for the event these
// bytes begin. The returned count goes into the total that midi_item hands back.
int put_bytes(int mfd, const unsigned char *bytes, int count)
{
    return midiwrite(mfd, bytes, count);
}

// The usual decimal conversion: leading blanks, a sign, digits; it stops at
// the first other character, and a number too large for an int is held at
// the int's limit (so it is out of every range) rather than wrapping.
int read_number(const char *text, const char **end_p)
{
    // With no digits at all strtol gives 0 and leaves end at the start of the text. An empty value
    // therefore reads as 0, which passes for a program (0 to 127) but is refused for a tempo (10
    // to 1000).
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end_p != nullptr) {
        *end_p = end;
    }
    // A long may be wider than an int, so a plain cast could turn a huge number into a small one
    // that passes the range check.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int is_blank(int ch)
{
    return ch == ' ' || ch == '\t';
}

// Channel messages of track 0 go on channel 0.
int chan(int all)
{
    // The mask keeps the channel in the low four bits, so OR-ing it into a status byte such as
    // 0xC0 cannot change the message kind.
    return all ? 0 : (Channel & 0x0F);
}

// A number item: read and range-checked under the keyword's full name.
int number_value(const char *value, int min, int max, const char *name, const STUFF *stuff_p,
                 int *num_p)
{
    *num_p = read_number(value, nullptr);
    // The number is stored in *num_p even when it is refused, so callers must test the result
    // before using it. Text after the digits is ignored: "12abc" counts as 12.
    return l_rangecheck(*num_p, min, max, name, stuff_p->inputfile, stuff_p->inputlineno);
}

// Reads a velocity list into vel (70 entries): the first number sets entry
// 0, each further number after a comma the next entry, and the entries
// after the list take its last good value.  A number out of range is
// reported and its entry kept; the entries after the list then take the
// last good number, or stay as they are when there is none.
void read_velocities(const char *value, unsigned char *vel, int min, const char *name,
                     const STUFF *stuff_p)
{
    // Example with min 1: "64,200,80" sets entry 0 to 64, reports 200 and leaves entry 1 alone,
    // sets entry 2 to 80, and then fills entry 3 and the rest with 80.
    const char *p = value;
    int have_good = 0;
    int last_good = 0;
    int more = 1;
    for (int i = 0; i < MAXMIDINOTES; i++) {
        if (more) {
            const char *end = nullptr;
            // An empty place in the list, as after a trailing comma, reads as 0: out of range
            // where min is 1, but a real velocity of 0 where min is 0.
            int v = read_number(p, &end);
            if (l_rangecheck(v, min, 127, name, stuff_p->inputfile, stuff_p->inputlineno)) {
                vel[i] = static_cast<unsigned char>(v);
                have_good = 1;
                last_good = v;
            }
            p = end;
            while (is_blank(*p)) {
                p++;
            }
            if (*p == ',') {
                p++;
            } else {
                // Anything but a comma ends the list; from the next entry on the loop only fills
                // in the last good number.
                more = 0;
            }
        } else if (have_good) {
            vel[i] = static_cast<unsigned char>(last_good);
        }
    }
}

} // namespace

// ---- loading and timing ----

void free_midistuff(MIDISTUFF *ms_p)
{
    while (ms_p != nullptr) {
        // The link has to be read before the entry is deleted.
        MIDISTUFF *next_p = ms_p->next;
        delete ms_p;
        ms_p = next_p;
    }
}

void prepmidi_stuff(STAFF *staff_p, int vindex, int all)
{
    free_midistuff(Midistufflist_p);
    Midistufflist_p = nullptr;
    // Must be set before the gradual changes run and before the loop below, because
    // insert_midistufflist adds Load_time to the place of every item it inserts.
    Load_time = Absolute_time;
    do_pending_gradual_midi();
    // Without a staff the old list is still emptied and the gradual changes still get their turn;
    // only the loading of staff items is skipped.
    if (staff_p == nullptr) {
        return;
    }
    for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        if (st_p->stuff_type != ST_MIDI && st_p->stuff_type != ST_PEDAL) {
            continue;
        }
        // Both flags are reduced to 0 or 1 first, so two different nonzero values still count as
        // equal. Items for 'all' and items for a single voice are thus loaded by separate calls.
        if ((st_p->all != 0) != (all != 0)) {
            continue;
        }
        int fits;
        if (st_p->stuff_type == ST_PEDAL) {
            // A pedal mark has no voice of its own here: it is loaded whatever vindex is. A midi
            // item goes by its place: above for index 0, below for 1, between for 2.
            fits = 1;
        } else {
            fits = (st_p->place == PL_ABOVE && vindex == 0)
                   || (st_p->place == PL_BELOW && vindex == 1)
                   || (st_p->place == PL_BETWEEN && vindex == 2);
        }
        if (fits) {
            insert_midistufflist(st_p);
        }
    }
}

void insert_midistufflist(STUFF *stuff_p)
{
    // The beat as a fraction of a whole note, in 49152ths of the beat, then
    // cut to 4096ths of a whole note.  The count is held to a range whose
    // products fit, so no input can overflow the arithmetic.
    int timeden = Score.timeden > 0 ? Score.timeden : 4;
    // Counts start at 1 for the first beat, so a count of 0 would fall before the measure and is
    // held at its start below.
    double beats = static_cast<double>(stuff_p->start.count) - 1.0;
    if (beats < 0.0) {
        beats = 0.0;
    }
    if (beats > 4000.0) {
        beats = 4000.0;
    }
    // Example: count 2.5 with timeden 4 gives beats 1.5, num 73728 and den 196608, so n4096 is
    // 1536, and 1536/4096 is 3/8 of a whole note. At the limit of 4000 beats, num * 4096 is about
    // 8 * 10^11, well inside a long long, and n4096 still fits 32 bits.
    long long num = static_cast<long long>(beats * 49152.0);
    long long den = static_cast<long long>(timeden) * 49152;
    long long n4096 = num * 4096 / den;
    RATIONAL t;
    t.n = static_cast<int32_t>(n4096);
    t.d = 4096;
    rred(&t);

    auto *new_p = new MIDISTUFF{};
    new_p->time = radd(t, Load_time);
    new_p->stuff_p = stuff_p;

    // After every entry of equal or earlier time.
    MIDISTUFF **link_p = &Midistufflist_p;
    // Walking the links rather than the entries lets an insertion at the head work like any other.
    // Passing over equal times keeps items of the same time in the order they were inserted.
    while (*link_p != nullptr && LE((*link_p)->time, new_p->time)) {
        link_p = &(*link_p)->next;
    }
    new_p->next = *link_p;
    *link_p = new_p;
}

// ---- pieces of a directive ----

int get_param(const char *value, const char *file, int line, int *num_p, int *val_p)
{
    const char *p = value;
    while (is_blank(*p)) {
        p++;
    }
    const char *q = p;
    if (*q == '+' || *q == '-') {
        q++;
    }
    // The digit is checked by hand because read_number gives 0 for text without digits, and a
    // missing number would then pass as a valid 0.
    if (*q < '0' || *q > '9') {
        l_warning(file, line, "parameter requires two values");
        return 0;
    }
    const char *end = nullptr;
    *num_p = read_number(p, &end);
    p = end;
    while (is_blank(*p)) {
        p++;
    }
    if (*p != ',') {
        l_warning(file, line, "parameter is missing required comma");
        return 0;
    }
    p++;
    while (is_blank(*p)) {
        p++;
    }
    q = p;
    if (*q == '+' || *q == '-') {
        q++;
    }
    if (*q < '0' || *q > '9') {
        l_warning(file, line, "parameter is missing second value");
        return 0;
    }
    *val_p = read_number(p, nullptr);
    // Both checks are made even when the first fails, so one bad item can report both of its
    // numbers. The values are already stored by then, and only a result of 1 makes them usable.
    int ok = l_rangecheck(*num_p, 0, 127, "parameter number", file, line);
    if (!l_rangecheck(*val_p, 0, 127, "parameter value", file, line)) {
        ok = 0;
    }
    return ok;
}

int hexdig(int ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

int midihex(int mfd, const char *text, const char *file, int line)
{
    int bytes = write_delta(mfd);
    const char *p = text;
    for (;;) {
        // Blanks and line ends may stand between pairs but not inside one: "90 45" gives the bytes
        // 0x90 and 0x45, while "9 045" stops at the blank after the 9 as an illegal character.
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            p++;
        }
        if (*p == '\0') {
            break;
        }
        int high = hexdig(static_cast<unsigned char>(*p));
        if (high < 0) {
            l_ufatal(file, line, "illegal hex character");
        }
        p++;
        if (*p == '\0') {
            l_ufatal(file, line, "odd number of hex digits");
        }
        int low = hexdig(static_cast<unsigned char>(*p));
        if (low < 0) {
            l_ufatal(file, line, "illegal hex character");
        }
        p++;
        unsigned char b = static_cast<unsigned char>(high * 16 + low);
        bytes += put_bytes(mfd, &b, 1);
    }
    // The typed bytes can be anything, so no running status may be carried over them; 0 stands for
    // none in force.
    Status = 0;
    return bytes;
}

int wr_meta(int mfd, int type, const char *text)
{
    int bytes = write_delta(mfd);
    unsigned char head[2] = {0xFF, static_cast<unsigned char>(type)};
    bytes += put_bytes(mfd, head, 2);
    bytes += midi_wrstring(mfd, text, NO);
    // A meta event cancels running status in a MIDI file, so the next channel message must bring
    // its own status byte.
    Status = 0;
    return bytes;
}

int pedswitch(int mfd, int down)
{
    int bytes = write_delta(mfd);
    // Example: with Channel 2, pedal down is B2 40 7F and pedal up is B2 40 00. The status byte is
    // written even when Status already holds it.
    unsigned char msg[3] = {static_cast<unsigned char>(0xB0 | (Channel & 0x0F)), 0x40,
                            static_cast<unsigned char>(down ? 0x7F : 0x00)};
    bytes += put_bytes(mfd, msg, 3);
    Status = msg[0];
    return bytes;
}

// ---- writing an item ----

int midi_item(STUFF *stuff_p, int mfd, int all)
{
    // A refused item returns 0 after its message, but 0 does not always mean refusal: an accepted
    // velocity list changes only the tables and writes no bytes either.
    const char *file = stuff_p->inputfile;
    int line = stuff_p->inputlineno;

    if (stuff_p->stuff_type == ST_PEDAL) {
        if (stuff_p->string == nullptr) {
            return 0;
        }
        // Being static, the three codes are looked up once, when the first pedal mark with a
        // string gets here.
        static const int Begped = pedal_code("begped");
        static const int Pedal = pedal_code("pedal");
        static const int Endped = pedal_code("endped");
        if (string_is_sym(stuff_p->string, Begped, FONT_MUSIC0)) {
            return pedswitch(mfd, YES);
        }
        if (string_is_sym(stuff_p->string, Endped, FONT_MUSIC0)) {
            return pedswitch(mfd, NO);
        }
        if (string_is_sym(stuff_p->string, Pedal, FONT_MUSIC0)) {
            // Only the pedal up is written here; Pedbounce records that this mark was more than a
            // plain release, which endped does not set.
            Pedbounce = YES;
            return pedswitch(mfd, NO);
        }
        pfatal("bad character in pedal string");
    }
    if (stuff_p->stuff_type != ST_MIDI || stuff_p->string == nullptr) {
        return 0;
    }

    // The directive's text begins after the two leading bytes of the string.
    const char *text = stuff_p->string + 2;
    const char *key = nullptr;
    const char *value = nullptr;
    int leng = 0;
    if (!getkeyword(text, &key, &leng, &value)) {
        l_warning(file, line, "midi directive not in keyword=value format");
        return 0;
    }
    const char *full = midi_keyword(key, leng);
    int kw = 0;
    // midi_keyword returns a name, not a number, so the name is looked up again to get a value for
    // the switch. Reaching NUM_KW means it has no entry in Keywords and is treated as
    // unrecognized.
    while (full != nullptr && kw < NUM_KW && std::strcmp(full, Keywords[kw]) != 0) {
        kw++;
    }
    if (full == nullptr || kw == NUM_KW) {
        l_warning(file, line, "unrecognized midi item '%s'\n", key);
        return 0;
    }
    const char *name = Keywords[kw];

    int bytes = 0;
    int num = 0;
    switch (kw) {
    case KW_program: {
        // The checks come before write_delta, because a delta with no event after it would leave
        // the track unreadable. The number is sent as typed, without the shift by one that a
        // channel gets.
        if (!number_value(value, 0, 127, name, stuff_p, &num)) {
            return 0;
        }
        if (all) {
            l_warning(file, line, "midi program cannot be used with 'all'");
            return 0;
        }
        bytes += write_delta(mfd);
        unsigned char msg[2] = {static_cast<unsigned char>(0xC0 | chan(all)),
                                static_cast<unsigned char>(num)};
        bytes += put_bytes(mfd, msg, 2);
        Status = msg[0];
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 0, 127);
        break;
    }
    case KW_tempo: {
        if (!number_value(value, 10, 1000, name, stuff_p, &num)) {
            return 0;
        }
        if (!all) {
            l_warning(file, line, "midi tempo can only be set using 'all'");
            return 0;
        }
        // Example: 120 beats a minute gives 500000 microseconds, 0x07A120, sent as 07 A1 20. The
        // lower limit of 10 rules out division by zero and gives at most 6000000, which fits the
        // three bytes of the message.
        Usec_per_quarter_note = static_cast<unsigned int>(60000000 / num);
        bytes += write_delta(mfd);
        unsigned char msg[6] = {0xFF, 0x51, 0x03,
                                static_cast<unsigned char>(Usec_per_quarter_note >> 16),
                                static_cast<unsigned char>(Usec_per_quarter_note >> 8),
                                static_cast<unsigned char>(Usec_per_quarter_note)};
        bytes += put_bytes(mfd, msg, 6);
        Status = 0;
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 10, 1000);
        break;
    }
    case KW_onvelocity:
    case KW_offvelocity: {
        int on = kw == KW_onvelocity;
        if (all) {
            l_warning(file, line, on ? "midi onvelocity cannot be used with 'all'"
                                     : "midi offvelocity cannot be used with 'all'");
            return 0;
        }
        // An on velocity starts at 1 because MIDI takes a note-on with velocity 0 as a note-off;
        // an off velocity may be 0.
        read_velocities(value, on ? Onvelocity : Offvelocity, on ? 1 : 0, name, stuff_p);
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), on ? 1 : 0,
                        127);
        break;
    }
    case KW_channel: {
        if (!number_value(value, 1, 16, name, stuff_p, &num)) {
            return 0;
        }
        if (all) {
            l_warning(file, line, "midi channel cannot be used with 'all'");
            return 0;
        }
        // Channels are typed from 1 to 16 but kept and sent from 0 to 15: channel 10 is stored as
        // 9 and written as FF 20 01 09. Later messages take their channel from this variable.
        Channel = static_cast<short>(num - 1);
        bytes += write_delta(mfd);
        unsigned char msg[4] = {0xFF, 0x20, 0x01, static_cast<unsigned char>(Channel)};
        bytes += put_bytes(mfd, msg, 4);
        Status = 0;
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 0, 127);
        break;
    }
    case KW_parameter: {
        int val = 0;
        // get_param has already given its message when it fails. Unlike program or channel, a
        // parameter may be used with 'all', and then goes out on channel 0.
        if (!get_param(value, file, line, &num, &val)) {
            return 0;
        }
        bytes += write_delta(mfd);
        unsigned char msg[3] = {static_cast<unsigned char>(0xB0 | chan(all)),
                                static_cast<unsigned char>(num),
                                static_cast<unsigned char>(val)};
        bytes += put_bytes(mfd, msg, 3);
        Status = msg[0];
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 0, 127);
        break;
    }
    case KW_hex:
        bytes += midihex(mfd, value, file, line);
        nix_til(stuff_p, name);
        break;
    case KW_text:
    case KW_copyright:
    case KW_name:
    case KW_instrument:
    case KW_marker:
    case KW_cue: {
        // The table is needed because the meta types skip 5: marker is the fifth of these keywords
        // but has type 6.
        static const int Types[] = {META_TEXT, META_COPYRIGHT, META_NAME, META_INSTRUMENT,
                                    META_MARKER, META_CUE};
        bytes += wr_meta(mfd, Types[kw - KW_text], value);
        nix_til(stuff_p, name);
        break;
    }
    case KW_seqnum: {
        if (!number_value(value, 0, 65535, name, stuff_p, &num)) {
            return 0;
        }
        bytes += write_delta(mfd);
        // The number goes out high byte first: 300 is sent as 01 2C. The limit of 65535 is what
        // two bytes can hold.
        unsigned char msg[5] = {0xFF, META_SEQNUM, 0x02, static_cast<unsigned char>(num >> 8),
                                static_cast<unsigned char>(num)};
        bytes += put_bytes(mfd, msg, 5);
        Status = 0;
        // This only warns: the event has already been written and stays in the track.
        if (GT(Absolute_time, Zero) || stuff_p->start.count != 0.0f) {
            l_warning(file, line,
                      "seqnum is only supposed to be at the very beginning of a song, at time zero");
        }
        nix_til(stuff_p, name);
        break;
    }
    case KW_port: {
        if (!number_value(value, 0, 127, name, stuff_p, &num)) {
            return 0;
        }
        bytes += write_delta(mfd);
        unsigned char msg[4] = {0xFF, 0x21, 0x01, static_cast<unsigned char>(num)};
        bytes += put_bytes(mfd, msg, 4);
        Status = 0;
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 0, 127);
        break;
    }
    case KW_chanpressure: {
        if (!number_value(value, 0, 127, name, stuff_p, &num)) {
            return 0;
        }
        bytes += write_delta(mfd);
        // Pressure applies to the whole channel, so the message has a single data byte and names
        // no key.
        unsigned char msg[2] = {static_cast<unsigned char>(0xD0 | chan(all)),
                                static_cast<unsigned char>(num)};
        bytes += put_bytes(mfd, msg, 2);
        Status = 0;
        process_to_list(stuff_p, name, static_cast<int>(Usec_per_quarter_note), 0, 127);
        break;
    }
    default:
        break;
    }
    return bytes;
}
