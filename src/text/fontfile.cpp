// Reading font files.
#include "text/fontfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/findfile.h"
#include "core/place.h"
#include "text/fonts.h"

const char Qev_name[] = "Qev font name:";
const char PostScript_name[] = "PostScript font name:";
const char Size_data[] = "Size data:";
const char PS_definition[] = "PostScript:";

namespace {

constexpr int LINE_MAX_CHARS = 127;    // a longer line is read as several lines
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;
constexpr int MAX_WIDTH = 500;

// One font file being read: its stream, its name for messages and the
// number of the line last read.
struct FONTFILE_READER {
    FILE *fp = nullptr;
    std::string fname;
    const char *kept = nullptr;   // fname as kept for messages
    int lineno = 0;
};

// Names of the files read, kept for the run: messages name a file by its
// text, and a later message must never be taken for one at the same place.
std::vector<std::unique_ptr<std::string>> File_names;

const char *kept_name(const std::string &name)
{
    File_names.push_back(std::make_unique<std::string>(name));
    return File_names.back()->c_str();
}

// The next line that is not a comment, with its line break; "" at the end
// of the file.  Every line read is counted.
std::string get_noncomment(FONTFILE_READER &r)
{
    char buf[LINE_MAX_CHARS + 1];
    for (;;) {
        if (std::fgets(buf, sizeof buf, r.fp) == nullptr)
            return "";
        r.lineno++;
        if (buf[0] != '#')
            return buf;
    }
}

std::string trim(const std::string &s)
{
    const char *ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The rest of the next line, which must begin with `keyword`; false
// (reported) when it does not.
bool get_expected(FONTFILE_READER &r, const char *keyword, std::string *value_p)
{
    std::string line = get_noncomment(r);
    size_t n = std::strlen(keyword);
    if (line.compare(0, n, keyword) != 0) {
        l_yyerror(r.kept, r.lineno, "Expecting '%s' in font_file '%s'", keyword, r.kept);
        return false;
    }
    *value_p = trim(line.substr(n));
    return true;
}

// Four decimal integers separated by white space, and nothing else; each
// must fit a metric table entry.
bool parse_size_line(const std::string &line, long vals[4])
{
    const char *p = line.c_str();
    for (int i = 0; i < 4; i++) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9')))
            return false;
        char *end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (errno == ERANGE || v < -32768 || v > 32767)
            return false;
        if (i < 3 && *end != ' ' && *end != '\t')
            return false;
        vals[i] = v;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    return *p == '\0';
}

// Gives the font tables of its own, so that the built-in ones stay as built.
short *own_table(const short *from, int n)
{
    short *t = new short[static_cast<size_t>(n)]();
    if (from != nullptr)
        std::memcpy(t, from, sizeof(short) * static_cast<size_t>(n));
    return t;
}

char *copy_text(const std::string &s)
{
    char *c = static_cast<char *>(std::malloc(s.size() + 1));
    if (c == nullptr)
        l_no_mem(__FILE__, __LINE__);
    std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

}  // namespace

void parse_font_file(const char *name)
{
    if (name == nullptr)
        return;
    debug(2, "parse_font_file(%s)", name);

    FONTFILE_READER r;
    r.fname = name;
    r.fp = find_file(r.fname);
    if (r.fp == nullptr) {
        l_yyerror(Curr_filename, yylineno, "can't open '%s'", name);
        return;
    }
    const char *fname = kept_name(r.fname);
    r.kept = fname;

    std::string value;
    if (!get_expected(r, Qev_name, &value)) {
        std::fclose(r.fp);
        return;
    }
    int font = lookup_font(value.c_str());
    if (font == FONT_UNKNOWN) {
        l_yyerror(fname, r.lineno, "'%s' is not a valid Qev font name", value.c_str());
        std::fclose(r.fp);
        return;
    }
    FONTREC &f = Fontinfo[font_index(font)];
    if (f.fontfile != nullptr) {
        l_yyerror(fname, r.lineno, "Font '%s' redefined more than once", value.c_str());
        std::fclose(r.fp);
        return;
    }
    // From here on the record owns the stream.
    f.fontfile = r.fp;

    if (!get_expected(r, PostScript_name, &value))
        return;
    if (value.empty()) {
        l_yyerror(fname, r.lineno, "No PostScript font name value given");
        return;
    }
    f.psname = copy_text(value);

    if (!get_expected(r, Size_data, &value))
        return;

    const int n = f.numchars > LAST_CODE - FIRST_CODE + 1 ? f.numchars : LAST_CODE - FIRST_CODE + 1;
    f.widths = own_table(f.widths, n);
    f.heights = own_table(f.heights, n);
    f.ascents = own_table(f.ascents, n);
    if (f.numchars < n)
        f.numchars = static_cast<short>(n);

    long maxheight = 0, maxascent = 0;
    for (int code = FIRST_CODE; code <= LAST_CODE; code++) {
        std::string line = get_noncomment(r);
        long v[4];
        if (!parse_size_line(line, v)) {
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            l_yyerror(fname, r.lineno, "size data line has incorrect format: '%s'",
                      line.c_str());
            return;
        }
        if (v[0] != code) {
            l_yyerror(fname, r.lineno,
                      "expecting size data for character %d, but got %ld instead", code, v[0]);
            return;
        }
        if (v[1] > MAX_WIDTH) {
            l_yyerror(fname, r.lineno, "width must be less than 500");
            return;
        }
        f.widths[code - FIRST_CODE] = static_cast<short>(v[1]);
        f.heights[code - FIRST_CODE] = static_cast<short>(v[2]);
        f.ascents[code - FIRST_CODE] = static_cast<short>(v[3]);
        if (v[2] > maxheight)
            maxheight = v[2];
        if (v[3] > maxascent)
            maxascent = v[3];
    }
    f.fontheight = static_cast<float>(maxheight / 1000.0);
    f.fontascent = static_cast<float>(maxascent / 1000.0);

    get_expected(r, PS_definition, &value);
}
