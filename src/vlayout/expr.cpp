// Evaluation of coordinate expressions.  Inside a tree every value is in
// unscaled steps of 1/24 inch; a tag coordinate is converted from inches.
#include "vlayout/expr.h"

#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/ssv.h"

namespace {

constexpr double STEPSIZE = 1.0 / 24.0;
constexpr double PI = 3.141592653589793;
// Evaluation is recursive: a tree nested deeper than this (thousands of
// terms in one coordinate) is refused rather than allowed to exhaust the
// stack.
constexpr int MAXEXPRDEPTH = 10000;
int Exprdepth = 0;

struct DEPTH_GUARD {
    DEPTH_GUARD() { Exprdepth++; }
    ~DEPTH_GUARD() { Exprdepth--; }
};

// A fatal user error at the statement's place; headers and footers have
// none, and then the message still says what kind of error it is.
[[noreturn]] void expr_fatal(const char *file, int line, const char *message)
{
    if (file == nullptr || line <= 0) {
        ufatal("%s", message);
    }
    l_ufatal(file, line, "%s", message);
}

// A result that is not a number, or that overflowed to infinity, is an
// error at the statement: an infinite value would otherwise reach the
// output as a coordinate.
void check_nan(double value, const char *file, int line, const char *message)
{
    if (!std::isfinite(value)) {
        expr_fatal(file, line, message);
    }
}

double tag_value(const TAGREF *tagref_p)
{
    if (tagref_p == nullptr || tagref_p->coordlist_p == nullptr || tagref_p->index < 0 ||
        tagref_p->index >= NUMCTYPE) {
        // A tag not yet bound to an array counts as 0.
        return 0.0;
    }
    return tagref_p->coordlist_p[tagref_p->index] / STEPSIZE;
}

}  // namespace

double eval_expr(const EXPR *expr_p, const char *file, int line)
{
    if (expr_p == nullptr) {
        l_pfatal(file, line, "eval_expr() called on a null expression");
    }
    DEPTH_GUARD guard;
    if (Exprdepth > MAXEXPRDEPTH) {
        expr_fatal(file, line, "coordinate expression is too deeply nested");
    }
    double left, right, result;
    switch (expr_p->op) {
    case OP_ADD:
        left = eval_expr(expr_p->left, file, line);
        right = eval_expr(expr_p->right, file, line);
        result = left + right;
        check_nan(result, file, line, "addition resulted in out of range value");
        return result;
    case OP_SUB:
        left = eval_expr(expr_p->left, file, line);
        right = eval_expr(expr_p->right, file, line);
        result = left - right;
        check_nan(result, file, line, "subtraction resulted in out of range value");
        return result;
    case OP_MUL:
        left = eval_expr(expr_p->left, file, line);
        right = eval_expr(expr_p->right, file, line);
        result = left * right;
        check_nan(result, file, line, "multiplication resulted in out of range value");
        return result;
    case OP_DIV:
        // The divisor is tested before the dividend is evaluated.
        right = eval_expr(expr_p->right, file, line);
        if (right == 0.0) {
            expr_fatal(file, line, "attempt to divide by zero");
        }
        left = eval_expr(expr_p->left, file, line);
        result = left / right;
        check_nan(result, file, line, "division resulted in out of range value");
        return result;
    case OP_MOD:
        right = eval_expr(expr_p->right, file, line);
        if (right == 0.0) {
            expr_fatal(file, line, "attempt to modulo by zero");
        }
        left = eval_expr(expr_p->left, file, line);
        result = std::fmod(left, right);
        check_nan(result, file, line, "modulo resulted in out of range value");
        return result;
    case OP_ATAN2:
        right = eval_expr(expr_p->right, file, line);
        left = eval_expr(expr_p->left, file, line);
        result = std::atan2(left, right);
        check_nan(result, file, line, "out of range value for atan2");
        return result * 180.0 / PI;
    case OP_HYPOT:
        right = eval_expr(expr_p->right, file, line);
        left = eval_expr(expr_p->left, file, line);
        result = std::hypot(left, right);
        check_nan(result, file, line, "out of range value for hypot");
        return result;
    case OP_SQRT:
        left = eval_expr(expr_p->left, file, line);
        if (left < 0.0) {
            expr_fatal(file, line, "cannot take square root of a negative number");
        }
        result = std::sqrt(left);
        check_nan(result, file, line, "out of range value for sqrt");
        return result;
    case OP_SIN:
        result = std::sin(eval_expr(expr_p->left, file, line) * PI / 180.0);
        check_nan(result, file, line, "attempt to get sine of infinity");
        return result;
    case OP_COS:
        result = std::cos(eval_expr(expr_p->left, file, line) * PI / 180.0);
        check_nan(result, file, line, "attempt to get cosine of infinity");
        return result;
    case OP_TAN:
        result = std::tan(eval_expr(expr_p->left, file, line) * PI / 180.0);
        check_nan(result, file, line, "attempt to get tangent of infinity");
        if (result == HUGE_VAL) {
            expr_fatal(file, line, "attempt to get tangent with value too big to handle");
        }
        return result;
    case OP_ASIN:
        result = std::asin(eval_expr(expr_p->left, file, line));
        check_nan(result, file, line, "attempt to get asin of invalid value");
        return result * 180.0 / PI;
    case OP_ACOS:
        result = std::acos(eval_expr(expr_p->left, file, line));
        check_nan(result, file, line, "attempt to get acos of invalid value");
        return result * 180.0 / PI;
    case OP_ATAN:
        result = std::atan(eval_expr(expr_p->left, file, line));
        check_nan(result, file, line, "attempt to get atan of invalid value");
        return result * 180.0 / PI;
    case OP_FLOAT:
        return expr_p->value;
    case OP_TAG_REF:
        return tag_value(expr_p->tagref);
    case OP_TIME_OFFSET: {
        const TAGREF *ref_p = expr_p->right_tagref;
        if (Score.timeden == 0 || ref_p == nullptr || ref_p->coordlist_p == nullptr) {
            return 0.0;
        }
        return expr_p->value / Score.timeden * ref_p->coordlist_p[INCHPERWHOLE] / STEPSIZE;
    }
    default:
        l_pfatal(file, line, "unknown coordinate arithmetic operator %d", expr_p->op);
    }
}

void eval_coord(INPCOORD *inpcoord_p, const char *file, int line)
{
    inpcoord_p->hor = static_cast<float>(eval_expr(inpcoord_p->hexpr_p, file, line) * STEPSIZE);
    inpcoord_p->vert = static_cast<float>(eval_expr(inpcoord_p->vexpr_p, file, line) * STEPSIZE);
    // A finite value can still be too big for a float coordinate.
    check_nan(inpcoord_p->hor, file, line, "coordinate is out of range");
    check_nan(inpcoord_p->vert, file, line, "coordinate is out of range");
}

void set_page_win(const FEED *feed_p)
{
    set_win(feed_p->music_top, feed_p->music_bot,
            Score.pagewidth / Score.scale - eff_rightmargin(nullptr), eff_leftmargin(nullptr));
}

void for_each_coord(void (*fn)(INPCOORD *coord_p, const char *file, int line),
                    bool curves_backwards)
{
    initstructs();
    // The first page's first feed carries no page feed, yet its music area
    // is the one "_win" means for the items of page 1.
    bool first_feed = true;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        const char *file = mll_p->inputfile;
        int line = mll_p->inputlineno;
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED:
            if (mll_p->u.feed_p->pagefeed == YES || first_feed) {
                first_feed = false;
                set_page_win(mll_p->u.feed_p);
            }
            break;
        case S_LINE:
            fn(&mll_p->u.line_p->start, file, line);
            fn(&mll_p->u.line_p->end, file, line);
            break;
        case S_CURVE: {
            int n = mll_p->u.curve_p->ncoord;
            for (int k = 0; k < n; k++) {
                fn(&mll_p->u.curve_p->coordlist[curves_backwards ? n - 1 - k : k], file, line);
            }
            break;
        }
        case S_PRHEAD:
            for (PRINTDATA *pd_p = mll_p->u.prhead_p->printdata_p; pd_p != nullptr;
                 pd_p = pd_p->next) {
                fn(&pd_p->location, file, line);
            }
            break;
        default:
            break;
        }
    }
}

void eval_all_exprs()
{
    for_each_coord(eval_coord, false);
}
