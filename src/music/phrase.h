// Phrase marks written on groups ("ph" ... "eph"): after parsing, every
// "ph" is paired with its "eph" in the same voice and becomes a phrase
// stuff item on the staff of the measure where it starts.
#pragma once

// Whole-score pass over the main list.
void conv_ph_eph();
