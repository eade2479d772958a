// The document around the pages.  The header, prolog and font set-up are
// written once per run, before the first page of the first walk; every walk
// starts over from the same state; the trailer comes after the last walk.
#include "postscript/document.h"

#include <cstdio>
#include <ctime>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/options.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/pagestate.h"
#include "postscript/pagewalk.h"
#include "postscript/prtab.h"
#include "postscript/prolog.h"
#include "postscript/psout.h"
#include "postscript/usersymfont.h"
#include "text/fonts.h"
#include "text/usersym.h"

int Landscape = 0;

namespace {

// Known paper sizes in points (width, height), ended by a row of zeros.
struct PAPER_SIZE {
    int width;
    int height;
};
const PAPER_SIZE Paper_size_table[] = {
    {612, 792},   // letter
    {540, 720},   // 7.5 x 10
    {612, 1008},  // legal
    {595, 842},   // a4
    {421, 595},   // a5
    {297, 421},   // a6
    {612, 936},   // flsa
    {396, 612},   // halfletter
    {0, 0},
};

// How far (points, exclusive) a page may be from a turned paper size.
constexpr int PAPER_SLACK = 24;

// Defines a copy of a font with another encoding: base name, new name,
// encoding array.
const char MakeExtendedFont[] =
    "/makeExtendedFont {\n"
    "\t/newencoding exch def\n"
    "\t/newfont exch def\n"
    "\tfindfont\n"
    "\tdup length dict /newdict exch def\n"
    "\t{ 1 index /FID ne\n"
    "\t\t{ newdict 3 1 roll put }\n"
    "\t\t{ pop pop }\n"
    "\t\tifelse\n"
    "\t} forall\n"
    "\tnewdict /Encoding newencoding put\n"
    "\tnewdict /UniqueID known {\n"
    "\t\tnewdict /UniqueID newdict /UniqueID get 1 add put\n"
    "\t} if\n"
    "\tnewfont newdict definefont pop\n"
    "} def\n"
    "\n";

// Longest line copied from a font file in one piece.
constexpr int FONTFILE_BUF = 8192;

int font_used(int font)
{
    return Fontinfo[font_index(font)].used == YES ? YES : NO;
}

// Inches to whole points, rounded.
int to_points(double inches)
{
    return static_cast<int>(inches * 72.0 + 0.5);
}

// The parameters given at the head of the main list, before any music:
// page size, panels, scale and margins of the piece.
void apply_leading_ssvs()
{
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr && mll_p->str == S_SSV;
         mll_p = mll_p->next) {
        asgnssv(mll_p->u.ssv_p);
    }
}

void write_creation_date()
{
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm tm_now{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &tm_now) == nullptr) {
        tm_now = std::tm{};
        tm_now.tm_mday = 1;
        tm_now.tm_year = 70;
    }
    int wday = tm_now.tm_wday >= 0 && tm_now.tm_wday < 7 ? tm_now.tm_wday : 0;
    int mon = tm_now.tm_mon >= 0 && tm_now.tm_mon < 12 ? tm_now.tm_mon : 0;
    ps_printf("%%%%CreationDate: %s %s %d %d:%d:%d %d\n", days[wday], months[mon], tm_now.tm_mday,
              tm_now.tm_hour, tm_now.tm_min, tm_now.tm_sec, tm_now.tm_year + 1900);
}

// One encoding array: character i of the name font gets code i + 32.
void write_encoding(const char *prefix, int number, int namefont)
{
    const FONTREC &rec = Fontinfo[font_index(namefont)];
    ps_printf("/encoding_%s%d StandardEncoding length array def\n", prefix, number);
    for (int i = 0; i < rec.numchars; i++) {
        const char *name = rec.names != nullptr && rec.names[i] != nullptr ? rec.names[i]
                                                                           : ".notdef";
        ps_printf("encoding_%s%d %d /%s put\n", prefix, number, i + 32, name);
    }
}

} // namespace

void init4print()
{
    static int first_time = YES;
    if (first_time == YES) {
        first_time = NO;
        Printflag = YES;
        initstructs();
        ps_puts("%!PS-Adobe-1.0\n");
        ps_puts("%%Creator: Qev (Version 6.2)\n");
        ps_printf("%%%%Title: music: %s from %s\n", dsc_text(Outfilename).c_str(),
                  dsc_text(Curr_filename).c_str());
        write_creation_date();
        ps_puts("%%Pages: (atend)\n");
        ps_puts("%%DocumentFonts: (atend)\n");
        apply_leading_ssvs();
        print_paper_size("%%%%BoundingBox: 0 0 %d %d\n");
        print_paper_size("%%%%DocumentMedia: Default %d %d 0 () ()\n");
        ps_printf("%%%%Orientation: %s\n",
                  Landscape != 0 || Score.panelsperpage == 2 ? "Landscape" : "Portrait");
        ps_puts("%%EndComments\n");
        // Through the one writer, so a failed write is seen like any other.
        ps_puts(prolog_text);
        ps_printf("/flagsep %.2f 300 mul def\t %% %.2f stepsizes\n", 1.6, 1.6);
        setup_user_fonts();
        setup_extended_fonts();
        print_paper_size("%%%%BeginFeature: *PageSize Default\n"
                         "<< /PageSize [ %d %d ] >> setpagedevice\n%%%%EndFeature\n");
        ps_puts("%%EndProlog\n");
    }
    page1setup();
}

void page1setup()
{
    // Every walk starts from the same state: the first page is set up with
    // the parameters of the head of the piece, not with those the last walk
    // ended with.
    initstructs();
    apply_leading_ssvs();
    double top_y = Score.pageheight / Score.scale;
    Feednumber = 0;
    Score_location_p = nullptr;
    Last_staff = nullptr;
    // Which tablature staffs have printed their TAB clef is walk state too:
    // a page printed again by a later walk gets its clef again.
    reset_tab_printing();
    for (float &y : Staffs_y) {
        y = 0.0f;
    }
    to_next_page(Mainllhc_p);
    initstructs();
    set_cur(0.0, top_y);
    Meas_num = 1;
    Ped_snapshot[0] = NO;
    set_staffscale(0);
}

int use_landscape(double pagewidth, double pageheight)
{
    int w = static_cast<int>(pagewidth * 72.0);
    int h = static_cast<int>(pageheight * 72.0);
    for (const PAPER_SIZE *p = Paper_size_table; p->width != 0; p++) {
        if (w > p->height - PAPER_SLACK && w < p->height + PAPER_SLACK &&
            h > p->width - PAPER_SLACK && h < p->width + PAPER_SLACK) {
            return h;
        }
    }
    return 0;
}

void print_paper_size(const char *format)
{
    int width;
    int height;
    if (Score.panelsperpage == 2) {
        // Two panels side by side, each turned a quarter.
        width = to_points(Score.pageheight);
        height = to_points(2.0 * Score.pagewidth);
    } else {
        Landscape = use_landscape(Score.pagewidth, Score.pageheight);
        if (Landscape != 0) {
            width = to_points(Score.pageheight);
            height = to_points(Score.pagewidth);
        } else {
            width = to_points(Score.pagewidth);
            height = to_points(Score.pageheight);
        }
    }
    ps_printf(format, width, height);
}

void setup_user_fonts()
{
    for (int i = 0; i < MAXFONTS; i++) {
        FILE *file_p = Fontinfo[i].fontfile;
        if (file_p == nullptr) {
            continue;
        }
        // The reader stopped at the end of the description; the rest is
        // the font's PostScript.
        char buf[FONTFILE_BUF];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), file_p)) > 0) {
            ps_write(buf, n);
        }
        std::fclose(file_p);
        Fontinfo[i].fontfile = nullptr;
    }
    if (Userfonts != nullptr) {
        user_overrides(0, &Userfonts[0]);
        user_overrides(1, &Userfonts[1]);
        user_symbols(2, &Userfonts[2]);
    }
}

void setup_extended_fonts()
{
    // Slot 0 the symbol font, 1..3 the extended sets, 4 and 5 the halves of
    // the dingbat font.
    int needed[6] = {};
    needed[0] = font_used(FONT_SYM);
    for (int k = 1; k <= 3; k++) {
        for (int f = 1; f <= NUM_STD_FONTS; f++) {
            if (font_used(EXT_FONT_OFFSET * k + f) == YES) {
                needed[k] = YES;
            }
        }
    }
    needed[4] = font_used(FONT_ZD1);
    needed[5] = font_used(FONT_ZD2);
    bool any = false;
    for (int slot : needed) {
        any = any || slot == YES;
    }
    if (!any) {
        return;
    }

    ps_puts("\n% Set up extended character set fonts\n");
    ps_printf("%s", MakeExtendedFont);
    if (needed[0] == YES) {
        write_encoding("sym", 0, FONT_SYM);
    }
    for (int k = 1; k <= 3; k++) {
        if (needed[k] == YES) {
            write_encoding("ext", k, EXT_FONT_OFFSET * k + 1);
        }
    }
    if (needed[4] == YES) {
        write_encoding("ZD", 1, FONT_ZD1);
    }
    if (needed[5] == YES) {
        write_encoding("ZD", 2, FONT_ZD2);
    }

    for (int f = 1; f <= NUM_STD_FONTS; f++) {
        for (int k = 1; k <= 3; k++) {
            int ext = EXT_FONT_OFFSET * k + f;
            if (font_used(ext) == YES) {
                prfontname(f);
                prfontname(ext);
                ps_printf("encoding_ext%d ", k);
                ps_puts("makeExtendedFont\n");
            }
        }
    }
    if (needed[0] == YES) {
        ps_puts("/Symbol /Symbol encoding_sym0 makeExtendedFont\n");
    }
    if (needed[4] == YES) {
        ps_puts("/ZapfDingbats /ZapfDingbats1 encoding_ZD1 makeExtendedFont\n");
    }
    if (needed[5] == YES) {
        ps_puts("/ZapfDingbats /ZapfDingbats2 encoding_ZD2 makeExtendedFont\n");
    }
}

void trailer()
{
    Printflag = YES;
    finish_last_sheet();
    ps_puts("%%Trailer\n");
    ps_puts("%%DocumentFonts: ");
    for (int font = 1; font <= FONT_MUSIC2; font++) {
        if (font_used(font) == YES) {
            prfontname(font);
        }
    }
    ps_printf("\n%%%%Pages: %d\n",
              Score.panelsperpage == 2 ? (Pagesprinted + 1) / 2 : Pagesprinted);
}
