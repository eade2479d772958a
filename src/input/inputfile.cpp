// The input stack: include files and macro expansions are nested input
// levels.  A push remembers where the scanner was; a pop restores it, so
// scanning resumes right after the include statement or the macro call.
#include "input/inputfile.h"

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/findfile.h"
#include "core/place.h"
#include "input/lex.h"
#include "input/macros.h"

int Fstkptr = -1;

namespace {

std::vector<FILEREC> Filestack;

// A name that outlives every record pointing at it (messages compare
// file names by pointer).
const char *keep_name(const std::string &name)
{
    char *p = strdup(name.c_str());
    if (p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    return p;
}

}  // namespace

const FILEREC &filestack_level(int i)
{
    return Filestack[static_cast<std::size_t>(i)];
}

void pushfile(FILE *fp, const char *fname, int lineno, std::shared_ptr<MACRO> mac_p,
              std::shared_ptr<const std::string> body_p)
{
    debug(4, "pushfile file=%s", fname);
    if (Fstkptr + 1 >= MAXFILESTACK) {
        // A macro level is reported where the macro was defined.
        bool is_mac = mac_p != nullptr;
        l_ufatal(is_mac ? mac_p->filename : fname, is_mac ? mac_p->lineno : lineno,
                 "too many nested files or macros (%d levels maximum)\n", MAXFILESTACK);
    }
    Fstkptr++;
    if (mac_p != nullptr && ++mac_p->recursion != 1) {
        l_ufatal(Curr_filename, yylineno, "macro '%s' called recursively",
                 mac_p->macname.c_str());
    }
    FILEREC rec;
    rec.file = yyin;
    rec.fileoffset = (yyin != nullptr && yyin != stdin) ? ftell(yyin) : -1;
    rec.fname = Curr_filename;
    rec.lineno = yylineno;
    rec.lineinc = Lineno_increment;
    rec.mac_p = mac_p;
    rec.body_p = std::move(body_p);
    Filestack.push_back(std::move(rec));
    Lineno_increment = 0;
    new_lexbuff(fp);
    if (mac_p == nullptr) {
        yylineno = lineno;
        Curr_filename = fname;
    } else {
        mac_p->lines_read = 0;
    }
}

int popfile()
{
    debug(4, "popfile");
    // The line feed injected at the end of all input is the scanner's own
    // to remove; a string buffer that ran out is not a level of this stack.
    if (top_is_eofbuff()) {
        return 0;
    }
    if (top_is_strbuff()) {
        end_strbuff();
        return 1;
    }
    if (Fstkptr < 0) {
        return 0;
    }
    FILEREC rec = std::move(Filestack.back());
    Filestack.pop_back();
    if (rec.mac_p != nullptr) {
        rec.mac_p->recursion = 0;
    }
    if (yyin != nullptr) {
        fclose(yyin);
        yyin = nullptr;
    }
    Curr_filename = rec.fname;
    yylineno = rec.lineno;
    Lineno_increment = rec.lineinc;
    if (rec.file != nullptr && rec.fileoffset >= 0 &&
        fseek(rec.file, rec.fileoffset, SEEK_SET) != 0) {
        pfatal("fseek failed in popfile");
    }
    if (!del_file_lexbuff()) {
        pfatal("input level and scanner buffer out of step");
    }
    yyin = rec.file;
    Fstkptr--;
    return 1;
}

void reset_filestack()
{
    // Level i's stream is saved in entry i + 1; the top one is yyin.
    for (std::size_t i = 1; i < Filestack.size(); i++) {
        if (Filestack[i].file != nullptr) {
            fclose(Filestack[i].file);
        }
    }
    if (!Filestack.empty()) {
        if (yyin != nullptr) {
            fclose(yyin);
        }
        yyin = Filestack[0].file;
    }
    Filestack.clear();
    Fstkptr = -1;
}

void includefile(const char *name)
{
    std::string found(name);
    FILE *fp = find_file(found);
    if (fp == nullptr) {
        l_ufatal(Curr_filename, yylineno, "can't open include file '%s'", name);
    }
    pushfile(fp, keep_name(found), 1, nullptr);
}
