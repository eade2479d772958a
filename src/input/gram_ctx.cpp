// The parser's context machinery: what entering and leaving each context
// does to the main list and the parameter store.
#include "core/place.h"
#include "input/gram_state.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "input/check.h"
#include "input/gram_defs.h"
#include "input/lex.h"
#include "input/noteopts.h"
#include "input/parstssv.h"
#include "text/usersym.h"
#include "text/keymap.h"

#include <vector>

MAINLL *Currstruct_p = nullptr;
BLOCKHEAD *Currblock_p = nullptr;
PRINTDATA **Next_print_link_p_p = nullptr;
int Curr_font = 1;
int Curr_size = 12;
int Curr_family = 0;
int Titlefont = 1;
int Titlesize = 12;
int Curr_paratype = J_PARAGRAPH;
double Extra = 0.0;
int Defining_multiple = 0;
int Chord_at_a_time = 0;
int Doing_timeunit = 0;
int Got_some_data = 0;
short Using_staff = -1;
short Using_voice = -1;

namespace {

// A new S_SSV record of the current line for a score, staff or voice context.
MAINLL *new_ssv_record(int lineno)
{
    MAINLL *mll_p = newMAINLLstruct(S_SSV, lineno);
    mll_p->inputfile = Curr_filename;
    return mll_p;
}

// The ranges of a list in input order (the lists hold the newest first).
std::vector<RANGELIST *> in_order(RANGELIST *list_p)
{
    std::vector<RANGELIST *> ranges;
    for (RANGELIST *r_p = list_p; r_p != nullptr; r_p = r_p->next) {
        ranges.push_back(r_p);
    }
    return std::vector<RANGELIST *>(ranges.rbegin(), ranges.rend());
}

// A copy of the context's record for staff s and voice v, linked right
// after `after` and applied.
void clone1ssv(MAINLL *orig_p, MAINLL *after, int s, int v)
{
    MAINLL *new_p = newMAINLLstruct(S_SSV, orig_p->inputlineno);
    new_p->inputfile = orig_p->inputfile;
    *(new_p->u.ssv_p) = *(orig_p->u.ssv_p);
    new_p->u.ssv_p->staffno = static_cast<short>(s);
    new_p->u.ssv_p->voiceno = static_cast<short>(v);
    remember_tsig_params(new_p);
    insertMAINLL(new_p, after);
    if (new_p->u.ssv_p->context == C_STAFF && new_p->u.ssv_p->used[STAFFLINES] == 1) {
        chk_tab(new_p);
    }
    asgnssv(new_p->u.ssv_p);
}

// Copies for every further staff of a staff list.
void clone_staff_ssvs(MAINLL *orig_p, MAINLL *after)
{
    SSV *ssv_p = orig_p->u.ssv_p;
    for (SVRANGELIST *svl_p = Svrangelist_p; svl_p != nullptr; svl_p = svl_p->next) {
        for (RANGELIST *r_p : in_order(svl_p->sranges)) {
            for (int s = r_p->begin; s <= r_p->end && s <= Score.staffs; s++) {
                if (s < 1 || s > MAXSTAFFS) {
                    continue;
                }
                if (s != ssv_p->staffno) {
                    clone1ssv(orig_p, after, s, ssv_p->voiceno);
                }
            }
        }
    }
}

// Copies for every further staff and voice of a voice list.
void clone_voice_ssvs(MAINLL *orig_p, MAINLL *after)
{
    SSV *ssv_p = orig_p->u.ssv_p;
    int other_than_3 = 0;
    int any_voice = 0;   // voice 3 is named
    for (SVRANGELIST *svl_p = Svrangelist_p; svl_p != nullptr; svl_p = svl_p->next) {
        for (RANGELIST *r_p : in_order(svl_p->sranges)) {
            for (int s = r_p->begin; s <= r_p->end && s <= Score.staffs; s++) {
                if (s < 1 || s > MAXSTAFFS) {
                    continue;
                }
                int n = staff_voices(s);
                for (RANGELIST *v_p : in_order(svl_p->vranges)) {
                    if (v_p->begin <= 3 && v_p->end >= 3) {
                        any_voice = 1;
                    }
                    for (int v = v_p->begin; v <= v_p->end && v <= n; v++) {
                        if (v < 1) {
                            continue;
                        }
                        if (v != 3) {
                            other_than_3 = 1;
                        }
                        if (s != ssv_p->staffno || v != ssv_p->voiceno) {
                            clone1ssv(orig_p, after, s, v);
                        }
                    }
                }
            }
        }
    }
    // Only a list that names voice 3 gets the voice-3 message: one that
    // names no valid voice at all was already reported by chk_ssv_ranges.
    if (ssv_p->used[ALIGNRESTS] == 1 && other_than_3 == 0 && any_voice) {
        l_warning(orig_p->inputfile, orig_p->inputlineno, "alignrests not used for voice 3; ignoring");
    }
}

// Warns when a staff or voice list names no valid staff (or voice).
void chk_ssv_ranges(int context)
{
    for (SVRANGELIST *svl_p = Svrangelist_p; svl_p != nullptr; svl_p = svl_p->next) {
        for (RANGELIST *r_p : in_order(svl_p->sranges)) {
            for (int s = r_p->begin; s <= r_p->end; s++) {
                if (s < 1 || s > Score.staffs || s > MAXSTAFFS) {
                    continue;
                }
                if (context == C_STAFF) {
                    return;
                }
                int n = staff_voices(s);
                for (RANGELIST *v_p : in_order(svl_p->vranges)) {
                    for (int v = v_p->begin; v <= v_p->end; v++) {
                        if (v >= 1 && v <= n) {
                            return;
                        }
                    }
                }
            }
        }
    }
    if (context == C_STAFF) {
        l_warning(Curr_filename, yylineno, "staff out of range; must be between %d and %d", 1,
                  Score.staffs);
    } else {
        l_warning(Curr_filename, yylineno,
                  "staff/voice combination out of range; staff must be between %d and %d, voice between %d and %d and within vscheme limit for the staff",
                  1, MAXSTAFFS, 1, MAXVOICES);
    }
}

// The first staff (and voice) of the first range list, or 0 when the
// list holds nothing (every member was refused).
void first_of_ranges(short *staff_p, short *voice_p)
{
    *staff_p = 0;
    *voice_p = 0;
    if (Svrangelist_p == nullptr) {
        return;
    }
    std::vector<RANGELIST *> sranges = in_order(Svrangelist_p->sranges);
    std::vector<RANGELIST *> vranges = in_order(Svrangelist_p->vranges);
    if (!sranges.empty()) {
        *staff_p = sranges.front()->begin;
    }
    if (!vranges.empty()) {
        *voice_p = vranges.front()->begin;
    }
}

// Header and footer contexts: the duplicate check and the block.
void chkdup_headfoot(int bit, const char *name, BLOCKHEAD *block_p)
{
    if ((Gotheadfoot & bit) != 0) {
        l_yyerror(Curr_filename, yylineno, "%s context specified more than once", name);
    }
    Gotheadfoot |= bit;
    Currblock_p = block_p;
    // The commands of a repeated context replace the earlier ones.
    Currblock_p->printdata_p = nullptr;
}

void chkdup_topbot(BLOCKHEAD **slot_p, const char *name)
{
    if (*slot_p != nullptr) {
        warning("%s redefined before being used", name);
    }
    *slot_p = Currblock_p;
}

// A new S_FEED at the tail unless the tail already is one.
MAINLL *tail_feed()
{
    if (Mainlltc_p == nullptr || Mainlltc_p->str != S_FEED) {
        MAINLL *feed_p = newMAINLLstruct(S_FEED, yylineno);
        feed_p->inputfile = Curr_filename;
        insertMAINLL(feed_p, Mainlltc_p);
    }
    return Mainlltc_p;
}

// The feed that follows a block: input line -1 marks it as made for the
// block, so that a newscore right after the block replaces it.
void link_block_feed()
{
    MAINLL *after_p = newMAINLLstruct(S_FEED, -1);
    after_p->inputfile = Curr_filename;
    insertMAINLL(after_p, Mainlltc_p);
    // Linking gives a node without a line that of its neighbour; this one
    // must keep its mark.
    after_p->inputlineno = -1;
}

// Puts the current block into the main list, followed by its own feed.
void link_blockhead()
{
    MAINLL *bh_p = newMAINLLstruct(S_BLOCKHEAD, yylineno);
    bh_p->inputfile = Curr_filename;
    bh_p->u.blockhead_p = Currblock_p;
    insertMAINLL(bh_p, Mainlltc_p);
    link_block_feed();
}

}  // namespace

char *stripquotes(char *text)
{
    if (text == nullptr || text[0] == '\0') {
        return text;
    }
    size_t len = 0;
    while (text[len] != '\0') {
        len++;
    }
    if (text[len - 1] == '"') {
        text[len - 1] = '\0';
    }
    return text[0] == '"' ? text + 1 : text;
}

void end_prev_context()
{
    MAINLL *last = Mainlltc_p;

    // A record is linked when it has a neighbour or heads the list.  (It
    // need not be the tail: feeds and blocks may follow it.)
    bool linked = Currstruct_p != nullptr &&
                  (Currstruct_p->prev != nullptr || Currstruct_p == Mainllhc_p);
    if (Currstruct_p != nullptr && !linked) {
        if (Currstruct_p->str == S_SSV) {
            if (List_of_staffs_p != nullptr) {
                yyerror("can't change context inside a measure");
                Currstruct_p = nullptr;
                return;
            }
            asgnssv(Currstruct_p->u.ssv_p);
            // A parameter change goes ahead of the feeds that end the list.
            while (last != nullptr && last->str == S_FEED) {
                last = last->prev;
            }
        }
        insertMAINLL(Currstruct_p, last);
    }

    if (Currstruct_p != nullptr && Currstruct_p->str == S_SSV) {
        remember_tsig_params(Currstruct_p);
        if (Currstruct_p->u.ssv_p->context == C_STAFF) {
            clone_staff_ssvs(Currstruct_p, last);
            free_rlists();
        } else if (Currstruct_p->u.ssv_p->context == C_VOICE) {
            clone_voice_ssvs(Currstruct_p, last);
            free_rlists();
        }
        Defining_multiple = 0;
    }

    if (Curr_usym_p != nullptr) {
        define_usym(Curr_usym_p);
        Curr_usym_p = nullptr;
    }

    Curr_grpsyl_p = nullptr;
    Currblock_p = nullptr;
    set_win_coord(nullptr);
    // The record now belongs to the list: nothing may link it again, even
    // when a syntax error keeps the next context from making its own.
    Currstruct_p = nullptr;
}

void apply_at_once(const SSV *ssv_p)
{
    if (List_of_staffs_p == nullptr) {
        asgnssv(ssv_p);
    }
}

void ctx_score()
{
    Context = C_SCORE;
    Currstruct_p = new_ssv_record(yylineno);
    Currstruct_p->u.ssv_p->context = Context;
    Curr_font = Score.font;
    Curr_family = Score.fontfamily;
    Curr_size = Score.size;
}

void ctx_staff_begin()
{
    begin_range(PL_UNKNOWN);
}

void ctx_staff_end()
{
    Context = C_STAFF;
    Currstruct_p = new_ssv_record(yylineno);
    chk_ssv_ranges(C_STAFF);
    SSV *ssv_p = Currstruct_p->u.ssv_p;
    first_of_ranges(&ssv_p->staffno, &ssv_p->voiceno);
    ssv_p->voiceno = 0;
    ssv_p->context = Context;
}

void ctx_voice_end()
{
    Context = C_VOICE;
    Currstruct_p = new_ssv_record(yylineno);
    chk_ssv_ranges(C_VOICE);
    SSV *ssv_p = Currstruct_p->u.ssv_p;
    first_of_ranges(&ssv_p->staffno, &ssv_p->voiceno);
    ssv_p->context = Context;
}

void ctx_music()
{
    Context = C_MUSIC;
    Currstruct_p = nullptr;
    check_at_least1visible();
}

void ctx_simple(int context)
{
    Context = context;
    Currstruct_p = nullptr;
    if (context == C_CONTROL) {
        reset_control_state();
    }
}

void ctx_symbol(char *name)
{
    Context = C_SYMBOL;
    Currstruct_p = nullptr;
    Curr_usym_p = alloc_usym(name);
}

void ctx_keymap(char *name)
{
    Context = C_KEYMAP;
    Currstruct_p = nullptr;
    new_keymap(name);
}

void ctx_accidentals(char *name)
{
    Context = C_ACCIDENTALS;
    Currstruct_p = nullptr;
    new_acc_context(name);
}

void ctx_block(int context, int side)
{
    Currstruct_p = nullptr;
    Context = context;

    struct HEADFOOT {
        int context;
        int bit[3];
        const char *name[3];
        BLOCKHEAD *block[3];
    };
    const HEADFOOT headfoot[] = {
        {C_HEADER, {0x1, 0x2, 0x4}, {"header", "header leftpage", "header rightpage"},
         {&Header, &Leftheader, &Rightheader}},
        {C_HEADER2, {0x8, 0x10, 0x20}, {"header2", "header2 leftpage", "header2 rightpage"},
         {&Header2, &Leftheader2, &Rightheader2}},
        {C_FOOTER, {0x40, 0x80, 0x100}, {"footer", "footer leftpage", "footer rightpage"},
         {&Footer, &Leftfooter, &Rightfooter}},
        {C_FOOTER2, {0x200, 0x400, 0x800}, {"footer2", "footer2 leftpage", "footer2 rightpage"},
         {&Footer2, &Leftfooter2, &Rightfooter2}},
    };
    if (side < 0 || side > 2) {
        side = 0;
    }

    bool done = false;
    for (const HEADFOOT &hf : headfoot) {
        if (hf.context == context) {
            chkdup_headfoot(hf.bit[side], hf.name[side], hf.block[side]);
            done = true;
        }
    }

    if (!done) {
        switch (context) {
        case C_TOP:
        case C_BOTTOM:
        case C_TOP2:
        case C_BOTTOM2:
        case C_BLOCK:
            break;
        default:
            pfatal("Unknown block-type context");
        }
        Currblock_p = new BLOCKHEAD{};
        MAINLL *feed_mll_p = tail_feed();
        if (context != C_BLOCK) {
            // A top or bottom block after music or another block belongs
            // to a new page.
            for (MAINLL *m_p = feed_mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
                if (m_p->str == S_BAR || m_p->str == S_BLOCKHEAD) {
                    feed_mll_p->u.feed_p->pagefeed = YES;
                    break;
                }
            }
            FEED *feed_p = feed_mll_p->u.feed_p;
            static const char *const topnames[3] = {"top", "top leftpage", "top rightpage"};
            static const char *const top2names[3] = {"top2", "top2 leftpage", "top2 rightpage"};
            static const char *const botnames[3] = {"bot", "bot leftpage", "bot rightpage"};
            static const char *const bot2names[3] = {"bot2", "bot2 leftpage", "bot2 rightpage"};
            BLOCKHEAD **slots[3];
            const char *const *names;
            switch (context) {
            case C_TOP:
                slots[0] = &feed_p->top; slots[1] = &feed_p->top_l; slots[2] = &feed_p->top_r;
                names = topnames;
                break;
            case C_TOP2:
                slots[0] = &feed_p->top2; slots[1] = &feed_p->top2_l; slots[2] = &feed_p->top2_r;
                names = top2names;
                break;
            case C_BOTTOM:
                slots[0] = &feed_p->bot; slots[1] = &feed_p->bot_l; slots[2] = &feed_p->bot_r;
                names = botnames;
                break;
            case C_BOTTOM2:
                slots[0] = &feed_p->bot2; slots[1] = &feed_p->bot2_l; slots[2] = &feed_p->bot2_r;
                names = bot2names;
                break;
            default:
                pfatal("unexpected context (0x%x) for block", context);
            }
            chkdup_topbot(slots[side], names[side]);
        } else {
            if (side != 0) {
                l_warning(Curr_filename, yylineno,
                          "leftpage/rightpage cannot be used on blocks; ignoring");
            }
            Got_some_data = 1;
            link_blockhead();
        }
    }

    set_win_coord(Currblock_p->c);
    Next_print_link_p_p = &(Currblock_p->printdata_p);
    Curr_family = Score.fontfamily;
}

void new_block_after_feed()
{
    Currblock_p = new BLOCKHEAD{};
    set_win_coord(Currblock_p->c);
    Next_print_link_p_p = &(Currblock_p->printdata_p);
    link_blockhead();
}
