// The page walk.  Every walk goes over the whole main list, so pages that
// are not on the page list are laid out and walked exactly like the others
// (page and measure numbers stay right) but write nothing.
#include "postscript/pagewalk.h"

#include <cstdlib>

#include "core/atend.h"
#include "core/defines.h"
#include "core/dump.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/pagesel.h"
#include "core/pending.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/document.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prbar.h"
#include "postscript/pratend.h"
#include "postscript/prclefsig.h"
#include "postscript/prendped.h"
#include "postscript/prfeed.h"
#include "postscript/prstaff.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "vlayout/expr.h"

namespace {

// YES while the first panel of a sheet of two is written and its sheet not
// yet shown.
int Sheet_open = NO;

// A coordinate that is null or not found in the tag table counts as visible.
bool is_invisible_tag(const float *coordlist_p)
{
    if (coordlist_p == nullptr) {
        return false;
    }
    const COORD_INFO *info_p = find_coord(coordlist_p);
    return info_p != nullptr && (info_p->flags & CT_INVISIBLE) != 0;
}

// The one-inch grid a person can ask for to measure a page, in unscaled
// inches of the sheet.
void draw_inch_grid()
{
    outop(PSOP_SAVE);
    ps_puts("0.0  0.5 0.0 setrgbcolor\n");
    do_linetype(LINE_DOTTED);
    // Lines fall strictly inside the sheet: a width of 8.5 gives 1 to 8, a height of 11 gives 1 to
    // 10.
    for (int x = 1; x < Score.pagewidth; x++) {
        draw_line(x, 0.0, x, Score.pageheight);
    }
    for (int y = 1; y < Score.pageheight; y++) {
        draw_line(0.0, y, Score.pagewidth, y);
    }
    outop(PSOP_RESTORE);
}

// The header or footer block of the current page.
BLOCKHEAD *page_block(bool header, int *context_p)
{
    // The first page of a walk has its own header and footer, later pages use the second set, and
    // the side picks left or right. Feednumber and Curr_pageside must therefore still describe the
    // page being closed.
    bool left = Curr_pageside == 1;
    if (Feednumber == 1) {
        *context_p = header ? C_HEADER : C_FOOTER;
        if (header) {
            return left ? &Leftheader : &Rightheader;
        }
        return left ? &Leftfooter : &Rightfooter;
    }
    *context_p = header ? C_HEADER2 : C_FOOTER2;
    if (header) {
        return left ? &Leftheader2 : &Rightheader2;
    }
    return left ? &Leftfooter2 : &Rightfooter2;
}

bool block_printed(const BLOCKHEAD *block_p)
{
    // Raw PostScript may take up no height, so a block whose first item is PostScript is printed
    // even at height 0.
    return block_p->height > 0.0 ||
           (block_p->printdata_p != nullptr && block_p->printdata_p->isPostScript);
}

void pr_blockhead(MAINLL *mll_p)
{
    // The block takes its window from the feed right before it, so the two must stay neighbours in
    // the main list.
    if (mll_p->prev == nullptr || mll_p->prev->str != S_FEED) {
        pfatal("blockhead without preceding feed");
    }
    const FEED *feed_p = mll_p->prev->u.feed_p;
    BLOCKHEAD *block_p = mll_p->u.blockhead_p;
    // The block's own coordinates serve as the window while its items are placed, and are detached
    // again afterwards so that later window changes do not write into them.
    set_win_coord(block_p->c);
    set_win(feed_p->c[AN], feed_p->c[AS], feed_p->c[AE], feed_p->c[AW]);
    set_cur(feed_p->c[AW], feed_p->c[AN]);
    pr_print(block_p->printdata_p);
    set_win_coord(nullptr);
}

void pr_staff_record(MAINLL *mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    if (Printflag == YES) {
        ps_puts("% staff ");
        ps_decimal(staff_p->staffno);
        ps_write("\n", 1);
    }
    // The save and restore pair confines what pr_staff changes in the output to this staff.
    outop(PSOP_SAVE);
    set_staffscale(staff_p->staffno);
    pr_staff(mll_p);
    outop(PSOP_RESTORE);
    // The restore dropped the font.
    ps::Curr_font = 0;
    ps::Curr_size = 12;
    Last_staff = staff_p;
}

} // namespace

// Walks the main list once from head to tail. Parameter changes are applied as they are met, so an
// item is drawn with the values in force at its place in the list. The last page has no following
// feed to close it, so its header and footer are written after the loop.
void print_music()
{
    debug(256, "print_music");
    prep_bbox();
    init4print();

    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (Printflag == YES) {
            ps_puts("%  ");
            ps_puts(stype_name(mll_p->str));
            ps_write("\n", 1);
        }
        if (mll_p->str != S_STAFF && mll_p->inputlineno > 0) {
            pr_linenum(mll_p->inputfile, mll_p->inputlineno);
        }
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED:
            pr_feed(mll_p);
            pr_endings(mll_p);
            break;
        case S_CLEFSIG:
            pr_clefsig(mll_p, mll_p->u.clefsig_p, YES);
            if (mll_p->u.clefsig_p->bar_p != nullptr) {
                pr_reh(mll_p);
            }
            break;
        case S_PRHEAD:
            pr_print(mll_p->u.prhead_p->printdata_p);
            break;
        // Nothing is drawn for a chord head itself.
        case S_CHHEAD:
            break;
        case S_STAFF:
            pr_staff_record(mll_p);
            break;
        case S_LINE:
            pr_line(mll_p->u.line_p, mll_p->inputfile, mll_p->inputlineno);
            break;
        case S_CURVE:
            pr_curve(mll_p->u.curve_p, mll_p->inputfile, mll_p->inputlineno);
            break;
        case S_BAR:
            pr_bar(mll_p, mll_p->u.bar_p->c[AX], NO);
            // Items after the bar belong to no single staff, so the scale goes back to that of the
            // score.
            set_staffscale(0);
            break;
        case S_BLOCKHEAD:
            pr_blockhead(mll_p);
            break;
        default:
            pfatal("unknown item in main list");
        }
    }

    if (Atend_info.grids_used > 0) {
        if (Atend_info.separate_page) {
            // The closing page will then hold the grids and not the music, so pr_headfoot must not
            // draw bounding boxes on it.
            Do_bbox = 0;
        }
        pr_atend();
    }
    pr_headfoot(Mainlltc_p);
}

void newpage(MAINLL *mll_p)
{
    // The old page must be closed first, because its header and footer depend on the page number,
    // side and Printflag that the next two steps change.
    pr_headfoot(mll_p);
    Pagenum++;
    to_next_page(mll_p);
}

void to_next_page(MAINLL *mll_p)
{
    Feednumber++;
    Curr_pageside = page2side(Feednumber);

    // The search starts at the given item itself, so a feed passed in is its own match.
    MAINLL *feed_mll_p = mll_p;
    while (feed_mll_p != nullptr && feed_mll_p->str != S_FEED) {
        feed_mll_p = feed_mll_p->next;
    }
    if (feed_mll_p == nullptr) {
        pfatal("unable to find feed in to_next_page");
    }
    const FEED *feed_p = feed_mll_p->u.feed_p;
    // The sheet width is divided by the scale because the window is in scaled inches.
    set_win(feed_p->music_top, feed_p->music_bot,
            Score.pagewidth / Score.scale - eff_rightmargin(nullptr), eff_leftmargin(nullptr));

    // The state of the writers starts over on every page, written or not,
    // so a page is drawn the same whatever came before it.
    Last_linetype = -1;
    Doing_dotted = NO;
    ps::Curr_font = 0;
    ps::Curr_size = 12;
    // The shift mirrors the margins: after the page's scale it is in scaled
    // inches, so the right margin minus the left one, divided by the scale.
    bool flip = Feednumber % 2 == 0 && Score.flipmargins == YES &&
                Score.rightmargin != Score.leftmargin;
    // With margins of 1.0 right and 0.5 left and a scale of 0.5, an even page shifts by 1.0 scaled
    // inch.
    Flipshift = flip ? (Score.rightmargin - Score.leftmargin) / Score.scale : 0.0;

    // Printflag must keep this value until pr_headfoot ends the page: the save below and the
    // restore there are both silent when it is NO, and a change in between would leave them
    // unpaired.
    Printflag = onpagelist(Pagenum) == 1 ? YES : NO;
    if (Printflag != YES) {
        return;
    }

    Pagesprinted++;
    if (Score.panelsperpage == 2) {
        // Two panels share one sheet, so the page comment is written for the odd panel alone.
        // Panels 1 and 2 are sheet 1, and panel 3 starts sheet (3 + 1) / 2 = 2.
        if (Pagesprinted % 2 == 1) {
            ps_printf("%%%%Page: %d %d\n", Pagenum, (Pagesprinted + 1) / 2);
        }
    } else {
        // The first number is the page's own label, the second its place among the pages written:
        // with pages 3 and 7 selected, page 7 gets "7 2".
        ps_printf("%%%%Page: %d %d\n", Pagenum, Pagesprinted);
    }

    // Drawn before the landscape turn and the page scale, so that the grid measures true inches of
    // the sheet.
    if (std::getenv("QEV_GRID") != nullptr) {
        draw_inch_grid();
    }
    outop(PSOP_SAVE);
    if (Landscape != 0) {
        ps_puts("% set up landscape mode\n");
        outint(Landscape);
        outint(0);
        outop(PSOP_TRANSLATE);
        outint(90);
        outop(PSOP_ROTATE);
    }
    if (Score.panelsperpage == 2) {
        // The first panel of a sheet fills its lower half, the second its
        // upper half.
        outcoord(Score.pageheight);
        // After the turn by 90 degrees a panel's x runs up the sheet and its y runs from the right
        // edge to the left. An even panel therefore starts one page width higher than an odd one.
        outcoord(Pagesprinted % 2 == 0 ? Score.pagewidth : 0.0);
        outop(PSOP_TRANSLATE);
        outint(90);
        outop(PSOP_ROTATE);
    }
    ps_printf("%f %f scale\n", ps_finite(Score.scale), ps_finite(Score.scale));
    if (flip) {
        outcoord(Flipshift);
        outcoord(0.0);
        outop(PSOP_TRANSLATE);
    }
    Last_linetype = -1;
}

void pr_headfoot(MAINLL *mll_p)
{
    if (Printflag == YES) {
        ps_puts("%  Printing header/footer\n");
    }
    if (Do_bbox != 0 && mll_p != nullptr) {
        show_bounding_boxes(mll_p);
    }

    BLOCKHEAD *header_p = page_block(true, &Context);
    if (block_printed(header_p)) {
        // The header starts at the top margin and the footer at its own height above the bottom
        // margin, both converted to scaled inches.
        set_cur(eff_leftmargin(nullptr),
                Score.pageheight / Score.scale - Score.topmargin / Score.scale);
        pr_print(header_p->printdata_p);
    }
    BLOCKHEAD *footer_p = page_block(false, &Context);
    if (block_printed(footer_p)) {
        set_cur(eff_leftmargin(nullptr), Score.botmargin / Score.scale + footer_p->height);
        pr_print(footer_p->printdata_p);
    }
    // Looking up the blocks changed Context twice, whether or not they were printed, so it is set
    // back for the music that follows.
    Context = C_MUSIC;

    if (Printflag == YES) {
        // After the first panel of a pair the sheet is held back for the second, unless this is
        // the last page. The restore below still runs and undoes the panel's turn and scale, while
        // the marks stay on the sheet.
        if (Score.panelsperpage == 2 && Pagesprinted % 2 == 1 && last_page() == 0) {
            Sheet_open = YES;
        } else {
            outop(PSOP_SHOWPAGE);
            Sheet_open = NO;
        }
    }
    outop(PSOP_RESTORE);
}

// Ejects a sheet whose second panel never came, for instance when the remaining pages are not on
// the page list. The flag is cleared, so a repeated call writes nothing.
void finish_last_sheet()
{
    if (Sheet_open == YES) {
        outop(PSOP_SHOWPAGE);
        Sheet_open = NO;
    }
}

void pr_print(PRINTDATA *list_p)
{
    for (PRINTDATA *pd_p = list_p; pd_p != nullptr; pd_p = pd_p->next) {
        INPCOORD *loc_p = &pd_p->location;
        // An item placed relative to something invisible is left out, whether the reference is
        // direct or inside an expression.
        if (is_invisible_tag(loc_p->hor_p) || is_invisible_tag(loc_p->vert_p) ||
            expr_has_invis(loc_p->hexpr_p) == YES || expr_has_invis(loc_p->vexpr_p) == YES) {
            continue;
        }
        // Expressions are evaluated here, in list order, because they may depend on the current
        // point or window left by earlier items.
        eval_coord(loc_p, pd_p->inputfile, pd_p->inputlineno);
        double x = inpc_x(loc_p, pd_p->inputfile, pd_p->inputlineno);
        double y = inpc_y(loc_p, pd_p->inputfile, pd_p->inputlineno);
        // x becomes the left edge for all three justifications: a centred item 2 inches wide at x
        // = 4 starts at 3.
        if (pd_p->justifytype == J_RIGHT) {
            x -= pd_p->width;
        } else if (pd_p->justifytype == J_CENTER) {
            x -= pd_p->width / 2.0;
        }
        if (pd_p->isPostScript) {
            outop(PSOP_SAVE);
            do_moveto(x, y);
            // The text follows the font and size bytes of the string.
            if (Printflag == YES && pd_p->string != nullptr && pd_p->string[0] != '\0' &&
                pd_p->string[1] != '\0') {
                ps_printf("%s\n", pd_p->string + 2);
            }
            outop(PSOP_RESTORE);
            // The restore also brings back the old current point, so the move is repeated to leave
            // it at the item's position.
            do_moveto(x, y);
        } else {
            pr_wstring(x, y, pd_p->string, pd_p->justifytype, pd_p->width, 1.0,
                       pd_p->inputfile, pd_p->inputlineno);
        }
    }
}

int expr_has_invis(EXPR *expr_p)
{
    if (expr_p == nullptr) {
        return NO;
    }
    // Descends both sides of a binary operator and the left side of a unary one. A single
    // invisible tag anywhere in the tree is enough for YES; constants and other leaves give NO.
    if ((expr_p->op & OP_BINARY) != 0) {
        return expr_has_invis(expr_p->left) == YES || expr_has_invis(expr_p->right) == YES
                   ? YES
                   : NO;
    }
    if ((expr_p->op & OP_UNARY) != 0) {
        return expr_has_invis(expr_p->left);
    }
    if (expr_p->op == OP_TAG_REF && expr_p->tagref != nullptr) {
        return is_invisible_tag(expr_p->tagref->coordlist_p) ? YES : NO;
    }
    return NO;
}

void set_staff_y(MAINLL *mll_p)
{
    // Clearing first makes staffs absent from this score read as 0 and not keep a position from
    // the score before.
    for (float &y : Staffs_y) {
        y = 0.0f;
    }
    // The scan ends at the first bar, so the positions come from the first measure after the given
    // item.
    for (MAINLL *m_p = mll_p; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->next) {
        if (m_p->str == S_STAFF) {
            int s = m_p->u.staff_p->staffno;
            if (s >= 1 && s <= MAXSTAFFS) {
                Staffs_y[s] = m_p->u.staff_p->c[AY];
            }
        }
    }
}
