// The one writer of the PostScript document.  Every byte of the output goes
// through it to standard output (which the driver has reopened on the output
// file), and only while Printflag is YES, so pages outside the page list are
// walked in full but write nothing.  A failed write is remembered, so the
// run can end with a fatal error instead of leaving a cut-off document
// behind a zero exit.
#pragma once

#include <cstddef>
#include <string>

#include "core/errors.h"

// YES while text goes out; set at every page start from the page list and
// forced to YES for the document header and trailer.
extern int Printflag;

// Writes len bytes of text while Printflag is YES.
void ps_write(const char *text, std::size_t len);
void ps_puts(const char *text);
// Writes n in decimal, as "%ld" does, with nothing after it.
void ps_decimal(long n);
void ps_printf(const char *fmt, ...) QEV_PRINTF(1, 2);
// Writes the number with the printf format fmt (one floating conversion)
// and a blank.  A number the interpreter cannot read (infinite, not a
// number, or too large for its reals) is a counted error and written as 0,
// so the document stays readable.
void ps_number(const char *fmt, double value);
// Formats the value as snprintf(buf, size, fmt, value) does, with a fast
// exact path for the plain fixed-point formats; returns the length, or size
// when it does not fit.
std::size_t ps_format_number(char *buf, std::size_t size, const char *fmt, double value);
// The value itself when the interpreter can read it, else 0 after the same
// counted error; for numbers written inside a larger format.
double ps_finite(double value);
// YES once a write of the output has failed (the stream's error state
// included); a later fatal error reports it.
int ps_write_failed();
// Sends the text into *buf instead of standard output, for checking the
// text the writers produce; nullptr goes back to standard output.
void ps_capture(std::string *buf);
// A name (a file name) fit for a DSC comment line: every control character
// becomes '?', so no name can end the line and add lines to the header.
std::string dsc_text(const char *name);
