// Coordinate expressions: values in steps, angles in degrees, the order of
// evaluation and the fatal errors.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "vlayout/expr.h"

namespace {

// Nodes live as long as the test.
std::deque<EXPR> Nodes;
// A deque, because push_back leaves its existing elements where they are. Trees keep pointers into
// both containers, and a vector would invalidate them when it grows.
std::deque<TAGREF> Refs;

// The initialiser follows EXPR's field order: operator, left operand, value, tag reference, right
// operand, time reference. The helpers below fill other slots of the same six.
EXPR *num(double v)
{
    Nodes.push_back(EXPR{OP_FLOAT, nullptr, v, nullptr, nullptr, nullptr});
    return &Nodes.back();
}
EXPR *bin(int op, EXPR *l, EXPR *r)
{
    Nodes.push_back(EXPR{op, l, 0.0, nullptr, r, nullptr});
    return &Nodes.back();
}
// A single operand goes in the left slot, and the right one stays null.
EXPR *un(int op, EXPR *operand)
{
    Nodes.push_back(EXPR{op, operand, 0.0, nullptr, nullptr, nullptr});
    return &Nodes.back();
}
EXPR *tag(float *coords, int index)
{
    Refs.push_back(TAGREF{coords, static_cast<short>(index)});
    Nodes.push_back(EXPR{OP_TAG_REF, nullptr, 0.0, &Refs.back(), nullptr, nullptr});
    return &Nodes.back();
}
// The number of beats goes in the value slot and the coordinate array in the last slot, not in the
// one a plain tag reference uses.
EXPR *time_offset(double beats, float *coords)
{
    Refs.push_back(TAGREF{coords, AX});
    Nodes.push_back(EXPR{OP_TIME_OFFSET, nullptr, beats, nullptr, nullptr, &Refs.back()});
    return &Nodes.back();
}

}  // namespace

TEST(Expr, ValuesInStepsAndDegrees)
{
    initstructs();
    // The array holds inches while expressions work in steps of 1/24 inch, so an x of 3.0 is read
    // as 72 steps.
    float coords[NUMCTYPE] = {};
    coords[AX] = 3.0f;
    // Makes a whole note 4 inches wide. Two beats in 4/4 are half of that, 2 inches or 48 steps.
    coords[INCHPERWHOLE] = 4.0f;
    const struct {
        EXPR *expr;
        double value;
    } cases[] = {
        {bin(OP_ADD, num(1.5), num(2)), 3.5},
        {bin(OP_SUB, num(1.5), num(2)), -0.5},
        {bin(OP_MUL, num(-1), num(2)), -2.0},
        {bin(OP_DIV, num(7), num(2)), 3.5},
        {bin(OP_MOD, num(7), num(3)), 1.0},
        {bin(OP_ATAN2, num(1), num(1)), 45.0},
        {bin(OP_HYPOT, num(3), num(4)), 5.0},
        {un(OP_SQRT, num(16)), 4.0},
        {un(OP_SIN, num(90)), 1.0},
        {un(OP_COS, num(180)), -1.0},
        {un(OP_TAN, num(45)), 1.0},
        {un(OP_ASIN, num(1)), 90.0},
        {un(OP_ACOS, num(1)), 0.0},
        {un(OP_ATAN, num(1)), 45.0},
        // A tag's x plus 2 steps, whatever the staff scale.
        {bin(OP_ADD, tag(coords, AX), num(2)), 3.0 * 24 + 2},
        // No array bound yet: 0.
        {tag(nullptr, AX), 0.0},
        // 2 beats in 4/4 at 4 inches per whole note: 2 inches.
        {time_offset(2, coords), 2.0 * 24},
    };
    for (const auto &c : cases) {
        // The small tolerance absorbs rounding in the degree and radian conversions. The operator
        // code is printed on failure to tell which case it was.
        EXPECT_NEAR(eval_expr(c.expr, "f.qev", 3), c.value, 1e-9) << c.expr->op;
    }

    INPCOORD coord;
    coord.hexpr_p = bin(OP_ADD, tag(coords, AX), num(2));
    coord.vexpr_p = num(-12);
    // eval_coord turns the result back into inches: 72 + 2 = 74 steps give 74/24, and -12 steps
    // give -0.5.
    eval_coord(&coord, "f.qev", 3);
    EXPECT_FLOAT_EQ(coord.hor, 3.0f + 2.0f / 24);
    EXPECT_FLOAT_EQ(coord.vert, -0.5f);
}

TEST(Expr, FatalErrorsNameTheFirstFailingOperation)
{
    initstructs();
    // The message is matched as a pattern anywhere in the error output, so a part of it is enough.
    // Where both operands of an addition would fail, the left one is reported.
    const struct {
        EXPR *expr;
        const char *message;
    } cases[] = {
        {un(OP_ASIN, num(2)), "attempt to get asin of invalid value"},
        {un(OP_ACOS, num(-2)), "attempt to get acos of invalid value"},
        {un(OP_SQRT, num(-1)), "cannot take square root of a negative number"},
        {bin(OP_DIV, num(1), num(0)), "attempt to divide by zero"},
        // The divisor is tested before the dividend is evaluated.
        {bin(OP_MOD, un(OP_SQRT, num(-1)), num(0)), "attempt to modulo by zero"},
        {bin(OP_ADD, un(OP_SQRT, num(-1)), bin(OP_DIV, num(1), num(0))),
         "cannot take square root"},
        {bin(OP_SUB, num(HUGE_VAL), num(HUGE_VAL)), "subtraction resulted in out of range value"},
        {bin(OP_ADD, num(HUGE_VAL), num(-HUGE_VAL)), "addition resulted in out of range value"},
        {bin(OP_MUL, num(HUGE_VAL), num(0)), "multiplication resulted in out of range value"},
        {un(OP_SIN, num(HUGE_VAL)), "attempt to get sine of infinity"},
        {un(OP_COS, num(HUGE_VAL)), "attempt to get cosine of infinity"},
        {un(OP_TAN, num(HUGE_VAL)), "attempt to get tangent of infinity"},
        // Overflow to infinity is an error too, not a coordinate.
        {bin(OP_MUL, num(1e300), num(1e300)), "multiplication resulted in out of range value"},
        {bin(OP_ADD, num(HUGE_VAL), num(1)), "addition resulted in out of range value"},
        {bin(OP_DIV, num(1e300), num(1e-300)), "division resulted in out of range value"},
        {bin(OP_HYPOT, num(1.5e308), num(1.5e308)), "out of range value for hypot"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(eval_expr(c.expr, "f.qev", 3), testing::ExitedWithCode(1), c.message);
    }
    // Finite in steps but too big for a coordinate.
    INPCOORD big;
    // 1e300 is a valid double, and so is a 24th of it, but both are far beyond the largest float,
    // about 3.4e38. The check therefore belongs to eval_coord and not to eval_expr.
    big.hexpr_p = num(1e300);
    big.vexpr_p = num(0);
    EXPECT_EXIT(eval_coord(&big, "f.qev", 3), testing::ExitedWithCode(1),
                "coordinate is out of range");
    // A null tree or an unknown operator is a fault in the program, not in the user's input, so
    // these two end as internal errors.
    EXPECT_DEATH(eval_expr(nullptr, "f.qev", 3), "eval_expr\\(\\) called on a null expression");
    EXPECT_DEATH(eval_expr(un(99, num(1)), "f.qev", 3), "unknown coordinate arithmetic operator 99");
}

TEST(Expr, DeepTreesAreEvaluatedOrRefusedWithoutExhaustingTheStack)
{
    initstructs();
    EXPR *chain = num(0);
    // The old chain becomes the left operand of the new node, so the tree gets one level deeper
    // per turn. With 5000 levels it must still be evaluated.
    for (int i = 0; i < 5000; i++) {
        chain = bin(OP_ADD, chain, num(1));
    }
    EXPECT_EQ(eval_expr(chain, "f.qev", 3), 5000.0);
    // Extends the same chain to 11000 levels, which must end in a message to the user and not in a
    // stack overflow.
    for (int i = 0; i < 6000; i++) {
        chain = bin(OP_ADD, chain, num(1));
    }
    EXPECT_EXIT(eval_expr(chain, "f.qev", 3), testing::ExitedWithCode(1),
                "coordinate expression is too deeply nested");
}

TEST(Expr, AllLineCurveAndPrintCoordinatesOfTheList)
{
    initstructs();
    Mainllhc_p = Mainlltc_p = nullptr;
    // Appends at the tail, so the page feed added first stands ahead of the records that belong to
    // its page.
    auto append = [](int type) {
        MAINLL *m_p = newMAINLLstruct(type, 2);
        insertMAINLL(m_p, Mainlltc_p);
        return m_p;
    };
    MAINLL *feed = append(S_FEED);
    feed->u.feed_p->pagefeed = YES;
    feed->u.feed_p->music_top = 9.0f;
    feed->u.feed_p->music_bot = 1.0f;
    MAINLL *line = append(S_LINE);
    // An INPCOORD lists its horizontal half first, then the vertical one, with the expression
    // ahead of the result. 24 and 48 steps should become 1 and 2 inches.
    line->u.line_p->start = INPCOORD{nullptr, num(24), 0, nullptr, num(48), 0};
    line->u.line_p->end = INPCOORD{nullptr, num(-24), 0, nullptr, num(0), 0};
    MAINLL *curve = append(S_CURVE);
    // The record points at this local array, so the results are written straight into points and
    // can be read there.
    INPCOORD points[2] = {{nullptr, num(12), 0, nullptr, num(12), 0},
                          {nullptr, num(36), 0, nullptr, num(6), 0}};
    curve->u.curve_p->ncoord = 2;
    curve->u.curve_p->coordlist = points;
    MAINLL *pr = append(S_PRHEAD);
    PRINTDATA pd;
    pd.location = INPCOORD{nullptr, num(72), 0, nullptr, num(96), 0};
    pr->u.prhead_p->printdata_p = &pd;
    eval_all_exprs();
    EXPECT_FLOAT_EQ(line->u.line_p->start.hor, 1.0f);
    EXPECT_FLOAT_EQ(line->u.line_p->start.vert, 2.0f);
    EXPECT_FLOAT_EQ(line->u.line_p->end.hor, -1.0f);
    EXPECT_FLOAT_EQ(points[1].hor, 1.5f);
    EXPECT_FLOAT_EQ(points[1].vert, 0.25f);
    EXPECT_FLOAT_EQ(pd.location.hor, 3.0f);
    EXPECT_FLOAT_EQ(pd.location.vert, 4.0f);
    // "_win" is the page's music area between the margins.
    EXPECT_FLOAT_EQ(_Win[AN], 9.0f);
    // The south edge comes from the feed's music_bot, as the north edge does from music_top. The
    // east and west edges depend on page settings this test does not change.
    EXPECT_FLOAT_EQ(_Win[AS], 1.0f);
    EXPECT_FLOAT_EQ(_Win[AE], 8.0f);
    EXPECT_FLOAT_EQ(_Win[AW], 0.5f);
    // The list still points at points and pd, which end with this function, so it is emptied
    // before they go.
    Mainllhc_p = Mainlltc_p = nullptr;
}
