// Tuning maps: the distinct notes of each section of the piece, their exact
// frequencies and the keys they are played on, and the MIDI Tuning Standard
// messages that retune those keys.
#include "midi/miditune.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/accidentals.h"
#include "core/acctable.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "midi/midi.h"
#include "midi/midinotes.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// One distinct note of a section.
struct MAPENTRY {
    unsigned char octave = 0;
    unsigned char letter = 0;
    char acclist[8] = {};
    unsigned char notenum = 0;  // the key it is played on
    float freq = 0;             // Hz
};

// The maps by section, each in order of octave, letter and accidentals.
std::vector<std::vector<MAPENTRY>> Accmap_p;
int Curmapidx = 0;
int Lastmapidx = 0;
// The keys given out in the map being built.
bool Notenum_used[MAXMAPENTRIES];
// Frequencies of a..g in octave 0.
float White_freq[7];

constexpr int NUM_DEF_ACCS = 5;
constexpr float MIN_FREQ = 8.1758f;
constexpr float MAX_FREQ = 13289.73f;

// The ordering of entries: octave, then letter, then the accidental list
// byte by byte.
int comp_exact(const MAPENTRY &a, const MAPENTRY &b)
{
    if (a.octave != b.octave) {
        return a.octave < b.octave ? -1 : 1;
    }
    if (a.letter != b.letter) {
        return a.letter < b.letter ? -1 : 1;
    }
    return std::memcmp(a.acclist, b.acclist, sizeof(a.acclist));
}

// Index of the entry equal to key, or -1; *insert_p gets where it belongs.
int find_entry(const std::vector<MAPENTRY> &map, const MAPENTRY &key, size_t *insert_p)
{
    size_t low = 0;
    size_t high = map.size();
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (comp_exact(map[mid], key) < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (insert_p != nullptr) {
        *insert_p = low;
    }
    if (low < map.size() && comp_exact(map[low], key) == 0) {
        return static_cast<int>(low);
    }
    return -1;
}

// The accidental list in force for a note, as the key numbers find it: its
// own, else the one stored for its raw key (stored when accidentals carry
// or the note is tied); an empty result is a natural.
void find_note_acclist(char *acclist, int staffno, const NOTE *note_p, int raw)
{
    if (raw < 0 || raw >= NUM_MIDI_KEYS) {
        pfatal("raw key %d out of range in find_note_acclist", raw);
    }
    if (has_accs(note_p->acclist)) {
        std::memcpy(acclist, note_p->acclist, 8);
        if (svpath(staffno, CARRYACCS)->carryaccs == 1 || note_p->tie) {
            std::memcpy(Accidental_map[raw], note_p->acclist, 8);
        }
    } else {
        std::memcpy(acclist, Accidental_map[raw], 8);
    }
    if (!has_accs(acclist)) {
        standard_to_acclist('n', acclist);
    }
}

int letter_index(int letter)
{
    if (letter < 'a' || letter > 'g') {
        pfatal("invalid note letter %d in tuning map", letter);
    }
    return letter - 'a';
}

const char *acc_name(int font, int code)
{
    const char *name = get_charname(code, font);
    return name != nullptr ? name : "?";
}

// Adds the notes of one voice of one measure to the map being built.  The
// accidental state follows the notes as the writer will play them: a tie
// holds the key (and the accidental it began with) until the next note
// group, which continues it or ends it; an accidental held back for a key
// takes effect when the note on it ends.  So every note finds, while
// written, the entry made for it here.
void populate_map(GRPSYL *gs_p, int staffno, const ACC_ENTRY *ctx_accs, int nctx,
                  const ACC_ENTRY *def_accs)
{
    std::vector<MAPENTRY> &map = Accmap_p[static_cast<size_t>(Curmapidx)];
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpcont != NOTES) {
            continue;
        }
        std::vector<int> raws(static_cast<size_t>(gs_p->nnotes));
        bool continued[NUM_MIDI_KEYS] = {};
        for (int n = 0; n < gs_p->nnotes; n++) {
            raws[static_cast<size_t>(n)] = get_raw_notenum(&gs_p->notelist[n], gs_p->inputfile,
                                                           gs_p->inputlineno, staffno);
            continued[raws[static_cast<size_t>(n)]] = true;
        }
        for (int k = 0; k < NUM_MIDI_KEYS; k++) {
            if (Tie_table[k] != 0 && !continued[k]) {
                Tie_table[k] = 0;
                end_note_accidental(k);
            }
        }
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *note_p = &gs_p->notelist[n];
            int raw = raws[static_cast<size_t>(n)];
            Tie_table[raw] = 0;
            MAPENTRY key;
            key.octave = static_cast<unsigned char>(note_p->octave);
            key.letter = static_cast<unsigned char>(note_p->letter);
            find_note_acclist(key.acclist, staffno, note_p, raw);
            size_t at = 0;
            if (find_entry(map, key, &at) >= 0) {
                continue;
            }
            if (map.size() >= MAXMAPENTRIES) {
                l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                         "too many unique note/accidental combinations have been used; only "
                         "%d combinations are allowed in one section of the piece; reset one of "
                         "the parameters a4freq, tuning, or acctable before this place (even if "
                         "to the same value as before) to clear the table",
                         MAXMAPENTRIES);
            }
            key.freq = get_freq(note_p, key.acclist, ctx_accs, nctx, def_accs, gs_p->inputfile,
                                gs_p->inputlineno);
            double c0 = White_freq[letter_index('c')];
            int k = static_cast<int>(std::log(key.freq / (c0 / 2.0)) * 12.0 / std::log(2.0) + 0.5);
            if (k < 0 || k >= MAXMAPENTRIES || Notenum_used[k]) {
                k = 0;
                while (k < MAXMAPENTRIES && Notenum_used[k]) {
                    k++;
                }
                if (k == MAXMAPENTRIES) {
                    pfatal("can't find any empty slot in Accmap_p[%d]", Curmapidx);
                }
            }
            Notenum_used[k] = true;
            key.notenum = static_cast<unsigned char>(k);
            map.insert(map.begin() + static_cast<long>(at), key);
        }
        for (int n = 0; n < gs_p->nnotes; n++) {
            const NOTE *note_p = &gs_p->notelist[n];
            int raw = raws[static_cast<size_t>(n)];
            if ((note_p->tie || gs_p->tie) && note_p->tied_to_voice == 0) {
                Tie_table[raw] = 1;
            } else {
                end_note_accidental(raw);
            }
        }
    }
}

bool sets_tuning(const SSV *ssv_p)
{
    return ssv_p->used[A4FREQ] || ssv_p->used[TUNING] || ssv_p->used[ACCTABLE];
}

// Applies the SSV records from mll_p up to the next STAFF record; returns
// that record, or NULL at the end of the list.
MAINLL *apply_to_staff(MAINLL *mll_p)
{
    for (; mll_p != nullptr && mll_p->str != S_STAFF; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        }
    }
    return mll_p;
}

// The state of one track that runs on across a section end: its octave
// marks, and the keys held by ties with the accidentals in force on them.
struct OCTSTATE {
    int adjust = 0;
    int bars = 0;
    float count = 0;
    bool started = false;
    short tie_table[NUM_MIDI_KEYS] = {};
    char accidental_map[NUM_MIDI_KEYS][8] = {};
    char deferred_acc[NUM_MIDI_KEYS][8] = {};
};

void print_map(int index)
{
    debug(512, "=========== Map %d =============\n", index);
    for (const MAPENTRY &e : Accmap_p[static_cast<size_t>(index)]) {
        std::string names;
        for (int i = 0; i < 8 && e.acclist[i] != 0; i += 2) {
            names += acc_name(static_cast<unsigned char>(e.acclist[i]),
                              static_cast<unsigned char>(e.acclist[i + 1]));
            names += " ";
        }
        debug(512, "oct=%d let=%c notenum=%03d freq=%.4f\tacclist=%s\n", e.octave, e.letter,
              e.notenum, static_cast<double>(e.freq), names.c_str());
    }
}

} // namespace

// ---- frequencies ----

void set_white_freq()
{
    double a = Score.a4freq / 16.0;
    double r;
    if (Score.tuning == 1) {
        r = 1.5;
    } else if (Score.tuning == 2) {
        r = std::pow(5.0, 0.25);
    } else {
        r = std::pow(2.0, 7.0 / 12.0);
    }
    double e = a * r / 2.0;
    double b = e * r;
    double d = a / r;
    double g = d / r * 2.0;
    double c = g / r;
    double f = c / r * 2.0;
    const double freqs[7] = {a, b, c, d, e, f, g};
    for (int i = 0; i < 7; i++) {
        White_freq[i] = static_cast<float>(freqs[i]);
    }
}

float white_freq(int letteridx)
{
    if (letteridx < 0 || letteridx > 6) {
        pfatal("bad letter index %d in white_freq", letteridx);
    }
    return White_freq[letteridx];
}

void set_up_def_accs(ACC_ENTRY *def_accs)
{
    for (int i = 0; i < NUM_DEF_ACCS; i++) {
        def_accs[i] = ACC_ENTRY{};
        def_accs[i].font = FONT_MUSIC0;
        def_accs[i].code = 55 + i;
        set_default_acc_offsets(&def_accs[i]);
    }
}

float get_freq(const NOTE *note_p, const char *acclist, const ACC_ENTRY *ctx_accs, int nctx,
               const ACC_ENTRY *def_accs, const char *file, int line)
{
    int li = letter_index(note_p->letter);
    double f = White_freq[li] * std::pow(2.0, note_p->octave);
    for (int i = 0; i < 8 && acclist[i] != 0; i += 2) {
        int font = static_cast<unsigned char>(acclist[i]);
        int code = static_cast<unsigned char>(acclist[i + 1]);
        double ratio = -1.0;
        for (int c = 0; c < nctx; c++) {
            if (ctx_accs[c].font == font && ctx_accs[c].code == code) {
                ratio = ctx_accs[c].offsets[li];
                break;
            }
        }
        if (ratio <= 0.0) {
            for (int c = 0; c < NUM_DEF_ACCS; c++) {
                if (def_accs[c].font == font && def_accs[c].code == code) {
                    ratio = def_accs[c].offsets[li];
                    break;
                }
            }
        }
        if (ratio <= 0.0) {
            if (Score.acctable != nullptr) {
                l_ufatal(file, line,
                         "accidental %s on note %c%d has no value defined in accidentals "
                         "context \"%s\" for note \"%c\"",
                         acc_name(font, code), note_p->letter, note_p->octave, Score.acctable,
                         note_p->letter);
            }
            l_ufatal(file, line,
                     "accidental %s on note %c%d is not defined; use an accidentals context to "
                     "define it",
                     acc_name(font, code), note_p->letter, note_p->octave);
        }
        f *= ratio;
    }
    if (f < MIN_FREQ || f > MAX_FREQ) {
        l_ufatal(file, line, "frequency %f of note \"%c%d\" is out of range; must be between %f and %f",
                 f, note_p->letter, note_p->octave, static_cast<double>(MIN_FREQ),
                 static_cast<double>(MAX_FREQ));
    }
    return static_cast<float>(f);
}

void freq2tuningval(float freq, unsigned char *bytes)
{
    float base = static_cast<float>(440.0 / std::pow(2.0, 0.75) / 32.0);
    float s = static_cast<float>(std::log(freq / base) * 12.0 / std::log(2.0)) +
              static_cast<float>(std::pow(2.0, -15.0));
    if (!(s >= 0.0f)) {
        s = 0.0f;
    }
    if (s >= 128.0f) {
        // Above the top key the message can name: hold it at the top.
        bytes[0] = bytes[1] = bytes[2] = 0x7F;
        return;
    }
    int b1 = static_cast<int>(s);
    float r = (s - static_cast<float>(b1)) * 128.0f;
    int b2 = static_cast<int>(r);
    int b3 = static_cast<int>((r - static_cast<float>(b2)) * 128.0f);
    bytes[0] = static_cast<unsigned char>(std::min(b1, 127));
    bytes[1] = static_cast<unsigned char>(std::min(std::max(b2, 0), 127));
    bytes[2] = static_cast<unsigned char>(std::min(std::max(b3, 0), 127));
}

// ---- the maps ----

void gen_tuning_maps(int ntracks, const short *staffs, const short *vindexes)
{
    Accmap_p.clear();
    std::vector<OCTSTATE> octstate(static_cast<size_t>(std::max(ntracks, 0)));
    initstructs();
    MAINLL *start_p = apply_to_staff(Mainllhc_p);
    int index = 0;
    for (;;) {
        // At most 127 maps: the last index is kept free.
        if (index >= MAXMAPS - 1) {
            ufatal("parameters a4freq, tuning, and acctable have changed too many times; can "
                   "change in only %d places",
                   MAXMAPS);
        }
        debug(512, "generating MIDI note map %d", index);
        Accmap_p.emplace_back();
        Curmapidx = index;
        set_white_freq();
        const ACC_ENTRY *ctx_accs = nullptr;
        int nctx = 0;
        if (Score.acctable != nullptr) {
            const ACC_TABLE *t_p = Acc_contexts_list_p;
            while (t_p != nullptr && std::strcmp(t_p->name, Score.acctable) != 0) {
                t_p = t_p->next;
            }
            if (t_p == nullptr) {
                pfatal("parameter acctable=%s but cannot find that accidentals context",
                       Score.acctable);
            }
            ctx_accs = t_p->info;
            nctx = t_p->count;
        }
        ACC_ENTRY def_accs[NUM_DEF_ACCS];
        set_up_def_accs(def_accs);
        std::memset(Notenum_used, 0, sizeof(Notenum_used));

        // The section ends at the next record that changes the tuning.
        MAINLL *end_p = start_p;
        while (end_p != nullptr && !(end_p->str == S_SSV && sets_tuning(end_p->u.ssv_p))) {
            end_p = end_p->next;
        }

        savessvstate();
        for (int t = 0; t < ntracks && start_p != nullptr; t++) {
            restoressvstate();
            int s = staffs[t];
            int v = vindexes[t];
            if (s < 1 || s > MAXSTAFFS || v < 0 || v >= MAXVOICES) {
                pfatal("bad track %d (staff %d voice %d) in gen_tuning_maps", t, s, v + 1);
            }
            // Octave marks may run on across a section end.
            OCTSTATE &os = octstate[static_cast<size_t>(t)];
            if (os.started) {
                std::memcpy(Tie_table, os.tie_table, sizeof(Tie_table));
                std::memcpy(Accidental_map, os.accidental_map, sizeof(Accidental_map));
                std::memcpy(Deferred_acc, os.deferred_acc, sizeof(Deferred_acc));
            } else {
                init_tie_table();
                os.started = true;
            }
            Octave_adjust[s][v] = os.adjust;
            Octave_bars[s][v] = os.bars;
            Octave_count[s][v] = os.count;
            for (MAINLL *mll_p = start_p; mll_p != end_p; mll_p = mll_p->next) {
                if (mll_p->str == S_SSV) {
                    asgnssv(mll_p->u.ssv_p);
                    continue;
                }
                if (mll_p->str != S_STAFF || mll_p->u.staff_p->staffno != s
                    || !staff_audible(s)) {
                    continue;
                }
                STAFF *staff_p = mll_p->u.staff_p;
                GRPSYL *gs_p = staff_p->groups_p[v];
                if (gs_p == nullptr) {
                    continue;
                }
                if (gs_p->basictime < -1) {
                    skip_octave_bars(s, -gs_p->basictime - 1);
                    continue;
                }
                octave_transpose(staff_p, mll_p, v, YES);
                init_accidental_map(s);
                populate_map(gs_p, s, ctx_accs, nctx, def_accs);
            }
            os.adjust = Octave_adjust[s][v];
            os.bars = Octave_bars[s][v];
            os.count = Octave_count[s][v];
            std::memcpy(os.tie_table, Tie_table, sizeof(Tie_table));
            std::memcpy(os.accidental_map, Accidental_map, sizeof(Accidental_map));
            std::memcpy(os.deferred_acc, Deferred_acc, sizeof(Deferred_acc));
        }
        restoressvstate();
        if (debug_on(512)) {
            print_map(index);
        }
        index++;
        if (end_p == nullptr) {
            break;
        }
        // The next section starts after the tuning changes.  A change after
        // the last STAFF record still gets its (empty) map, since the writer
        // steps to the next map at every such change.
        for (MAINLL *m_p = start_p; m_p != end_p; m_p = m_p->next) {
            if (m_p->str == S_SSV) {
                asgnssv(m_p->u.ssv_p);
            }
        }
        start_p = apply_to_staff(end_p);
    }
    Lastmapidx = index;
    Curmapidx = 0;
}

int find_note_number(int staffno, NOTE *note_p, int raw)
{
    if (Curmapidx < 0 || Curmapidx >= Lastmapidx) {
        pfatal("bad index %d in set_map_index", Curmapidx);
    }
    MAPENTRY key;
    key.octave = static_cast<unsigned char>(note_p->octave);
    key.letter = static_cast<unsigned char>(note_p->letter);
    find_note_acclist(key.acclist, staffno, note_p, raw);
    const std::vector<MAPENTRY> &map = Accmap_p[static_cast<size_t>(Curmapidx)];
    int at = find_entry(map, key, nullptr);
    if (at < 0) {
        pfatal("can't find accidentals for note %c%d", note_p->letter, note_p->octave);
    }
    return map[static_cast<size_t>(at)].notenum;
}

void set_map_index(int index)
{
    if (index < 0 || index >= Lastmapidx) {
        pfatal("bad index %d in set_map_index", index);
    }
    Curmapidx = index;
}

int notemap_size(int index)
{
    if (index < 0 || index >= Lastmapidx) {
        pfatal("invalid map index %d passed to notemap_size", index);
    }
    return static_cast<int>(Accmap_p[static_cast<size_t>(index)].size());
}

int notefreq(int index, int entry, float *freq_p)
{
    int n = notemap_size(index);
    if (entry < 0 || entry >= n) {
        pfatal("invalid entry %d of map %d", entry, index);
    }
    const MAPENTRY &e = Accmap_p[static_cast<size_t>(index)][static_cast<size_t>(entry)];
    *freq_p = e.freq;
    return e.notenum;
}

int out_notemap(int mfd, int index)
{
    set_map_index(index);
    const std::vector<MAPENTRY> &map = Accmap_p[static_cast<size_t>(index)];
    size_t total = map.size();
    int bytes = 0;
    size_t done = 0;
    // The count is one data byte: a full map of 128 goes out as 127 and 1.
    do {
        size_t n = std::min<size_t>(total - done, 127);
        if (done > 0) {
            bytes += wr_varlength(mfd, 0);
        }
        unsigned char head[1] = {0xF0};
        bytes += midiwrite(mfd, head, 1);
        bytes += wr_varlength(mfd, static_cast<long long>(4 * n + 7));
        unsigned char intro[6] = {0x7F, 0x7F, 0x08, 0x02, 0x00, static_cast<unsigned char>(n)};
        bytes += midiwrite(mfd, intro, 6);
        for (size_t i = done; i < done + n; i++) {
            unsigned char entry[4];
            entry[0] = map[i].notenum;
            freq2tuningval(map[i].freq, entry + 1);
            bytes += midiwrite(mfd, entry, 4);
        }
        unsigned char tail[1] = {0xF7};
        bytes += midiwrite(mfd, tail, 1);
        done += n;
    } while (done < total);
    Status = 0;
    return bytes;
}
