// The chord grids printed after the music, row by row as the vertical
// layout arranged them, starting new pages when a page's rows are used up.
#pragma once

// Prints all the grids at the end; called once after the last score.
void pr_atend();
