// Gradual changes of MIDI values (tempo, velocities, controllers ...)
// spread over the til clause of a midi item.
#pragma once

#include <string>
#include <vector>

struct CRVLIST;
struct STUFF;

// The whole of a gradual change of the item, after its first value has
// been written.
void process_to_list(STUFF *stuff_p, const char *keyword, int usec_per_quarter, int min,
                     int max);
// Adds the steps of continuing gradual changes that fall in the measure
// being loaded; called at the start of every prepmidi_stuff.  A change left
// over from an earlier track (the writer's time went back) is dropped.
void do_pending_gradual_midi();
// The warning "midi '%s' is not allowed to have a til clause; ignoring"
// when the item has a til clause.
void nix_til(STUFF *stuff_p, const char *keyword);

// ---- the arithmetic, also for tests ----
// One row of values per value position; each row a list of points.
using MIDIROWS = std::vector<CRVLIST *>;
// Parses "v,v to v,v ..." into rows (values min..max, at most maxrows per
// point); *npoints_p gets the number of points.  Empty after an error
// (reported and counted).
MIDIROWS make_to_lists(const char *value, int min, int max, int maxrows, const char *keyword,
                       int *npoints_p, const char *file, int line);
// Spaces the points of every row evenly from the item's count to its til
// end; 0 after the error "duration must be greater than zero".
int set_crvlist_x(const MIDIROWS &rows, const STUFF *stuff_p, int npoints, int timenum);
// Samples one row every `step` counts; with `several` every sample is kept,
// else only those whose value changes.  Returns the number of samples.
int interpolate_midi(const CRVLIST *row_p, int min, int max, double step, int several,
                     std::vector<float> &xs, std::vector<short> &vals);
// min when y <= min, max when y >= max, else y rounded.
int fix_y_value(double y, int min, int max);
// Frees the rows.
void free_to_lists(MIDIROWS &rows);
