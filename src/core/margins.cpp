// Built-in areas, margins in effect, page sides and off-page checks.
#include "core/margins.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"

// Fills the built-in coordinate areas and answers questions about margins, page limits and page
// sides. Margins and page sizes are divided by Score.scale, so they compare directly with stored
// coordinates. The margin lookups walk the main list from a node to a FEED, backwards for the left
// margin and forwards for the right, and use the Score parameter where no override applies.
void set_cur(double x, double y)
{
    _Cur[AX] = _Cur[AE] = _Cur[AW] = static_cast<float>(x);
    _Cur[AY] = _Cur[AN] = _Cur[AS] = static_cast<float>(y);
}

void set_win(double north, double south, double east, double west)
{
    float *win_p = Blockcoord_p_p != nullptr && *Blockcoord_p_p != nullptr
                       ? static_cast<float *>(*Blockcoord_p_p)
                       : _Win;
    win_p[AN] = static_cast<float>(north);
    win_p[AS] = static_cast<float>(south);
    win_p[AE] = static_cast<float>(east);
    win_p[AW] = static_cast<float>(west);
    // The centre is derived from the edges: north 10 and south 4 give 4 + 6 / 2 = 7.
    win_p[AY] = static_cast<float>(south + (north - south) / 2.0);
    win_p[AX] = static_cast<float>(west + (east - west) / 2.0);
}

double eff_leftmargin(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_FEED) {
            const FEED *feed_p = m_p->u.feed_p;
            double margin = feed_p->leftmargin_mode != 0 ? feed_p->leftmargin : Score.leftmargin;
            return margin / Score.scale;
        }
    }
    return Score.leftmargin / Score.scale;
}

// A FEED's right margin thus governs the music that leads up to it, and past the last FEED the
// parameter applies.
double eff_rightmargin(MAINLL *mll_p)
{
    MAINLL *m_p = mll_p;
    while (m_p != nullptr && m_p->str != S_FEED) {
        m_p = m_p->next;
    }
    if (m_p == nullptr) {
        return Score.rightmargin / Score.scale;
    }
    FEED *feed_p = m_p->u.feed_p;
    // An automatic margin belongs to what follows the previous FEED, so that FEED must exist. If a
    // block comes directly after it, the mode is reset to 0 for good and later calls take the
    // parameter.
    if (feed_p->rightmargin_mode == 3) {
        MAINLL *prev_p = m_p->prev;
        while (prev_p != nullptr && prev_p->str != S_FEED) {
            prev_p = prev_p->prev;
        }
        if (prev_p == nullptr) {
            pfatal("eff_rightmargin fell off main linked list");
        }
        if (prev_p->next == nullptr || prev_p->next->str != S_BLOCKHEAD) {
            // Not known until the score is laid out.
            return -2.0;
        }
        // A block has no automatic margin.
        feed_p->rightmargin_mode = 0;
        return Score.rightmargin / Score.scale;
    }
    double margin = feed_p->rightmargin_mode != 0 ? feed_p->rightmargin : Score.rightmargin;
    return margin / Score.scale;
}

double inpc_x(const INPCOORD *inpcoord_p, const char *file, int line)
{
    double x = inpcoord_p->hor;
    // With pagewidth 8.5 and scale 0.5 the limit is 17. The warning multiplies by the scale again
    // to report page inches, and the value is returned unchanged.
    if ((x < 0.0 || x > Score.pagewidth / Score.scale) && file != nullptr && line > 0) {
        l_warning(file, line, "x value of %f is off the page", x * Score.scale);
    }
    return x;
}

double inpc_y(const INPCOORD *inpcoord_p, const char *file, int line)
{
    double y = inpcoord_p->vert;
    if ((y < 0.0 || y > Score.pageheight / Score.scale) && file != nullptr && line > 0) {
        l_warning(file, line, "y value of %f is off the page", y * Score.scale);
    }
    return y;
}

int page2side(int pagenum)
{
    // With Firstpageside 2, page 1 gives 2 and page 2 gives 1.
    if (pagenum % 2 != 0) {
        return Firstpageside;
    }
    return Firstpageside == 1 ? 2 : 1;
}
