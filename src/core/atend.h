// The chord grids printed after the music: how the vertical layout arranged
// them, read by the printer that draws them and by the page count of the
// page list.
#pragma once

struct GRID;

struct ATEND_INFO {
    int grids_used = 0;             // grids printed at the end
    int separate_page = 0;          // YES: on pages of their own
    GRID **grid_p = nullptr;        // grids_used grids in print order
    int grids_per_row = 0;
    float firstgrid_x = 0;          // reference x of the first grid of a row
    float horz_sep = 0;             // x from one grid to the next
    int rows_per_leftpage = 0;
    float firstgrid_y_left = 0;     // reference y of the first row, left page
    float vert_sep_left = 0;        // y from one row to the next
    int rows_per_rightpage = 0;
    float firstgrid_y_right = 0;
    float vert_sep_right = 0;
};

// Counted by the stuff pass, arranged by grids_atend.
extern ATEND_INFO Atend_info;
