// Braces, brackets and staff and group labels at the start of a score.
#pragma once

struct MAINLL;

// YES when at least one brace or bracket was drawn.
int pr_brac(int is_restart, double x, MAINLL *mll_p);
