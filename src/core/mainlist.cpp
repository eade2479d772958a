// The main list: creating a node with its record, linking and unlinking.
#include "core/mainll.h"

#include "core/errors.h"
#include "core/place.h"

// Builds the nodes of a doubly linked list and keeps its head and tail pointers right as nodes are
// linked and unlinked. A node is created unlinked, with a zeroed record of the requested type, and
// joins the list only when it is inserted after a given node or at the head. The globals defined
// here are state shared with the passes that walk the list.
MAINLL *Mainllhc_p = nullptr;
MAINLL *Mainlltc_p = nullptr;

BLOCKHEAD Header, Footer, Header2, Footer2;
BLOCKHEAD Leftheader, Rightheader, Leftfooter, Rightfooter;
BLOCKHEAD Leftheader2, Rightheader2, Leftfooter2, Rightfooter2;
int Gotheadfoot = 0;
int Firstpageside = 2;

int CSSused = 0;
int CSBused = 0;
int CSSpass = 0;
int Meas_num = 1;
short Ped_snapshot[MAXSTAFFS + 1] = {};
int Total_pages = 1;

MAINLL *newMAINLLstruct(int structtype, int lineno)
{
    debug(4, "newMAINLLstruct lineno=%d structtype=%d", lineno, structtype);

    MAINLL *new_p = new_zeroed_record<MAINLL>();
    new_p->str = static_cast<short>(structtype);
    new_p->prev = nullptr;
    new_p->next = nullptr;

    // The record pointer lives in a union, so str is what tells readers which member is valid; the
    // code and the member set here must agree.
    switch (structtype) {
    case S_SSV:
        new_p->u.ssv_p = new_zeroed_record<SSV>();
        break;
    case S_FEED:
        new_p->u.feed_p = new_zeroed_record<FEED>();
        // No override: readers then use the margin parameters.
        new_p->u.feed_p->leftmargin = -1.0;
        new_p->u.feed_p->rightmargin = -1.0;
        break;
    case S_CLEFSIG:
        new_p->u.clefsig_p = new_zeroed_record<CLEFSIG>();
        break;
    case S_PRHEAD:
        new_p->u.prhead_p = new_zeroed_record<PRHEAD>();
        break;
    case S_CHHEAD:
        new_p->u.chhead_p = new_zeroed_record<CHHEAD>();
        break;
    case S_STAFF:
        new_p->u.staff_p = new_zeroed_record<STAFF>();
        break;
    case S_LINE:
        new_p->u.line_p = new_zeroed_record<LINE>();
        break;
    case S_CURVE:
        new_p->u.curve_p = new_zeroed_record<CURVE>();
        break;
    case S_BAR:
        new_p->u.bar_p = new_zeroed_record<BAR>();
        break;
    case S_BLOCKHEAD:
        new_p->u.blockhead_p = new_zeroed_record<BLOCKHEAD>();
        break;
    default:
        // pfatal does not return, so a node that is handed back has a record.
        pfatal("unknown structure type %d requested", structtype);
    }

    new_p->inputlineno = lineno;
    new_p->inputfile = Curr_filename;
    return new_p;
}

void insertMAINLL(MAINLL *new_p, MAINLL *where_p)
{
    // Self-insertion would make the node its own neighbour and turn every later walk into an
    // endless loop.
    if (new_p == where_p) {
        pfatal("attempt to insert a MAINLL after itself");
    }

    if (where_p == nullptr) {
        new_p->prev = nullptr;
        new_p->next = Mainllhc_p;
        if (Mainllhc_p != nullptr) {
            Mainllhc_p->prev = new_p;
        }
        Mainllhc_p = new_p;
    } else {
        // The new node copies where_p->next before that link is overwritten below; otherwise the
        // rest of the list would be lost.
        new_p->prev = where_p;
        new_p->next = where_p->next;
        if (where_p->next != nullptr) {
            where_p->next->prev = new_p;
        }
        where_p->next = new_p;
    }

    // The tail moves if the list was empty or the node went in after the old tail. An insertion at
    // the head of a filled list leaves it alone.
    if (Mainlltc_p == nullptr || Mainlltc_p == where_p) {
        Mainlltc_p = new_p;
    }

    // A node made without a place in the input takes that of its neighbour.
    if (new_p->inputfile == nullptr || new_p->inputlineno <= 0) {
        // The following node is preferred, and the preceding one serves only at the tail. File and
        // line are taken together, so they name one place.
        const MAINLL *from_p = new_p->next != nullptr ? new_p->next : new_p->prev;
        if (from_p != nullptr) {
            new_p->inputfile = from_p->inputfile;
            new_p->inputlineno = from_p->inputlineno;
        }
    }
}

// Both neighbours and both end pointers are mended, so removing the sole node leaves head and tail
// NULL. mll_p must be in the list.
void unlinkMAINLL(MAINLL *mll_p)
{
    if (mll_p->prev != nullptr) {
        mll_p->prev->next = mll_p->next;
    }
    if (mll_p->next != nullptr) {
        mll_p->next->prev = mll_p->prev;
    }
    if (Mainlltc_p == mll_p) {
        Mainlltc_p = mll_p->prev;
    }
    if (Mainllhc_p == mll_p) {
        Mainllhc_p = mll_p->next;
    }
}
