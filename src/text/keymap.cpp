// Keymaps: definition, lookup and the mapping of strings.
//
// Patterns and replacements are kept in a normalised form: STR_FONT and the
// character set of the string's font (1, 29, 57 or 85 for the text fonts,
// the font itself above them), then the text with every font change's
// argument replaced by its character set and music characters kept whole,
// up to the first other command.  So a pattern matches text in any font of
// the character set it was written in, and a replacement takes on the
// family and style of the text it replaces.
#include "text/keymap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

KEYMAP *Maplist_p = nullptr;
int Num_keymaps = 0;
int Curr_keymap = 0;
int Longest_pattern = 0;
int Keymap_used = 0;

namespace {

using UC = unsigned char;

constexpr int LAST_TEXT_FONT = 4 * NUM_STD_FONTS;  // 112: fonts above have no family

// For each slot, normalised pattern to entry index, so that a redefined
// pair is found without a search of the whole map.
std::vector<std::unordered_map<std::string, int>> Pattern_index;

// Fonts come in blocks of NUM_STD_FONTS, and the first font of a block stands for all of it. With
// 28 in a block, font 31 gives (30 / 28) * 28 + 1 = 29. Other values come back unchanged.
int charset(int font)
{
    if (font >= 1 && font <= LAST_TEXT_FONT)
        return ((font - 1) / NUM_STD_FONTS) * NUM_STD_FONTS + 1;
    return font;
}

// The backspace stack measures with the font's tables: only real fonts go on it.
void push(int ch, int font)
{
    if (font >= 1 && font < MAXFONTS)
        bs_push(ch, font);
}

// Normalised form of the text at p in `font`, at most `limit` bytes.
std::string normalize(const UC *p, int font, size_t limit)
{
    // Each item is checked against the limit before it is added, so the result never ends inside a
    // font change or music character. The two marker bytes are written whatever the limit, so the
    // size is at least 2.
    std::string out;
    out += static_cast<char>(STR_FONT);
    out += static_cast<char>(charset(font));
    while (*p != 0) {
        UC b = *p;
        if (b < 0xC0) {
            if (out.size() + 1 > limit)
                break;
            out += static_cast<char>(b);
            p++;
        } else if (b == STR_FONT && p[1] != 0) {
            if (out.size() + 2 > limit)
                break;
            out += static_cast<char>(STR_FONT);
            out += static_cast<char>(charset(p[1]));
            p += 2;
        } else if (is_music_cmd(b) && p[1] != 0 && p[2] != 0) {
            if (out.size() + 3 > limit)
                break;
            out.append(reinterpret_cast<const char *>(p), 3);
            p += 3;
        } else {
            break;
        }
    }
    return out;
}

std::string normalize(const char *text, int font)
{
    return normalize(reinterpret_cast<const UC *>(text), font, std::string::npos);
}

// Builds the slot table on the first new_keymap and does nothing later. All slots are allocated at
// once, so a KEYMAP pointer handed out early stays valid while more maps are added.
void init_keymaps()
{
    if (Maplist_p != nullptr)
        return;
    Maplist_p = new KEYMAP[MAX_KEYMAPS + 1];
    Pattern_index.assign(MAX_KEYMAPS + 1, {});
    Maplist_p[0].name = static_cast<char *>(std::calloc(1, 1));
    if (Maplist_p[0].name == nullptr)
        l_no_mem(__FILE__, __LINE__);
    std::fill(std::begin(Maplist_p[0].first_index), std::end(Maplist_p[0].first_index), -1);
    Maplist_p[0].prepared = 1;
    Num_keymaps = 1;
    Curr_keymap = 0;
}

// Byte order of the normalised patterns; when one is a prefix of the
// other the longer comes first, so that the first match found is the
// longest one.
bool comp_keymap(const KEYMAP_ENTRY &a, const KEYMAP_ENTRY &b)
{
    // The set marker is part of the bytes compared, so pairs are grouped by character set first
    // and by first glyph within it. In one set "abc" sorts before "ab", and both before "b".
    size_t n = std::min(a.pattern.size(), b.pattern.size());
    int c = std::memcmp(a.pattern.data(), b.pattern.data(), n);
    if (c != 0)
        return c < 0;
    return a.pattern.size() > b.pattern.size();
}

// Sorts and indexes each map that changed since the last call. It must run before find_match,
// because the first_index of a fresh map holds zeros, not -1.
void prepare_maps_for_searching()
{
    for (int slot = 0; slot < Num_keymaps; slot++) {
        KEYMAP &m = Maplist_p[slot];
        if (m.prepared)
            continue;
        std::sort(m.entries.begin(), m.entries.end(), comp_keymap);
        std::fill(std::begin(m.first_index), std::end(m.first_index), -1);
        // Running from the end leaves the lowest position for a glyph in the index, as each
        // earlier entry overwrites a later one. The index starts at character 32, so a pattern
        // beginning with 'a' (97) is entered at 65.
        for (int i = m.count - 1; i >= 0; i--) {
            const std::string &pat = m.entries[static_cast<size_t>(i)].pattern;
            if (pat.size() > 2 && is_glyph(static_cast<UC>(pat[2])))
                m.first_index[static_cast<UC>(pat[2]) - 32] = i;
        }
        // The index above now belongs to the sorted order.
        Pattern_index[static_cast<size_t>(slot)].clear();
        for (int i = 0; i < m.count; i++)
            Pattern_index[static_cast<size_t>(slot)][m.entries[static_cast<size_t>(i)].pattern] = i;
        m.prepared = 1;
    }
}

// The longest pair whose pattern matches the text at p, or null.
const KEYMAP_ENTRY *find_match(const KEYMAP *map, const UC *p, int font)
{
    if (!is_glyph(*p))
        return nullptr;
    int first = map->first_index[*p - 32];
    if (first < 0)
        return nullptr;
    std::string text = normalize(p, font, static_cast<size_t>(Longest_pattern));
    if (static_cast<UC>(text[0]) != STR_FONT)
        pfatal("in match() normalized string doesn't start with font as expected; got 0x%x and 0x%x",
               static_cast<UC>(text[0]), static_cast<UC>(text[1]));
    // Entries with this first glyph may lie apart, one run for each character set, so the scan
    // skips other glyphs instead of stopping at them. The comparison covers the set marker, which
    // rejects pairs of another set. Of two patterns that match the same text one is a prefix of
    // the other, so the first hit is the longest.
    for (int i = first; i < map->count; i++) {
        const KEYMAP_ENTRY &e = map->entries[static_cast<size_t>(i)];
        if (e.pattern.size() <= 2 || static_cast<UC>(e.pattern[2]) != *p)
            continue;
        if (e.pattern.size() <= text.size() &&
            std::memcmp(e.pattern.data(), text.data(), e.pattern.size()) == 0)
            return &e;
    }
    return nullptr;
}

// Appends a replacement re-based on the text font `*font_p`, which
// becomes the font the replacement leaves in effect.
void unnormalize(const std::string &repl, int *font_p, std::string &out)
{
    const int base = *font_p;
    int font = base;
    // normalize always writes the marker, so this step stays within the string. A replacement of
    // only those two bytes adds nothing, and the matched text disappears.
    const UC *p = reinterpret_cast<const UC *>(repl.c_str()) + 2;  // past the set marker
    while (*p != 0) {
        UC b = *p;
        if (b == STR_FONT) {
            // A set number becomes the font that has the same place in that set as the base font
            // has in its own. With base 31, the third font of set 29, a change to set 1 gives 31 +
            // 1 - 29 = 3. FONT_ZI and higher numbers are taken as they are.
            int f = p[1] >= FONT_ZI ? p[1] : base + p[1] - charset(base);
            out += static_cast<char>(STR_FONT);
            out += static_cast<char>(f);
            Fontinfo[font_index(f)].used = 1;
            font = f;
            p += 2;
        } else if (is_music_cmd(b)) {
            out.append(reinterpret_cast<const char *>(p), 3);
            bs_push(p[2], str2mfont(b));
            p += 3;
        } else {
            out += static_cast<char>(b);
            push(b, font);
            p++;
        }
    }
    *font_p = font;
}

bool has_keymap_mark(const char *s)
{
    // Steps by whole items, so an argument byte that happens to equal STR_KEYMAP is not mistaken
    // for a mark.
    for (const char *p = s; *p != '\0'; p = str_next_item(p))
        if (static_cast<UC>(*p) == STR_KEYMAP)
            return true;
    return false;
}

// The map a handle designates: slot handle - 1, the default map otherwise.
KEYMAP *map_of_handle(int handle)
{
    if (Maplist_p == nullptr)
        return nullptr;
    // The added one keeps slot 0 from putting a zero byte, the end of the string, after the mark.
    // Handle 0, which keymap_handle gives for an unknown name, leads to the empty default map, so
    // mapping stops there.
    if (handle >= 1 && handle <= Num_keymaps)
        return &Maplist_p[handle - 1];
    return &Maplist_p[0];
}

KEYMAP *keymap_value(const SSV *ssv_p, int kind)
{
    switch (kind) {
    case PRINTKEYMAP: return ssv_p->printkeymap;
    case LABELKEYMAP: return ssv_p->labelkeymap;
    case ENDINGKEYMAP: return ssv_p->endingkeymap;
    case REHEARSALKEYMAP: return ssv_p->rehearsalkeymap;
    case DEFAULTKEYMAP: return ssv_p->defaultkeymap;
    case WITHKEYMAP: return ssv_p->withkeymap;
    case TEXTKEYMAP: return ssv_p->textkeymap;
    case LYRICSKEYMAP: return ssv_p->lyricskeymap;
    default: pfatal("svp_map passed invalid parameter %d", kind);
    }
}

// The map in force for one kind of string on a staff (0: the score).
KEYMAP *kpvp_map(int staff, int kind)
{
    if (staff < 0 || staff > MAXSTAFFS)
        staff = 0;
    KEYMAP *map = keymap_value(svpath(staff, kind), kind);
    // A kind without a map of its own takes the default keymap, looked up separately because
    // another SSV may hold that parameter. The result can still be null, which map_string accepts.
    if (map == nullptr)
        map = svpath(staff, DEFAULTKEYMAP)->defaultkeymap;
    return map;
}

// Maps *string_p in place with the map of `kind` for `staff`.  The old
// string is not released: other records (and the parameter store) may
// still point at it.
void map_field(char **string_p, int staff, int kind, const char *file, int line)
{
    if (*string_p == nullptr)
        return;
    *string_p = map_string(*string_p, kpvp_map(staff, kind), file, line);
}

void map_ssv(SSV *ssv_p, const MAINLL *mll_p)
{
    // This SSV's parameters are put in force before its labels are mapped, so a label and a
    // labelkeymap set together work together. The used tests then limit the mapping to strings
    // this SSV sets itself.
    asgnssv(ssv_p);
    int staff = ssv_p->context == C_SCORE ? 0 : ssv_p->staffno;
    const char *file = mll_p->inputfile;
    int line = mll_p->inputlineno;
    if (ssv_p->used[LABEL] == 1)
        map_field(&ssv_p->label, staff, LABELKEYMAP, file, line);
    if (ssv_p->used[LABEL2] == 1)
        map_field(&ssv_p->label2, staff, LABELKEYMAP, file, line);
    if (ssv_p->used[BRACE] == 1 && ssv_p->bracelist != nullptr) {
        for (int i = 0; i < ssv_p->nbrace; i++) {
            map_field(&ssv_p->bracelist[i].label, staff, LABELKEYMAP, file, line);
            map_field(&ssv_p->bracelist[i].label2, staff, LABELKEYMAP, file, line);
        }
    }
    if (ssv_p->used[BRACKET] == 1 && ssv_p->bracklist != nullptr) {
        for (int i = 0; i < ssv_p->nbrack; i++) {
            map_field(&ssv_p->bracklist[i].label, staff, LABELKEYMAP, file, line);
            map_field(&ssv_p->bracklist[i].label2, staff, LABELKEYMAP, file, line);
        }
    }
}

bool is_mapped_stuff(const STUFF *st_p)
{
    switch (st_p->stuff_type) {
    case ST_MUSSYM: case ST_PEDAL: case ST_BEND: case ST_OCTAVE: case ST_MIDI:
        return false;
    default:
        break;
    }
    return st_p->modifier != MOD_CHORD && st_p->modifier != MOD_ANALYSIS &&
           st_p->modifier != MOD_FIGBASS;
}

void map_staff(STAFF *staff_p, const MAINLL *mll_p)
{
    int staff = staff_p->staffno;
    for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        if (st_p->string != nullptr && is_mapped_stuff(st_p))
            map_field(&st_p->string, staff, TEXTKEYMAP,
                      st_p->inputfile != nullptr ? st_p->inputfile : mll_p->inputfile,
                      st_p->inputlineno);
    }
    if (staff_p->syls_p != nullptr) {
        for (int v = 0; v < staff_p->nsyllists; v++) {
            for (GRPSYL *gs_p = staff_p->syls_p[v]; gs_p != nullptr; gs_p = gs_p->next)
                map_field(&gs_p->syllable, staff, LYRICSKEYMAP, gs_p->inputfile,
                          gs_p->inputlineno);
        }
    }
    for (int v = 0; v < MAXVOICES; v++) {
        for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
            if (gs_p->withlist == nullptr)
                continue;
            for (int w = 0; w < gs_p->nwith; w++)
                map_field(&gs_p->withlist[w], staff, WITHKEYMAP, gs_p->inputfile,
                          gs_p->inputlineno);
        }
    }
}

void map_bar(BAR *bar_p, const MAINLL *mll_p)
{
    if (bar_p == nullptr)
        return;
    // Only REH_STRING marks are mapped. The ending label needs no test, as map_field passes over
    // null.
    if (bar_p->reh_type == REH_STRING)
        map_field(&bar_p->reh_string, 0, REHEARSALKEYMAP, mll_p->inputfile, mll_p->inputlineno);
    map_field(&bar_p->endinglabel, 0, ENDINGKEYMAP, mll_p->inputfile, mll_p->inputlineno);
}

}  // namespace

void new_keymap(const char *name)
{
    if (name == nullptr)
        name = "";
    debug(2, "in new_keymap for %s", name);
    init_keymaps();
    int slot = 0;
    for (int i = 1; i < Num_keymaps; i++) {
        if (std::strcmp(Maplist_p[i].name, name) == 0) {
            slot = i;
            break;
        }
    }
    if (slot != 0) {
        l_warning(Curr_filename, yylineno, "Map name %s being redefined; using last", name);
    } else {
        // Num_keymaps counts the default map too, so with 100 named maps it is 101 and a further
        // new name is refused. A redefinition takes no slot and is still accepted then.
        if (Num_keymaps > MAX_KEYMAPS)
            l_ufatal(Curr_filename, yylineno, "Too many keymaps (%d maximum)", MAX_KEYMAPS);
        slot = Num_keymaps++;
        size_t len = std::strlen(name);
        Maplist_p[slot].name = static_cast<char *>(std::malloc(len + 1));
        if (Maplist_p[slot].name == nullptr)
            l_no_mem(__FILE__, __LINE__);
        std::memcpy(Maplist_p[slot].name, name, len + 1);
    }
    KEYMAP &m = Maplist_p[slot];
    // The slot is emptied but kept, so handles and pointers taken before a redefinition lead to
    // the new pairs. Longest_pattern is not lowered, since it only has to be no shorter than the
    // patterns in use.
    m.entries.clear();
    m.count = 0;
    m.prepared = 0;
    Pattern_index[static_cast<size_t>(slot)].clear();
    Curr_keymap = slot;
}

void add_to_keymap(char *pattern, char *replacement)
{
    // The grammar hands both strings over; the map keeps its own forms.
    struct Release {
        char *a, *b;
        ~Release() { std::free(a); std::free(b); }
    } release{pattern, replacement};

    if (Maplist_p == nullptr || Curr_keymap <= 0 || pattern == nullptr || replacement == nullptr ||
        pattern[0] == '\0' || pattern[1] == '\0' || replacement[0] == '\0' || replacement[1] == '\0')
        return;

    // Copied before fix_pat_rep_string works on the buffer, so the message about a redefined pair
    // can quote the letters as typed.
    std::string text = pattern + 2;
    for (char c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '=') {
            l_yyerror(Curr_filename, yylineno, "keymap pattern can only contain letters or =");
            return;
        }
    }
    // An empty pattern would match everywhere without consuming any text.
    if (text.empty()) {
        l_yyerror(Curr_filename, yylineno, "keymap pattern cannot be empty");
        return;
    }

    fix_pat_rep_string(pattern, static_cast<UC>(pattern[0]), static_cast<UC>(pattern[1]),
                       Curr_filename, yylineno, "keymap pattern");
    std::string pat = normalize(pattern + 2, static_cast<UC>(pattern[0]));
    fix_pat_rep_string(replacement, static_cast<UC>(replacement[0]),
                       static_cast<UC>(replacement[1]), Curr_filename, yylineno,
                       "keymap replacement");
    std::string repl = normalize(replacement + 2, static_cast<UC>(replacement[0]));
    if (pat.size() <= 2)
        return;  // nothing left of it after its conversion errors
    if (static_cast<int>(pat.size()) > Longest_pattern)
        Longest_pattern = static_cast<int>(pat.size());

    KEYMAP &m = Maplist_p[Curr_keymap];
    auto &index = Pattern_index[static_cast<size_t>(Curr_keymap)];
    // The key is the normalised form, so a pattern given in font 1 and again in font 3 is the same
    // pair: both fonts are in set 1.
    auto found = index.find(pat);
    if (found != index.end()) {
        l_yyerror(Curr_filename, yylineno, "redefinition of keymap named %s; using last",
                  text.c_str());
        // The pattern and its position stay as they are, so the map needs no new sort.
        KEYMAP_ENTRY &e = m.entries[static_cast<size_t>(found->second)];
        e.replacement = repl;
        e.repllen = static_cast<int>(repl.size());
        return;
    }
    KEYMAP_ENTRY e;
    // Both lengths are read before the strings are moved away, and the index takes e.pattern
    // before the entry moves into the vector. m.count is still the new entry's position at that
    // point.
    e.pattlen = static_cast<int>(pat.size());
    e.repllen = static_cast<int>(repl.size());
    e.pattern = std::move(pat);
    e.replacement = std::move(repl);
    index[e.pattern] = m.count;
    m.entries.push_back(std::move(e));
    m.count++;
    m.prepared = 0;
}

int keymap_handle(const char *name)
{
    if (Maplist_p == nullptr || name == nullptr)
        return 0;
    for (int i = 0; i < Num_keymaps; i++)
        if (std::strcmp(Maplist_p[i].name, name) == 0)
            return i + 1;
    l_yyerror(Curr_filename, yylineno, "map %s has not been defined", name);
    return 0;
}

KEYMAP *get_keymap(const char *name)
{
    if (Maplist_p == nullptr || name == nullptr)
        return nullptr;
    for (int i = 0; i < Num_keymaps; i++)
        if (std::strcmp(Maplist_p[i].name, name) == 0)
            return &Maplist_p[i];
    return nullptr;
}

const char *keymap_name(int index)
{
    if (Maplist_p == nullptr || index < 0 || index >= Num_keymaps)
        return "";
    return Maplist_p[index].name;
}

// Copies the string item by item, trying the longest pair of the current map at each position.
// Replacements go straight to the output and are not scanned again: with a to b and b to c, "a"
// becomes "b". The backspace stack is fed with the characters as they are written, not as they
// were read.
char *map_string(char *string, KEYMAP *map, const char *file, int line)
{
    if (string == nullptr || string[0] == '\0' || string[1] == '\0')
        return string;
    // Even without a usable map a marked string has to be walked, because the mark must be taken
    // out and may bring in a map that has pairs.
    const bool marked = has_keymap_mark(string + 2);
    if (!marked && (map == nullptr || map->count == 0))
        return string;
    if (Maplist_p != nullptr)
        prepare_maps_for_searching();

    std::string out(string, 2);
    int font = static_cast<UC>(string[0]);
    bool changed = false;
    bs_init(static_cast<int>(std::strlen(string + 2)));
    const UC *p = reinterpret_cast<const UC *>(string + 2);
    while (*p != 0) {
        UC b = *p;
        if (font >= 1 && font <= LAST_TEXT_FONT && map != nullptr && map->count > 0) {
            const KEYMAP_ENTRY *e = find_match(map, p, font);
            if (e != nullptr) {
                unnormalize(e->replacement, &font, out);
                // Normalising keeps the length of each item, so pattern bytes and text bytes
                // agree. A two-byte pattern text has a pattlen of 4 and moves p by 2.
                p += e->pattlen - 2;  // the text's bytes, without the set marker
                changed = true;
                continue;
            }
        }
        const UC *next = reinterpret_cast<const UC *>(
            str_next_item(reinterpret_cast<const char *>(p)));
        if (b < 0xC0) {
            out += static_cast<char>(b);
            push(b, font);
        } else if (b == STR_KEYMAP) {
            // The mark is dropped; from here on its map applies.
            map = map_of_handle(next - p == 2 ? p[1] : 1);
            changed = true;
        } else if (b == STR_BACKSPACE && next - p == 2) {
            // The argument of a backspace belongs to the character before it in the old text. A
            // replacement may have another width, so the value is taken from the stack again.
            out += static_cast<char>(STR_BACKSPACE);
            out += static_cast<char>(bs_pop(file, line, nullptr));
        } else {
            // Everything here is copied unchanged; the tests only keep the font and the backspace
            // stack in step with it. A page number pushes its argument, a music character its
            // third byte in the font its command selects.
            if (b == STR_FONT && next - p == 2)
                font = p[1];
            else if (b == STR_VERTICAL)
                push(STR_VERTICAL, font);
            else if ((b == STR_PAGENUM || b == STR_LASTPAGE) && next - p == 2)
                push(p[1], font);
            else if (is_music_cmd(b) && next - p == 3)
                bs_push(p[2], str2mfont(b));
            out.append(reinterpret_cast<const char *>(p), static_cast<size_t>(next - p));
        }
        if (next == p)
            break;
        p = next;
    }
    // Callers can compare pointers to see whether they got a new string, as map_print_str does
    // before it frees the old one. A recomputed backspace alone does not count as a change.
    if (!changed)
        return string;
    char *result = static_cast<char *>(std::malloc(out.size() + 1));
    if (result == nullptr)
        l_no_mem(__FILE__, __LINE__);
    std::memcpy(result, out.data(), out.size());
    result[out.size()] = '\0';
    return result;
}

char *map_print_str(char *string)
{
    if (string == nullptr)
        return string;
    char *mapped = map_string(string, kpvp_map(0, PRINTKEYMAP), Curr_filename, yylineno);
    if (mapped != string)
        std::free(string);
    return mapped;
}

// Meant to run once on a main list: strings are replaced in place with no sign that they were
// mapped, so a second pass would map the results again.
void map_all_strings()
{
    if (!Keymap_used)
        return;
    debug(2, "doing keymapping of strings; %d maps were defined", Num_keymaps);
    if (Maplist_p != nullptr)
        prepare_maps_for_searching();
    // Parameters start afresh and each SSV is applied when the walk reaches it, so a string is
    // mapped with the keymaps in force at its place in the list.
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            map_ssv(mll_p->u.ssv_p, mll_p);
            break;
        case S_STAFF:
            map_staff(mll_p->u.staff_p, mll_p);
            break;
        case S_LINE:
            map_field(&mll_p->u.line_p->string, 0, TEXTKEYMAP, mll_p->inputfile,
                      mll_p->inputlineno);
            break;
        case S_BAR:
            map_bar(mll_p->u.bar_p, mll_p);
            break;
        case S_CLEFSIG:
            map_bar(mll_p->u.clefsig_p->bar_p, mll_p);
            break;
        default:
            break;
        }
    }
}

void reset_keymaps()
{
    if (Maplist_p != nullptr) {
        // Names come from malloc and calloc but the table from new[], so each is released in its
        // own way. Unused slots hold a null name, which free accepts. KEYMAP pointers kept
        // elsewhere, as in an SSV, must not be used after this.
        for (int i = 0; i < MAX_KEYMAPS + 1; i++)
            std::free(Maplist_p[i].name);
        delete[] Maplist_p;
    }
    Maplist_p = nullptr;
    Pattern_index.clear();
    Num_keymaps = 0;
    Curr_keymap = 0;
    Longest_pattern = 0;
    Keymap_used = 0;
}
