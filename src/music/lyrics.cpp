// Lyrics: each verse string of a lyrics line is split into one syllable per
// element of the line's rhythm template, for every staff and verse the line
// names; the lists are collected per staff until the bar line hangs them on
// the measure's STAFF records.

#include "music/lyrics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/options.h"
#include "core/place.h"
#include "core/range.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "input/assign.h"
#include "input/gram_state.h"
#include "music/grpsyl.h"
#include "music/map.h"
#include "text/istring.h"
#include "text/measure.h"

// Stays 0 until set_maxverses adds the sizes of the three verse number lists; nothing else in
// these functions changes it.
int Maxverses = 0;
// Set together with Derive_voice, and only when derive_lyrtime succeeds. lyr_mismatch reads a
// negative value as "the time values were typed on the line" and then leaves the source of the
// rhythm out of its message.
short Derive_staff = -1;
short Derive_voice = -1;

namespace {

// One verse of one staff in the current measure.
struct LYRINFO {
    // The place is part of what makes an entry unique: the same verse may stand both above and
    // below one staff, as two entries.
    short place = 0;
    short verse = 0;
    // Owned by this entry until attach_lyrics2staffs hands the list to the STAFF record; deleting
    // a LYRINFO does not touch it.
    GRPSYL *lyrics_p = nullptr;
    LYRINFO *next = nullptr;
};

// The lyric font and size in force at the end of the previous string of a
// staff, verse and place (and whether the line named "all" staffs).
struct LYRFONTSIZE {
    short staffno = 0;
    short verse = 0;
    char place = 0;
    char font = 0;
    char size = 0;
    // Part of the search key, so a line for "all" staffs and a line naming the staff itself keep
    // separate running fonts for the same verse and place.
    char all = 0;
    LYRFONTSIZE *next = nullptr;
};

// Verse numbers are kept in shorts.
constexpr int MAXVERSENUM = 32767;
// Longest main part of one syllable.
constexpr size_t MAXSYLLEN = 8192;

// Indexed by staff number from 1. Each list is kept in ascending verse order, which both the
// insertion and the duplicate test in assoc_lyr2staff rely on, and it is emptied when the measure
// is attached.
LYRINFO *Lyr_tbl[MAXSTAFFS + 1] = {};
// Unlike Lyr_tbl, these lists outlive the measure: a font change inside one measure's string has
// to carry on into the string of the next measure.
LYRFONTSIZE *Lyrfontsizeinfo_p[MAXSTAFFS + 1] = {};
// The last verse number used per staff and place_index; 0 means none yet, so the next unnumbered
// string becomes verse 1.
short Prev_verse_num[MAXSTAFFS + 1][3] = {};
// Each list holds a verse number at most once, because vno_used searches before it adds;
// set_maxverses can therefore count verses by taking the sizes.
std::vector<short> Above_vnumbers_used, Below_vnumbers_used, Between_vnumbers_used;

// A message of this service: an error, or only a warning when a MIDI file
// is made (the lyrics then matter only for their timing).
void lyr_error(const char *file, int line, const char *fmt, ...) QEV_PRINTF(3, 4);
void lyr_error(const char *file, int line, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf, which only measures, uses up ap, so the second pass needs its own copy
    // taken beforehand.
    va_copy(ap2, ap);
    int len = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    // A negative length, meaning the formatting failed, gives an empty message instead of a huge
    // size.
    std::string msg(len > 0 ? static_cast<size_t>(len) : 0, '\0');
    if (len > 0) {
        // The size is given as one more than the string's length, so the terminator falls on the
        // null that std::string already keeps behind its text.
        std::vsnprintf(msg.data(), msg.size() + 1, fmt, ap2);
    }
    va_end(ap2);
    if (Doing_MIDI) {
        // The finished text goes through "%s", so that a percent sign in it is not taken as a
        // conversion.
        l_warning(file, line, "%s", msg.c_str());
    } else {
        l_yyerror(file, line, "%s", msg.c_str());
    }
}

// Index of a place in the per-place tables; unknown counts as below.
int place_index(int place)
{
    if (place == PL_ABOVE) {
        return 0;
    }
    if (place == PL_BETWEEN) {
        return 2;
    }
    return 1;
}

// The word is "few" when next_syl finds no text for an element and "many" when assoc_lyr2staff has
// text left after the last element. With a derived rhythm the message names the staff and voice,
// since the user never typed those time values.
void lyr_mismatch(const char *word)
{
    if (Derive_staff < 0) {
        lyr_error(Curr_filename, yylineno, "too %s syllables in string", word);
    } else {
        lyr_error(Curr_filename, yylineno,
                  "too %s syllables in lyrics string (Note: time values were derived from "
                  "staff %d voice %d)",
                  word, Derive_staff, Derive_voice);
    }
}

// The font record of a staff, verse, place and all flag; a new one starts
// with the lyric font and size in force.
LYRFONTSIZE *getlyrfontsize(int staff, int verse, int place, int all)
{
    // An existing record wins over the parameters now in force. That is what carries a font across
    // measures, and it is why setlyrfont and setlyrsize have to rewrite the records when a
    // parameter changes.
    for (LYRFONTSIZE *f_p = Lyrfontsizeinfo_p[staff]; f_p != nullptr; f_p = f_p->next) {
        if (f_p->verse == verse && f_p->place == place && f_p->all == all) {
            return f_p;
        }
    }
    LYRFONTSIZE *f_p = new LYRFONTSIZE{};
    f_p->staffno = static_cast<short>(staff);
    f_p->verse = static_cast<short>(verse);
    f_p->place = static_cast<char>(place);
    f_p->all = static_cast<char>(all);
    if (all) {
        // The stored font is one number, family plus style. An "all" record takes both from the
        // score, any other from the values in force for its staff.
        f_p->font = static_cast<char>(Score.lyricsfamily + Score.lyricsfont);
        f_p->size = static_cast<char>(Score.lyricssize);
    } else {
        int family = svpath(staff, LYRICSFONTFAMILY)->lyricsfamily;
        int font = svpath(staff, LYRICSFONT)->lyricsfont;
        f_p->font = static_cast<char>(family + font);
        f_p->size = static_cast<char>(svpath(staff, LYRICSSIZE)->lyricssize);
    }
    f_p->next = Lyrfontsizeinfo_p[staff];
    Lyrfontsizeinfo_p[staff] = f_p;
    return f_p;
}

void updlyrfontsize(LYRFONTSIZE *f_p, int font, int size)
{
    f_p->font = static_cast<char>(font);
    f_p->size = static_cast<char>(size);
}

unsigned char byte_at(const char *p)
{
    // The cast makes bytes of 0x80 and above positive where plain char is signed; without it,
    // comparisons with the command codes and with 0xC0 would go wrong.
    return static_cast<unsigned char>(*p);
}

// Takes the item at *p_p (a character, or a command byte with its argument
// bytes) into out, tracking the running font and size.
void take_item(const char **p_p, std::string &out, int *font_p, int *size_p)
{
    const char *p = *p_p;
    unsigned char b = byte_at(p);
    int len = str_cmd_len(b);
    // A byte with no positive command length counts as a single byte, so each call moves forward
    // and the loops that call it come to an end.
    if (len <= 0) {
        len = 1;
    }
    // The test of the next byte keeps a command at the very end of the text from reading its
    // argument out of the terminator.
    if (b == STR_FONT && p[1] != '\0') {
        int font = byte_at(p + 1);
        *font_p = font;
        if (font < 1 || font > 28) {
            len = 3;  // a font used for one character: its code follows
        }
    } else if (b == STR_SIZE && p[1] != '\0') {
        *size_p = byte_at(p + 1);
    }
    // The null test ends the copy early when a command is cut short, so p never passes the end of
    // the text.
    for (int i = 0; i < len && *p != '\0'; i++, p++) {
        out += *p;
    }
    *p_p = p;
}

// A tag at *p_p binds its name to the syllable's coordinates and is dropped.
void take_tag(const char **p_p, float *c)
{
    // The tag's name starts right after the tag byte and runs to STR_END_TAG, or to the end of the
    // text when no end byte follows; in that case *p_p is left on the terminator.
    const char *start = *p_p + 1;
    const char *end = start;
    while (*end != '\0' && byte_at(end) != STR_END_TAG) {
        end++;
    }
    std::string name(start, static_cast<size_t>(end - start));
    // The symbol is tied to the coordinate array of the group itself, not to a copy, so the group
    // has to stay at its address for as long as the symbol is used.
    addsym(name.c_str(), c, CT_GRPSYL);
    *p_p = (*end != '\0') ? end + 1 : end;
}

// An angle-bracket part from after its opening up to and over its '>';
// returns false when the text ended first.
bool take_bracket_part(const char **p_p, std::string &out, int *font_p, int *size_p, float *c)
{
    const char *p = *p_p;
    // Blanks, hyphens and underscores have no special meaning in here: only '>' or the end of the
    // text stops the loop. Tags add nothing to the output.
    while (*p != '\0' && *p != '>') {
        if (byte_at(p) == STR_TAG) {
            take_tag(&p, c);
        } else {
            take_item(&p, out, font_p, size_p);
        }
    }
    bool closed = (*p == '>');
    if (closed) {
        p++;
    }
    *p_p = p;
    return closed;
}

// The next syllable from *text_p_p, whose running font and size are
// *font_p and *size_p; sets *sylposition_p when a position is given.
char *next_syl(const char **text_p_p, int *font_p, int *size_p, short *sylposition_p,
               int staffno, float *c)
{
    const char *p = *text_p_p;
    // The result has to begin with the font and size in force before this syllable, while *font_p
    // and *size_p move on with the changes inside it; hence the copies before any parsing.
    int start_font = *font_p;
    int start_size = *size_p;
    std::string out;

    while (*p == ' ') {
        p++;
    }

    // Leading part.
    if (*p == '<') {
        p++;
        // A caret after '<' chooses another start marker. do_sylwidth later uses the two markers
        // to report caret parts for placement and plain parts for printing.
        if (*p == '^') {
            out += static_cast<char>(STR_LYR_PRE_CARET);
            p++;
        } else {
            out += static_cast<char>(STR_LYR_PRE);
        }
        if (!take_bracket_part(&p, out, font_p, size_p, c)) {
            lyr_error(Curr_filename, yylineno, "missing '>' in lyric");
        }
        // The end marker is written even when '>' was not found, so that do_sylwidth always sees
        // the leading part closed.
        out += static_cast<char>(STR_LYR_PRE_END);
    }

    // Position.
    if (*p == '|') {
        *sylposition_p = svpath(staffno, SYLPOSITION)->sylposition;
        p++;
    } else {
        // The number is read with a separate pointer, and p moves only if '|' follows the digits.
        // "-5|la" sets the position to -5 and leaves "la", while "12" or a lone "-" stays in place
        // as text of the syllable.
        const char *q = p;
        int sign = 1;
        if (*q == '-' || *q == '+') {
            sign = (*q == '-') ? -1 : 1;
            q++;
        }
        if (*q >= '0' && *q <= '9') {
            long value = 0;
            while (*q >= '0' && *q <= '9') {
                // Further digits are read but not added once the value reaches 100000. The largest
                // possible result is 99999 * 10 + 9 = 999999, so a long run of digits can't
                // overflow.
                if (value < 100000) {
                    value = value * 10 + (*q - '0');
                }
                q++;
            }
            if (*q == '|') {
                // Kept clear of the "not set" value and within a short.
                if (value >= NOTSET) {
                    value = NOTSET - 1;
                }
                *sylposition_p = static_cast<short>(sign * value);
                p = q + 1;
            }
        }
    }

    // Main part, then a trailing part.
    size_t main_start = out.size();
    bool post = false;
    // A main part that reaches the limit simply ends; what is left of it becomes the text of the
    // next syllable.
    while (*p != '\0' && out.size() - main_start < MAXSYLLEN) {
        unsigned char b = byte_at(p);
        if (b == ' ' || b == '\t') {
            break;
        }
        // The hyphen or underscore stays in the syllable and also ends it: "hal-le" gives "hal-"
        // and then "le". If '<' follows directly, the bracket part still belongs to this syllable.
        if (b == '-' || b == '_') {
            out += *p++;
            if (*p == '<') {
                post = true;
            }
            break;
        }
        if (b == '<') {
            post = true;
            break;
        }
        if (b == '~') {
            // A '~' as the last character is dropped, so it adds no blank at the end of the line.
            if (p[1] == '\0') {
                p++;
                break;
            }
            out += ' ';
            p++;
            // The byte after '~' is copied without the tests above, so "~-" gives a blank and a
            // hyphen that does not end the syllable. Bytes from 0xC0 up go back to the loop, where
            // take_item can copy what belongs to them.
            if (byte_at(p) < 0xC0) {
                out += *p++;
            }
            continue;
        }
        if (b == STR_TAG) {
            take_tag(&p, c);
            if (!out.empty() && byte_at(&out.back()) == STR_LYR_POST_END) {
                break;
            }
            continue;
        }
        // These commands are reported, yet their byte is kept and reading goes on, so that one bad
        // syllable does not shift the pairing of later syllables and notes.
        switch (b) {
        case STR_BOX:
            lyr_error(Curr_filename, yylineno, "boxed text not allowed in lyrics");
            out += *p++;
            continue;
        case STR_CIR:
            lyr_error(Curr_filename, yylineno, "circled text not allowed in lyrics");
            out += *p++;
            continue;
        case STR_PILE:
            lyr_error(Curr_filename, yylineno, "\\: not allowed in lyric syllable");
            out += *p++;
            continue;
        case STR_L_ALIGN:
        case STR_C_ALIGN:
            lyr_error(Curr_filename, yylineno, "alignment not allowed in lyric syllable");
            out += *p++;
            continue;
        default:
            take_item(&p, out, font_p, size_p);
            continue;
        }
    }
    if (post && *p == '<') {
        p++;
        if (*p == '^') {
            out += static_cast<char>(STR_LYR_POST_CARET);
            p++;
        } else {
            out += static_cast<char>(STR_LYR_POST);
        }
        bool closed = take_bracket_part(&p, out, font_p, size_p, c);
        out += static_cast<char>(STR_LYR_POST_END);
        if (closed) {
            // What follows the closing '>' can still belong to this syllable. A hyphen or
            // underscore is put after the end marker and so counts as main text: in "la<)>-" the
            // main part is "la-" and the trailing part is ")".
            if (byte_at(p) == STR_TAG) {
                take_tag(&p, c);
            } else if (*p == '-' || *p == '_') {
                out += *p++;
            } else if (*p == '~') {
                // The main part goes on after a literal '~'.
                out += *p++;
                while (*p != '\0' && out.size() - main_start < MAXSYLLEN) {
                    unsigned char b = byte_at(p);
                    // A second '<' stops the text here, so a syllable gets no more than one
                    // trailing part.
                    if (b == ' ' || b == '\t' || b == '<') {
                        break;
                    }
                    if (b == '-' || b == '_') {
                        out += *p++;
                        break;
                    }
                    if (b == STR_TAG) {
                        take_tag(&p, c);
                        continue;
                    }
                    take_item(&p, out, font_p, size_p);
                }
            }
        }
    }

    // Nothing at all was found, so the string has fewer syllables than the rhythm has places. The
    // caller still gets a valid string holding just the font and size.
    if (out.empty()) {
        lyr_mismatch("few");
    }
    *text_p_p = p;
    return copy_string(out.c_str(), start_font, start_size);
}

// Puts one verse string on one staff: a copy of the template with one
// syllable of the string on each non-space element.
void assoc_lyr2staff(int staffno, int verse, GRPSYL *template_p, const char *string, int all,
                     int place)
{
    debug(4, "assoc_lyr2staff file=%s lineno=%d staffno=%d, verse=%d, all=%d, place=%d",
          Curr_filename, yylineno, staffno, verse, all, place);
    // This is checked before anything is allocated, and the message uses the template's own file
    // and line.
    if (staffno > Score.staffs) {
        lyr_error(template_p->inputfile, template_p->inputlineno,
                  "can't have lyrics for staff %d when there aren't that many staffs", staffno);
        return;
    }

    LYRINFO **link_p_p = &Lyr_tbl[staffno];
    // The search stops at the first higher verse, which is where the new entry belongs. By then it
    // has passed the entries of this verse, so a duplicate is sure to be noticed. The first
    // definition stays and the new one is dropped before any copy is made.
    while (*link_p_p != nullptr && (*link_p_p)->verse <= verse) {
        if ((*link_p_p)->verse == verse && (*link_p_p)->place == place) {
            lyr_error(Curr_filename, yylineno, "verse %d, staff %d multiply defined", verse,
                      staffno);
            return;
        }
        link_p_p = &(*link_p_p)->next;
    }
    // Each staff and verse needs its own copy, because staff number, verse and syllables are
    // written into it; the template stays unchanged for the next pair.
    GRPSYL *copy_p = clone_gs_list(template_p, 0);
    copy_p->prev = nullptr;
    LYRINFO *info_p = new LYRINFO{};
    info_p->place = static_cast<short>(place);
    info_p->verse = static_cast<short>(verse);
    info_p->lyrics_p = copy_p;
    info_p->next = *link_p_p;
    *link_p_p = info_p;

    LYRFONTSIZE *f_p = getlyrfontsize(staffno, verse, Place, all);
    // The string's first two bytes are its own font and size. They are skipped and replaced by the
    // remembered ones, so the verse goes on in the style in which it ended.
    char *text = copy_string(string + 2, f_p->font, f_p->size);
    text = fix_tagged_string(text, f_p->font, f_p->size, Curr_filename, yylineno);
    // Font and size are read back from the processed text and then passed through the next_syl
    // calls, each one starting where the one before it stopped.
    int font = byte_at(text);
    int size = byte_at(text + 1);
    const char *p = text + 2;

    for (GRPSYL *gs_p = copy_p; gs_p != nullptr; gs_p = gs_p->next) {
        gs_p->staffno = static_cast<short>(staffno);
        gs_p->vno = static_cast<short>(verse);
        // A space takes no syllable and uses up no text. This is how rests and held notes are
        // passed over in a derived rhythm.
        if (gs_p->grpcont != SPACE) {
            gs_p->syllable = next_syl(&p, &font, &size, &gs_p->sylposition, staffno, gs_p->c);
        }
    }
    // Saved after the last syllable, so that the next string of this verse starts with the font
    // and size reached here.
    updlyrfontsize(f_p, font, size);

    // Blanks after the last syllable are not an extra syllable, so they are skipped before the
    // test for leftover text.
    while (*p == ' ' || *p == '\t') {
        p++;
    }
    if (*p != '\0') {
        lyr_mismatch("many");
    }
    std::free(text);
}

// Adds a verse number to the list of the line's place.
void vno_used(int verse)
{
    std::vector<short> *list_p = nullptr;
    switch (Place) {
    case PL_ABOVE:
        list_p = &Above_vnumbers_used;
        break;
    case PL_BELOW:
    case PL_UNKNOWN:
        list_p = &Below_vnumbers_used;
        break;
    case PL_BETWEEN:
        list_p = &Between_vnumbers_used;
        break;
    default:
        pfatal("illegal place in vno_used");
    }
    // Repeated strings of a verse, over many measures and staffs, must count once; without this
    // search Maxverses would grow with each of them.
    for (short v : *list_p) {
        if (v == verse) {
            return;
        }
    }
    list_p->push_back(static_cast<short>(verse));
}

// A note group whose held sound carries on into the next group.
bool holds_over(const GRPSYL *gs_p)
{
    // A null group counts as not holding, so derive_lyrtime can pass the result of prevgrpsyl
    // without a test of its own. Rests and spaces hold nothing over.
    if (gs_p == nullptr || gs_p->grpsyl != GROUP || gs_p->grpcont != NOTES) {
        return false;
    }
    if (gs_p->tie) {
        return true;
    }
    // Only the first note of the chord is looked at. A slur counts like a tie: notes sung to one
    // syllable are often slurred, and the second one must not use up a new syllable.
    return gs_p->nnotes > 0 && gs_p->notelist != nullptr &&
           (gs_p->notelist[0].tie || gs_p->notelist[0].nslurto > 0);
}

// The widths of a syllable's parts; mode 0 reports the caret parts, mode 1
// the plain ones.
void do_sylwidth(const char *text, int mode, double *pre_p, double *main_p, double *post_p)
{
    *pre_p = *main_p = *post_p = 0.0;
    if (text == nullptr) {
        return;
    }
    int font = byte_at(text);
    int size = byte_at(text + 1);
    // Index 0 is the leading part, 1 the main part and 2 the trailing part. Text outside the
    // markers falls to the main part, hence the start value of 1.
    std::string part[3];
    int part_font[3] = {font, font, font};
    int part_size[3] = {size, size, size};
    int pre_kind = 0;
    int post_kind = 0;
    int which = 1;
    bool started[3] = {false, false, false};
    const char *p = text + 2;
    while (*p != '\0') {
        unsigned char b = byte_at(p);
        if (b == STR_LYR_PRE || b == STR_LYR_PRE_CARET) {
            pre_kind = b;
            which = 0;
            p++;
            continue;
        }
        // Both end markers lead back to the main part, so a hyphen or further text behind the
        // trailing part is added to the main width.
        if (b == STR_LYR_PRE_END || b == STR_LYR_POST_END) {
            which = 1;
            p++;
            continue;
        }
        if (b == STR_LYR_POST || b == STR_LYR_POST_CARET) {
            post_kind = b;
            which = 2;
            p++;
            continue;
        }
        // The font is noted before take_item runs, as that call may change it. Each part is thus
        // measured from the font in force where it starts, including a change made in the part
        // before it.
        if (!started[which]) {
            started[which] = true;
            part_font[which] = font;
            part_size[which] = size;
        }
        take_item(&p, part[which], &font, &size);
    }
    double width[3];
    for (int i = 0; i < 3; i++) {
        char *s = copy_string(part[i].c_str(), part_font[i], part_size[i]);
        width[i] = strwidth(s);
        std::free(s);
    }
    // For "<^(>la<)>" mode 0 gives the width of "(" and a trailing width of 0, while mode 1 gives
    // a leading width of 0 and the width of ")". The main width is the same in both.
    int pre_wanted = (mode == 0) ? STR_LYR_PRE_CARET : STR_LYR_PRE;
    int post_wanted = (mode == 0) ? STR_LYR_POST_CARET : STR_LYR_POST;
    *pre_p = (pre_kind == pre_wanted) ? width[0] : 0.0;
    *main_p = width[1];
    *post_p = (post_kind == post_wanted) ? width[2] : 0.0;
}

// The staffs of the line: every staff of every range, in list order.
template <typename F>
void for_each_line_staff(F f)
{
    for (RANGELIST *r_p = Staffrange_p; r_p != nullptr; r_p = r_p->next) {
        for (int s = r_p->begin; s <= r_p->end; s++) {
            // Numbers outside the tables are passed over here, so callers can index by staff
            // without a check. A staff named in two ranges is visited twice.
            if (s >= 1 && s <= MAXSTAFFS) {
                f(s, r_p);
            }
        }
    }
}

}  // namespace

void lyr_verse(int first, int last)
{
    // A first number of -1 is let through, as it stands for "no number given" and is turned into a
    // real one in proc_lyrics.
    if (first <= 0 && first != -1) {
        lyr_error(Curr_filename, yylineno, "verse number must be >= 1");
        return;
    }
    if (last < first) {
        lyr_error(Curr_filename, yylineno, "end of verse range smaller than beginning");
        return;
    }
    if (last > MAXVERSENUM) {
        lyr_error(Curr_filename, yylineno, "verse number must be <= %d", MAXVERSENUM);
        return;
    }
    save_vno_range(first, last);
}

void proc_lyrics(GRPSYL *template_p, char *string)
{
    // The string is freed at the end on every path, so the caller must not use it afterwards. The
    // template is only read and copied here and is not released.
    if (template_p != nullptr && string != nullptr) {
        debug(2, "proc_lyrics file=%s lineno=%d", Curr_filename, yylineno);
        for_each_line_staff([&](int s, RANGELIST *r_p) {
            int p = r_p->place == PL_UNKNOWN ? PL_BELOW : r_p->place;
            int pi = place_index(p);
            for (RANGELIST *v_p = Vnorange_p; v_p != nullptr; v_p = v_p->next) {
                for (int v = v_p->begin; v <= v_p->end; v++) {
                    int verse = v;
                    if (verse == -1) {
                        // The number is worked out per staff and place. If the last verse below
                        // staff 1 was 2, an unnumbered string becomes 3 there, while on a staff
                        // without verses in this measure it becomes 1.
                        verse = Prev_verse_num[s][pi] + 1;
                        if (verse > MAXVERSENUM) {
                            lyr_error(Curr_filename, yylineno, "verse number must be <= %d",
                                      MAXVERSENUM);
                            break;
                        }
                    }
                    Prev_verse_num[s][pi] = static_cast<short>(verse);
                    assoc_lyr2staff(s, verse, template_p, string, r_p->all, p);
                    vno_used(verse);
                }
            }
            // With numbers given, counting goes on from the end of the first range in the list,
            // whichever range the loop handled last.
            if (Vnorange_p != nullptr && Vnorange_p->begin != -1) {
                Prev_verse_num[s][pi] = Vnorange_p->end;
            }
        });
    }
    // Cleared after each string, even when there was nothing to place, so that the numbers don't
    // apply to the next string as well.
    free_vnorange();
    std::free(string);
}

GRPSYL *derive_lyrtime()
{
    // Reset before the first test, so that each early return leaves "no derived rhythm" behind and
    // lyr_mismatch can't name the source of an earlier line.
    Derive_staff = -1;
    Derive_voice = -1;
    if (Staffrange_p == nullptr) {
        return nullptr;
    }
    int place = PL_UNKNOWN;
    int staff = leadstaff(&place);
    // A staff given by "using" replaces the lead staff and is checked against the score, as it
    // comes straight from the input.
    if (Using_staff != -1) {
        if (!rangecheck(Using_staff, 1, Score.staffs, "using staff")) {
            return nullptr;
        }
        staff = Using_staff;
    }

    STAFF *staff_p = nullptr;
    MAINLL *staff_mll_p = nullptr;
    // The search runs backwards and stops at the bar line, so only music of the current measure is
    // found. The music therefore has to be entered before the lyrics that take their rhythm from
    // it.
    for (MAINLL *m_p = Mainlltc_p; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->prev) {
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staff) {
            staff_p = m_p->u.staff_p;
            staff_mll_p = m_p;
            break;
        }
    }
    if (staff_p == nullptr) {
        lyr_error(Curr_filename, yylineno,
                  "can't derive lyrics time values: staff %d music not defined yet", staff);
        return nullptr;
    }

    int voice = 1;
    if (Using_staff == -1) {
        bool list1 = staff_p->groups_p[0] != nullptr;
        bool list2 = staff_p->groups_p[1] != nullptr;
        bool vis1 = vvpath(staff, 1, VISIBLE)->visible != 0;
        bool vis2 = vvpath(staff, 2, VISIBLE)->visible != 0;
        bool below = (place == PL_BELOW || place == PL_UNKNOWN);
        // Voice 2 is taken when it has visible music and either voice 1 is hidden or empty, or the
        // lyrics stand below the staff. Lyrics above a staff with two visible voices follow voice
        // 1.
        if (list2 && vis2 && (!vis1 || !list1 || below)) {
            voice = 2;
        } else if (!vis1 && !vis2 && list2 && below) {
            voice = 2;
        }
    } else {
        if (!rangecheck(Using_voice, 1, MAXVOICES, "using voice")) {
            return nullptr;
        }
        voice = Using_voice;
        if (voice > staff_voices(staff)) {
            lyr_error(Curr_filename, yylineno,
                      "can't derive lyrics time values: staff %d does not have a voice %d", staff,
                      voice);
            return nullptr;
        }
    }
    GRPSYL *list_p = staff_p->groups_p[voice - 1];
    if (list_p == nullptr) {
        lyr_error(Curr_filename, yylineno,
                  "can't derive lyrics time values: staff %d voice %d music not defined yet",
                  staff, voice);
        return nullptr;
    }

    // The copy without grace groups, each group turned into a syllable.
    GRPSYL *copy_p = clone_gs_list(list_p, 0);
    if (copy_p != nullptr) {
        copy_p->prev = nullptr;
    }
    GRPSYL *head_p = nullptr;
    GRPSYL *last_p = nullptr;
    while (copy_p != nullptr) {
        GRPSYL *next_p = copy_p->next;
        // The shallow copy shares these with the music; a syllable has none.
        copy_p->notelist = nullptr;
        copy_p->nnotes = 0;
        copy_p->withlist = nullptr;
        copy_p->nwith = 0;
        copy_p->syllable = nullptr;
        // A grace group takes no time and gets no syllable, so it is left out of the new chain.
        // Its pointers into the music were cleared just above, so the delete releases nothing that
        // the music still uses.
        if (copy_p->grpvalue == ZERO) {
            delete copy_p;
        } else {
            copy_p->prev = last_p;
            copy_p->next = nullptr;
            if (last_p == nullptr) {
                head_p = copy_p;
            } else {
                last_p->next = copy_p;
            }
            last_p = copy_p;
        }
        copy_p = next_p;
    }

    // Ties and slurs are read from the music through ref_p, since the copies no longer have notes.
    // A quarter tied to a quarter, then a rest and a quarter, gives syllable, space, space,
    // syllable.
    bool held = false;
    GRPSYL *ref_p = list_p;
    for (GRPSYL *syl_p = head_p; syl_p != nullptr; syl_p = syl_p->next) {
        // Grace groups were dropped from the copy, so they are skipped here too; otherwise the two
        // lists would fall out of step.
        while (ref_p != nullptr && ref_p->grpvalue == ZERO) {
            ref_p = ref_p->next;
        }
        if (ref_p == nullptr) {
            pfatal("unexpected null ref_gs_p in derive_lyrtime");
        }
        bool was_rest = (syl_p->grpcont == REST);
        syl_p->grpsyl = SYLLABLE;
        if (was_rest || held) {
            syl_p->grpcont = SPACE;
        }
        // Taken after the current element is settled, because it describes what this group does to
        // the next one.
        held = holds_over(ref_p);
        ref_p = ref_p->next;
    }

    // A note tied or slurred over the bar line has already been given its syllable in the measure
    // before, so the first element then becomes a space.
    if (head_p != nullptr) {
        // The measure's groups get their voice number only at the bar: ask
        // for the group before this voice's first with a stand-in that has it.
        GRPSYL probe{};
        probe.vno = static_cast<short>(voice);
        // prevgrpsyl gets the address of a local variable, so staff_mll_p keeps its value whatever
        // the search does with it.
        MAINLL *m_p = staff_mll_p;
        GRPSYL *prev_p = prevgrpsyl(&probe, &m_p);
        if (holds_over(prev_p)) {
            head_p->grpcont = SPACE;
        }
    }

    Derive_staff = static_cast<short>(staff);
    Derive_voice = static_cast<short>(voice);
    return head_p;
}

void not_derived()
{
    // Time values on the line win over a "using" clause, which is then without effect. The warning
    // is left out for MIDI.
    if (Using_staff != -1 && !Doing_MIDI) {
        l_warning(Curr_filename, yylineno,
                  "'using' staff/voice ignored because time values were specified");
    }
    Derive_staff = -1;
    Derive_voice = -1;
}

SSV *get_lyr_dflt_timeunit_ssv()
{
    SSV *result_p = nullptr;
    bool reported = false;
    for_each_line_staff([&](int s, RANGELIST *) {
        // On a staff with two voices, lyrics that are not placed above take the time unit of voice
        // 2, the others that of voice 1.
        int voice = (staff_voices(s) > 1 && Place != PL_ABOVE) ? 2 : 1;
        SSV *ssv_p = vvpath(s, voice, TIMEUNIT);
        // Each staff is compared with the one before it, and a conflict is reported once per line.
        // The result is the record of the last staff, or null if no staff was in range.
        if (result_p != nullptr && !reported &&
            (NE(result_p->timeunit, ssv_p->timeunit) ||
             !timelists_equal(result_p->extra_time_p, ssv_p->extra_time_p))) {
            lyr_error(Curr_filename, yylineno,
                      "timeunit value must be the same for all lyric staffs being defined on "
                      "the same input line");
            reported = true;
        }
        result_p = ssv_p;
    });
    return result_p;
}

namespace {

// Calls fn(staff, entry) for every kept font and size entry of the staff,
// or of every staff when `staff` is 0.
template <typename F>
void each_lyrfontsize(int staff, F fn)
{
    // Staff 0 is turned into one call per staff, so fn receives a real staff number that it can
    // use for a parameter lookup.
    if (staff == 0) {
        for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
            each_lyrfontsize(s, fn);
        }
        return;
    }
    if (staff < 1 || staff > MAXSTAFFS) {
        return;
    }
    for (LYRFONTSIZE *f_p = Lyrfontsizeinfo_p[staff]; f_p != nullptr; f_p = f_p->next) {
        fn(staff, f_p);
    }
}

}  // namespace

void setlyrfont(int staff, int font)
{
    each_lyrfontsize(staff, [font](int s, LYRFONTSIZE *f_p) {
        // "All" records follow the score's font, whichever staff the change was made for. The
        // others get the new style added to the font family of their own staff.
        if (f_p->all) {
            f_p->font = static_cast<char>(Score.lyricsfamily + Score.lyricsfont);
        } else {
            f_p->font = static_cast<char>(font + svpath(s, LYRICSFONTFAMILY)->lyricsfamily);
        }
    });
}

void setlyrsize(int staff, int size)
{
    each_lyrfontsize(staff, [size](int, LYRFONTSIZE *f_p) {
        f_p->size = static_cast<char>(f_p->all ? Score.lyricssize : size);
    });
}

void attach_lyrics2staffs(MAINLL *mll_p)
{
    debug(4, "attach_lyrics2staffs");
    // Only the unbroken run of staff nodes starting at mll_p is handled; the first node of another
    // kind ends the loop.
    for (; mll_p != nullptr && mll_p->str == S_STAFF; mll_p = mll_p->next) {
        STAFF *staff_p = mll_p->u.staff_p;
        int s = staff_p->staffno;
        if (s < 1 || s > MAXSTAFFS || Lyr_tbl[s] == nullptr) {
            continue;
        }
        int n = 0;
        for (LYRINFO *l_p = Lyr_tbl[s]; l_p != nullptr; l_p = l_p->next) {
            n++;
        }
        // The arrays have one slot per entry, in the table's ascending verse order, and syls_p and
        // sylplace share their index. The STAFF record now owns the lists, so only the LYRINFO
        // nodes are deleted.
        staff_p->nsyllists = static_cast<short>(n);
        staff_p->syls_p = new GRPSYL *[n];
        staff_p->sylplace = new short[n];
        int i = 0;
        for (LYRINFO *l_p = Lyr_tbl[s]; l_p != nullptr; i++) {
            staff_p->syls_p[i] = l_p->lyrics_p;
            staff_p->sylplace[i] = l_p->place;
            LYRINFO *next_p = l_p->next;
            delete l_p;
            l_p = next_p;
        }
        // Emptied for the next measure; otherwise its strings would be taken as second definitions
        // of the same verses.
        Lyr_tbl[s] = nullptr;
    }
}

void lyr_new_bar()
{
    for (int s = 1; s <= MAXSTAFFS; s++) {
        for (int p = 0; p < 3; p++) {
            Prev_verse_num[s][p] = 0;
        }
    }
}

void set_maxverses()
{
    debug(4, "set_maxverses");
    // The same number in two places counts twice: verses 1 and 2 below and verse 1 above add 3.
    // The lists are cleared afterwards, so a second call adds nothing for them.
    Maxverses += static_cast<int>(Above_vnumbers_used.size() + Below_vnumbers_used.size() +
                                  Between_vnumbers_used.size());
    Above_vnumbers_used.clear();
    Below_vnumbers_used.clear();
    Between_vnumbers_used.clear();
}

void sylwidth(const char *syl, double *pre_p, double *main_p, double *post_p)
{
    do_sylwidth(syl, 0, pre_p, main_p, post_p);
}

void lyr_compensate(GRPSYL *syl_p)
{
    double pre, main_w, post;
    // Only parts without a caret move the edges here, because sylwidth already reports those with
    // one. The edges are changed in place, so a second call for the same syllable would widen it
    // again. A null syllable gives zero widths and no change.
    do_sylwidth(syl_p->syllable, 1, &pre, &main_w, &post);
    syl_p->c[AW] -= static_cast<float>(pre);
    syl_p->c[AE] += static_cast<float>(post);
}
