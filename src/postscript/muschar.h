// Music characters as calls of the prolog's procedures: x y scale name,
// optionally compressed horizontally or slanted to match italic text.  Each
// leaves the current point (_Cur) at the character's right edge.
#pragma once

// The common call: an unscaled character at (x, y) inches; marks the font used.
void pr_muschar(double x, double y, int code, int size, int font);
// The same compressed horizontally by horzscale about its centre.
void pr_sc_muschar(double x, double y, int code, int size, int font, double horzscale);
// The same slanted like italic text.
void pr_sc_ital_muschar(double x, double y, int code, int size, int font, double horzscale);
// The bare call, inside a compression bracket; moves nothing.
void outp_muschar(double x, double y, int code, int size, int font, double horzscale);
