// The driver: banner, fixed tables, options, the input files one after
// another, and every pass of the run in its fixed order.
#include "core/driver.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <new>
#include <string>

#include "core/dump.h"
#include "core/mainll.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/outfile.h"
#include "core/pagesel.h"
#include "core/place.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "hlayout/abshorz.h"
#include "hlayout/beamstem.h"
#include "hlayout/restsyl.h"
#include "hlayout/setgrps.h"
#include "input/ifclause.h"
#include "input/inputfile.h"
#include "input/lex.h"
#include "input/macros.h"
#include "midi/mvmidi.h"
#include "music/bar.h"
#include "music/extract.h"
#include "music/lyrics.h"
#include "music/mkchords.h"
#include "music/multirest.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/keymap.h"
#include "music/parstuff.h"
#include "music/phrase.h"
#include "music/scorecheck.h"
#include "music/tab2tabnote.h"
#include "music/tie.h"
#include "music/transpose.h"
#include "postscript/document.h"
#include "postscript/pagewalk.h"
#include "hlayout/setnotes.h"
#include "vlayout/absvert.h"
#include "vlayout/blockheights.h"
#include "vlayout/locvars.h"
#include "vlayout/relvert.h"
#include "vlayout/stuff.h"
#include "midi/midi.h"

// Feeds both the getopt string built in qev_main and the usage text. An argname with text marks an
// option that takes an argument and gets a colon, so the entry for c yields "c:" and the one for C
// just "C". The leading space in argname is what separates letter and argument in the usage lines.
const OPTION_INFO Option_list[NUM_OPTIONS] = {
    {'c', " N", "combine N or more measures of rests into multirests"},
    {'C', "", "include comments in macro preprocessor output"},
    {'d', " N", "turn on debug level N"},
    {'D', " MACRO[=macro_def]", "define macro"},
    {'e', " errfile", "write error messages to errfile"},
    {'E', "", "run macro preprocessor only"},
    {'f', " outfile", "write output to outfile"},
    {'F', "", "write output to file with derived name"},
    {'l', "", "show license and exit"},
    {'m', " midifile", "generate MIDI output file"},
    {'M', "", "generate MIDI output file, derive file name"},
    {'o', " pagelist", "only print pages in pagelist"},
    {'p', " N[,side]", "start numbering pages at N; leftpage or rightpage"},
    {'s', " stafflist", "print only staffs in stafflist"},
    {'v', "", "print version number and exit"},
    {'x', " N[,M]", "extract measures N through M"},
};

const char Version[] = "6.2";
// Filled in by qev_main only after the getopt loop, when optind already points at the first file
// name. From then on yywrap uses optind as its cursor through these arguments.
char **Arglist = nullptr;
int Num_args = 0;
const char Read_mode[] = "rb";

namespace {

// The notes after a message: the macro, then the emptymeas value, being
// expanded where the message was made.
void input_message_note(const char *kind_word)
{
    mac_error();
    emptym_err(kind_word);
}

// Column in which the option descriptions of the usage text start.
constexpr size_t ARGNAME_WIDTH = 18;

// Both ends of these ranges are accepted: 2 and 1000 pass for -c, 1 and 1001 do not.
constexpr int MINCOMBINE = 2;
constexpr int MAXCOMBINE = 1000;
constexpr int MINFIRSTPAGE = 1;
constexpr int MAXFIRSTPAGE = 5000;

const char License_text[] =
    "Copyright (c) 2026 The qev authors\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

// What the options leave for the later steps.
struct RUN_OPTIONS {
    // Stays -1 when -c is not given; combine_rests gets the value either way.
    int combine = -1;              // -c number
    // Null with -M, which makes qev_main derive the name from the input file.
    const char *midifile = nullptr;
    bool derive = false;           // -F
    // Counts each -f, -F, -m and -M seen; qev_main refuses a total above 1, so giving -f twice is
    // refused as well.
    int output_options = 0;
    const char *pagelist = nullptr;
    int firstpage = 0;             // -p number
    int side = 0;                  // 0 none, 1 leftpage, 2 rightpage
    const char *stafflist = nullptr;
    bool xflag = false;
    // The two measure numbers are filled in by chk_x_arg through pointers and are used only when
    // xflag is set.
    int xstart = 1;
    int xend = -1;
};

// strtol with its range folded into int: *overflow_p tells a value that
// does not fit.  Leading junk gives 0, as atoi would.
int read_option_number(const char *arg, bool *overflow_p)
{
    // strtol sets errno only on failure, so an ERANGE left from an earlier call would otherwise
    // look like an overflow.
    errno = 0;
    // Text after the digits is ignored: "12,leftpage" gives 12, which do_p_option relies on.
    long v = strtol(arg, nullptr, 10);
    *overflow_p = errno == ERANGE || v > INT_MAX || v < INT_MIN;
    // Where long is wider than int, the cast below could turn a huge number into a plausible small
    // one. With 64-bit long, 3000000000 comes back as INT_MAX with the overflow flag set.
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

void do_c_option(const char *arg, RUN_OPTIONS *opts)
{
    bool overflow;
    int n = read_option_number(arg, &overflow);
    // Stored before the range check, so an out-of-range number stays in opts after the message.
    opts->combine = n;
    if (overflow || n < MINCOMBINE || n > MAXCOMBINE) {
        // The front end's users set this in a dialog, so they are told the menu path instead of
        // the option letter.
        if (Qevdesk) {
            l_yyerror(nullptr, -1,
                      "Run > Set Options > Min measures to combine: value must be between %d and %d.",
                      MINCOMBINE, MAXCOMBINE);
        } else {
            l_yyerror(nullptr, -1,
                      "argument for %cc (number of measures to combine) must be between %d and %d",
                      Optch, MINCOMBINE, MAXCOMBINE);
        }
    }
}

void do_p_option(const char *arg, RUN_OPTIONS *opts)
{
    bool overflow;
    int n = read_option_number(arg, &overflow);
    opts->firstpage = n;
    if (overflow || n < MINFIRSTPAGE || n > MAXFIRSTPAGE) {
        if (Qevdesk) {
            l_yyerror(nullptr, -1,
                      "Run > Set Options > First Page: value must be between %d and %d.",
                      MINFIRSTPAGE, MAXFIRSTPAGE);
        } else {
            l_yyerror(nullptr, -1, "argument for %cp (first page) must be between %d and %d",
                      Optch, MINFIRSTPAGE, MAXFIRSTPAGE);
        }
    }
    // The side is read even when the number was out of range.
    const char *s = arg;
    // Steps over the number that read_option_number has already converted: "12,rightpage" leaves s
    // at the comma, and a plain "12" ends here with side still 0.
    while (isdigit(static_cast<unsigned char>(*s))) {
        s++;
    }
    if (*s == '\0') {
        return;
    }
    if (*s != ',') {
        l_yyerror(nullptr, -1, "for -p, expecting comma between page number and side");
        return;
    }
    s++;
    // Spaces after the comma are allowed, so the single argument "12, leftpage" works; the side
    // itself must then match exactly, with nothing after it.
    while (*s == ' ') {
        s++;
    }
    if (strcmp(s, "leftpage") == 0) {
        opts->side = 1;
    } else if (strcmp(s, "rightpage") == 0) {
        opts->side = 2;
    } else {
        l_yyerror(nullptr, -1, "-p side specification must be leftpage or rightpage");
    }
}

// Redirects a standard stream to a file.  The file is tried first, so a
// failure leaves the stream working for the message.
void reopen_on(const char *name, FILE *stream)
{
    // Opening for writing creates the file or empties an existing one. That does no harm here,
    // since freopen below does the same.
    FILE *test_p = fopen(name, "w");
    if (test_p == nullptr) {
        cant_open(name);
    }
    fclose(test_p);
    // freopen closes the old stream even if it then fails, which is why the trial open has to come
    // first.
    if (freopen(name, "w", stream) == nullptr) {
        cant_open(name);
    }
}

void show_license()
{
    printf("\nQev - Notesetter   Version %s, distributed under the MIT License\n\n", Version);
    fputs(License_text, stdout);
    qev_exit(0);
}

[[noreturn]] void show_version()
{
    // The banner at startup went to the original stderr. Once -e has redirected the stream, it is
    // repeated so that the file holds it too. Options are handled in order, so this needs -e to
    // come before -v.
    if (Got_e_option) {
        notice();
    }
    fprintf(stderr, "Version %s\n", Version);
    qev_exit(0);
}

// Copies a text into storage that lives for the whole run.
char *new_text(const std::string &text)
{
    // The nothrow form returns null instead of throwing, so running out of memory is reported
    // through l_no_mem. Callers keep the pointer in globals such as Curr_filename, so it must not
    // be freed after use.
    char *p = new (std::nothrow) char[text.size() + 1];
    if (p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

bool ends_with(const std::string &s, const char *suffix)
{
    size_t n = strlen(suffix);
    // The size test comes first because s.size() - n is unsigned and would wrap for a string
    // shorter than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

bool ignore_option(int letter)
{
    // Kept between calls, so the environment is consulted on the first call only and a later
    // change to QEVDELOP has no effect.
    static const char *deleted = nullptr;
    if (deleted == nullptr) {
        deleted = getenv("QEVDELOP");
        if (deleted == nullptr) {
            deleted = "";
        }
    }
    // strchr also finds the terminating null, so a letter of '\0' would count as listed without
    // the first test.
    return letter != '\0' && strchr(deleted, letter) != nullptr;
}

void notice()
{
    // QEVQUIET silences the banner only while stderr has not been redirected by -e.
    if (getenv("QEVQUIET") != nullptr && !Got_e_option) {
        return;
    }
    fprintf(stderr, "Qev - Notesetter   Version %s\n", Version);
    fputs("Copyright (c) 2026 The qev authors\n", stderr);
    fprintf(stderr, "Use %cl option to see the license terms\n", Optch);
}

void usage(char **argv)
{
    fprintf(stderr, "usage: %s ", argv[0] != nullptr ? argv[0] : "qev");
    for (const OPTION_INFO &opt : Option_list) {
        if (!ignore_option(opt.letter)) {
            fprintf(stderr, "[%c%c%s] ", Optch, opt.letter, opt.argname);
        }
    }
    fputs("[file...]\n", stderr);
    for (const OPTION_INFO &opt : Option_list) {
        if (ignore_option(opt.letter)) {
            continue;
        }
        fprintf(stderr, "   %c%c%s", Optch, opt.letter, opt.argname);
        // Pads the argument column to 18 characters: " N" gets 16 spaces, while "
        // MACRO[=macro_def]" is exactly 18 long and gets none. A longer argname would push its
        // description out of line.
        for (size_t n = strlen(opt.argname); n < ARGNAME_WIDTH; n++) {
            putc(' ', stderr);
        }
        fprintf(stderr, " %s\n", opt.description);
    }
    const char *addop = getenv("QEVADDOP");
    if (addop != nullptr) {
        fputs(addop, stderr);
    }
    qev_exit(1);
}

// Called by the scanner at end of input: 0 means go on reading from the new yyin, 1 means there is
// no more. An input that popfile can resume comes first, then the next command-line file. qev_main
// also calls it directly to open the first file.
extern "C" int yywrap()
{
    if (popfile()) {
        return 0;
    }
    if (optind >= Num_args) {
        return 1;
    }
    // On the direct call from qev_main yyin is still stdin, which must not be closed.
    if (yyin != nullptr && yyin != stdin) {
        fclose(yyin);
    }
    yyin = nullptr;
    const char *name = Arglist[optind];
    // Cleared because errno decides below whether a suffix is tried.
    errno = 0;
    yyin = fopen(name, Read_mode);
    if (yyin != nullptr) {
        Curr_filename = name;
        // Advanced only after a successful open, so optind always names the next file still to be
        // read.
        optind++;
        // The line feed that ended the previous file must not count here.
        yylineno = 1;
        Lineno_increment = 0;
        return 0;
    }
    std::string base(name);
    // Suffixes are tried only when the file does not exist; other failures, such as missing
    // permission, are reported at once. "song" leads to "song.qev" and then "song.QEV", but a
    // missing "song.qev" is not tried as "song.qev.qev".
    if (errno == ENOENT &&
        !(base.size() > 4 && (ends_with(base, ".qev") || ends_with(base, ".QEV")))) {
        for (const char *suffix : {".qev", ".QEV"}) {
            std::string tryname = base + suffix;
            yyin = fopen(tryname.c_str(), Read_mode);
            if (yyin != nullptr) {
                // tryname is gone after this loop pass, while Curr_filename must stay valid, hence
                // the copy.
                Curr_filename = new_text(tryname);
                optind++;
                yylineno = 1;
                Lineno_increment = 0;
                return 0;
            }
        }
    }
    // The message names the argument as typed, without a suffix. No return follows, so this relies
    // on cant_open not coming back.
    cant_open(name);
}

// Works from whatever Curr_filename holds at the time of the call. With ".ps", "song.qev" gives
// "song.ps", "SONG.QEV" gives "SONG.PS", "song.txt" gives "song.txt.ps" and a null name gives
// "stdin.ps".
char *derive_file_name(const char *suffix)
{
    std::string name(Curr_filename != nullptr ? Curr_filename : "stdin");
    if (name.size() >= 4 && ends_with(name, ".QEV")) {
        const char *upper;
        if (strcmp(suffix, ".mid") == 0) {
            upper = ".MID";
        } else if (strcmp(suffix, ".ps") == 0) {
            upper = ".PS";
        } else {
            // Only the upper-case branch needs to know its suffixes; a new one must be added here,
            // or a .QEV input ends in this fatal error.
            pfatal("derive_file_name() called with unknown suffix '%s'", suffix);
        }
        name.replace(name.size() - 4, 4, upper);
    } else if (name.size() >= 4 && ends_with(name, ".qev")) {
        name.replace(name.size() - 4, 4, suffix);
    } else {
        name += suffix;
    }
    return new_text(name);
}

void qev_main(int argc, char **argv)
{
    // Messages end with the note of the expansion being read; every way
    // out of the run cleans up the input.
    set_message_note(input_message_note);
    set_input_cleanup(mac_cleanup);

    // 1-4: banner, fixed tables, parameter defaults, the front end flag.
    notice();
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    init_symtbl();
    initstructs();
    // Only the presence of QEVDESK counts, not its value. It must be set before the option loop,
    // where do_c_option and do_p_option choose their wording by it.
    Qevdesk = getenv("QEVDESK") != nullptr ? 1 : 0;

    // 5: the option string, without the letters QEVDELOP names.
    std::string optstring;
    // With no letter removed the result is "c:Cd:D:e:Ef:Flm:Mo:p:s:vx:". A removed letter is
    // unknown to getopt and so ends in usage().
    for (const OPTION_INFO &opt : Option_list) {
        if (ignore_option(opt.letter)) {
            continue;
        }
        optstring += opt.letter;
        if (opt.argname[0] != '\0') {
            optstring += ':';
        }
    }

    // 6: the options; anything getopt does not accept is a usage error.
    RUN_OPTIONS opts;
    bool saw_C = false, saw_s = false;
    // Turns off getopt's own messages; the default case prints the usage text instead.
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, optstring.c_str())) != -1) {
        switch (c) {
        case 'c':
            do_c_option(optarg, &opts);
            break;
        case 'C':
            Ppcomments = 1;
            saw_C = true;
            break;
        case 'd':
            // Base 0 lets the level be given in hex or octal too: 0x10 is 16.
            Debuglevel = static_cast<int>(strtol(optarg, nullptr, 0));
            break;
        case 'D':
            cmdline_macro(optarg);
            break;
        case 'e':
            reopen_on(optarg, stderr);
            Got_e_option = 1;
            break;
        case 'E':
            Preproc = 1;
            break;
        case 'f':
            Outfilename = optarg;
            opts.output_options++;
            break;
        case 'F':
            opts.derive = true;
            opts.output_options++;
            break;
        case 'l':
            show_license();
            break;
        case 'm':
            opts.midifile = optarg;
            [[fallthrough]];
        case 'M':
            Doing_MIDI = 1;
            // Defined for both -m and -M, before any input is read, so the macro already exists
            // when the first file is scanned.
            cmdline_macro("MIDI");
            opts.output_options++;
            break;
        case 'o':
            opts.pagelist = optarg;
            break;
        case 'p':
            do_p_option(optarg, &opts);
            break;
        case 's':
            opts.stafflist = optarg;
            saw_s = true;
            break;
        case 'v':
            show_version();
        case 'x':
            chk_x_arg(optarg, &opts.xstart, &opts.xend);
            opts.xflag = true;
            break;
        default:
            usage(argv);
        }
    }

    // 7: option combinations.
    if (saw_C && !Preproc) {
        warning("-C only valid with -E; ignored");
    }
    if (Preproc && saw_s) {
        warning("-s not valid with -E; ignored");
    }
    if (opts.output_options > 1) {
        fputs("Only one output file option (-f, -F, -m, -M) can be specified\n", stderr);
        qev_exit(1);
    }

    // 8-11: traces, the input, the rational-error hook.
    if (Debuglevel & 1) {
        yydebug = 1;
        ifdebug = 1;
    }
    Arglist = argv;
    Num_args = argc;
    yyin = stdin;
    yyout = stderr;
    // With no file arguments the input stays stdin. Otherwise yywrap opens the first file now, and
    // the scanner calls it again for each later one.
    if (optind < argc) {
        yywrap();
    } else {
        Curr_filename = "stdin";
    }
    raterrfuncp = doraterr;

    // 12-19: parsing, or the preprocessor alone.
    initstructs();
    vis_staffs(opts.stafflist);
    reset_ped_state();
    if (Preproc) {
        preproc();
    } else {
        yyparse();
    }
    mac_cleanup();
    if (Errorcount == 0) {
        map_all_strings();
    }
    chk_ifdefs();
    // With -E the run ends here; the passes below need the score that yyparse builds.
    if (Preproc) {
        error_exit();
    }

    // 20-33: whole-score checks and preparation.
    Firstpageside = set_firstpageside(opts.side);
    // The passes under such a test are skipped after an error, but the unguarded ones still run,
    // so they must cope with a score that had errors.
    if (Errorcount == 0) {
        calc_block_heights();
    }
    check4barline_at_end();
    chk_vis_feed();
    if (Errorcount == 0) {
        tab2tabnote();
    }
    conv_ph_eph();
    combine_rests(opts.combine);
    chk4dangling_til_clauses("the end of the song");
    set_maxverses();
    tie();
    // The resolved number, not the raw -p value, is what the page list, the pruning and the start
    // of each print walk share.
    int firstpage = get_first_page(opts.firstpage);
    set_pagelist(opts.pagelist, firstpage);
    if (opts.xflag && Errorcount == 0) {
        // The MIDI writer moves the track settings of removed measures;
        // extraction, which may not call the writer, is handed the mover.
        extract(opts.xstart, opts.xend, mv_midi_items);
    }
    debug(2, "finished with parsing, Errorcount is %d", Errorcount);

    // 34: no layout and no output file after errors.
    if (Errorcount > 0) {
        fprintf(stderr, "\nstopping due to previous error%s\n", Errorcount == 1 ? "" : "s");
        error_exit();
    }

    // 35-37: layout common to PostScript and MIDI.
    initstructs();
    set_staffscale(0);
    Ignore_staffscale = 1;
    transgroups();
    tie_carry();
    makechords();
    setnotes();
    setgrps();
    restsyl();
    // These passes serve both outputs, so a change in them affects MIDI as well. The MIDI run ends
    // in this branch and never reaches the PostScript layout.
    if (Doing_MIDI) {
        const char *midifile = opts.midifile != nullptr ? opts.midifile : derive_file_name(".mid");
        gen_midi(midifile);
        error_exit();
    }

    // 38-44: the rest of the layout, then the pages.
    abshorz();
    beamstem();
    stuff();
    relvert();
    absvert();
    fix_locvars();
    print_mainll();
    // Cannot overwrite a name from -f, since giving both options was refused earlier.
    if (opts.derive) {
        Outfilename = derive_file_name(".ps");
    }
    if (Outfilename[0] != '\0') {
        open_output_file(Outfilename);
    }
    prune_page_range(firstpage);
    // The body runs at least once, so without a page list there is still one walk. Further walks
    // follow while entries remain in Page_range.
    do {
        // A walk that uses up nothing of the page list would repeat forever.
        const PAGE_RANGE *before_p = Page_range;
        // Saved by value because a walk may move begin forward inside the same list entry, which
        // the pointer alone would not show. If the head is the same entry and begin is still 3
        // after starting at 3, the loop stops; if it is now 5, another walk follows.
        int before_begin = before_p != nullptr ? before_p->begin : 0;
        // Each walk goes through the whole score again, so numbering restarts at the first page.
        Pagenum = static_cast<short>(firstpage);
        print_music();
        if (Page_range != nullptr && Page_range == before_p &&
            Page_range->begin == before_begin) {
            break;
        }
    } while (Page_range != nullptr);
    trailer();
    finish_output_file();
    // Errors found while laying out and printing count too.
    error_exit();
}
