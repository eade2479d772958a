// The macro preprocessor.  Bodies and argument values are kept in memory
// (never in a temporary file, whose name another process could guess or
// race); a call reads its body through a memory stream pushed as an input
// level.  Records and bodies are shared, so a level being read keeps what
// it reads alive whatever undef, redefinition or restoremacros do meanwhile.
#include "input/macros.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/errors.h"
#include "core/options.h"
#include "core/place.h"
#include "input/inputfile.h"
#include "input/lex.h"

namespace {

constexpr int MAC_BUCKETS = 67;
using MacroRef = std::shared_ptr<MACRO>;
// Each bucket holds its newest record last.
using MacTable = std::array<std::vector<MacroRef>, MAC_BUCKETS>;

MacTable Mactable;
std::vector<MacTable> Saved_mac_tables;
std::map<std::string, int> Saved_macs_index;

int mac_hash(const std::string &name)
{
    unsigned sum = 0;
    for (unsigned char c : name) {
        sum += c;
    }
    return static_cast<int>(sum % MAC_BUCKETS);
}

MacroRef find_macro(const std::string &name)
{
    const auto &bucket = Mactable[static_cast<std::size_t>(mac_hash(name))];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        if ((*it)->macname == name) {
            return *it;
        }
    }
    return nullptr;
}

void remove_macro(const std::string &name)
{
    auto &bucket = Mactable[static_cast<std::size_t>(mac_hash(name))];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        if ((*it)->macname == name) {
            bucket.erase(std::next(it).base());
            return;
        }
    }
}

std::string arg_name(const MACRO &mac, const std::string &parm)
{
    return mac.macname + "(" + parm + ")";
}

// Argument values of the macro's last call leave the table.  A new call
// always replaces them; undefinition and redefinition leave them while a
// saved table exists (a restored table may still expect them).
void remove_arg_values(const MACRO &mac, bool for_call = false)
{
    if (!for_call && !Saved_mac_tables.empty()) {
        return;
    }
    for (const MACPARM &p : mac.parms) {
        remove_macro(arg_name(mac, p.name));
    }
}

// The macro whose body is being read at the top level, if any.
MACRO *current_macro()
{
    if (Fstkptr < 0) {
        return nullptr;
    }
    return filestack_level(Fstkptr).mac_p.get();
}

// Definition steps 3 and 4: a record for name, new or reused, with its
// place of definition.
MacroRef setup_macro(const std::string &name, int num_parms)
{
    MacroRef mac = find_macro(name);
    if (mac != nullptr) {
        l_warning(Curr_filename, yylineno, "macro '%s' redefined", name.c_str());
        remove_arg_values(*mac);
    } else {
        mac = std::make_shared<MACRO>();
        mac->macname = name;
        Mactable[static_cast<std::size_t>(mac_hash(name))].push_back(mac);
    }
    mac->parms.clear();
    mac->num_parms = num_parms;
    mac->quoted_body = nullptr;
    if (MACRO *in = current_macro(); in != nullptr) {
        mac->filename = in->filename;
        mac->lineno = in->lineno + in->lines_read;
    } else {
        mac->filename = Curr_filename;
        mac->lineno = yylineno;
    }
    return mac;
}

// After a backslash: true when a line end (LF, CR LF or a lone CR) follows,
// which is then read; otherwise nothing is read.
bool continuation()
{
    int c = lex_getc();
    if (c == '\n') {
        return true;
    }
    if (c == '\r') {
        int c2 = lex_getc();
        if (c2 != '\n') {
            lex_ungetc(c2);
        }
        return true;
    }
    lex_ungetc(c);
    return false;
}

// Skips blanks, tabs, line ends and backslash-newline continuations; returns
// the first other character.  A backslash before anything else is returned
// with that character put back.
int skip_white()
{
    for (;;) {
        int c = lex_getc();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        if (c == '\\' && continuation()) {
            continue;
        }
        return c;
    }
}

void read_parm_list(MACRO &mac)
{
    for (;;) {
        int c = skip_white();
        if (c == EOF) {
            l_yyerror(Curr_filename, yylineno, "unexpected end-of-file in macro parameter list");
            return;
        }
        if (c == ')') {
            return;
        }
        if (!is_name_start(c)) {
            l_yyerror(Curr_filename, yylineno,
                      "illegal macro parameter name starting at character '%c'", c);
            return;
        }
        std::string name(1, static_cast<char>(c));
        for (;;) {
            c = lex_getc();
            if (!is_name_char(c)) {
                break;
            }
            name += static_cast<char>(c);
        }
        lex_ungetc(c);
        if (name.size() >= static_cast<std::size_t>(YYLMAX_SIZE)) {
            l_yyerror(Curr_filename, yylineno, "macro parameter name too long for macro %s",
                      mac.macname.c_str());
            return;
        }
        for (const MACPARM &p : mac.parms) {
            if (p.name == name) {
                l_yyerror(Curr_filename, yylineno, "duplicate parameter name %s for macro %s",
                          name.c_str(), mac.macname.c_str());
                break;
            }
        }
        mac.parms.push_back(MACPARM{name, 1});
        mac.num_parms++;
        c = skip_white();
        if (c == ',') {
            continue;
        }
        if (c == ')') {
            return;
        }
        if (c == EOF) {
            l_yyerror(Curr_filename, yylineno, "unexpected end-of-file in macro parameter list");
            return;
        }
        l_yyerror(Curr_filename, yylineno, "unexpected character '%c' in parameter list for macro %s",
                  c, mac.macname.c_str());
        return;
    }
}

// The body runs to the first "@" not escaped by a backslash.
std::string read_body()
{
    std::string body;
    for (;;) {
        int c = lex_getc();
        if (c == EOF) {
            l_yyerror(Curr_filename, yylineno, "unterminated macro");
            break;
        }
        if (c == '@') {
            break;
        }
        if (c == '\\') {
            int c2 = lex_getc();
            if (c2 == '@' || c2 == '\\') {
                body += static_cast<char>(c2);
                continue;
            }
            body += '\\';
            if (c2 == EOF) {
                l_yyerror(Curr_filename, yylineno, "unterminated macro");
                break;
            }
            body += static_cast<char>(c2);
            continue;
        }
        body += static_cast<char>(c);
    }
    return body;
}

// The quoted copy of an argument value: a string literal that reads back
// as the value.
std::string quote_value(const std::string &value)
{
    std::string q = "\"";
    bool escaped = false;
    bool in_string = false;
    for (char c : value) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            in_string = !in_string;
        }
        if (c == '"') {
            q += "\\\"";
        } else if (c == '\\' && in_string) {
            q += "\\\\";
        } else {
            q += c;
        }
    }
    q += '"';
    return q;
}

void store_arg(const MACRO &mac, int argnum, const std::string &value)
{
    const MACPARM &parm = mac.parms[static_cast<std::size_t>(argnum - 1)];
    MacroRef arg = setup_macro(arg_name(mac, parm.name), -1);
    arg->body = std::make_shared<const std::string>(value);
    if (parm.quoting & 2) {
        arg->quoted_body = std::make_shared<const std::string>(quote_value(value));
    }
}

// Reads "(arg, ...)" of a call; false when the call fails.
bool get_args(const MACRO &mac)
{
    const char *name = mac.macname.c_str();
    int c = skip_white();
    if (c != '(') {
        l_yyerror(Curr_filename, yylineno, "macro %s has parameters, but has no '(' on call", name);
        while (c != '\n' && c != '\r' && c != EOF) {
            c = lex_getc();
        }
        return false;
    }
    std::string value;
    int argnum = 0;
    for (;;) {
        c = lex_getc();
        if (c == EOF) {
            l_yyerror(Curr_filename, yylineno, "unexpected end of file in call to %s macro", name);
            return false;
        }
        if (c == ',') {
            argnum++;
            if (argnum <= mac.num_parms) {
                store_arg(mac, argnum, value);
            }
            value.clear();
            continue;
        }
        if (c == ')') {
            if (value.empty() && argnum == 0 && mac.num_parms == 0) {
                return true;
            }
            argnum++;
            if (argnum == mac.num_parms) {
                store_arg(mac, argnum, value);
                return true;
            }
            l_yyerror(Curr_filename, yylineno, "too %s arguments to macro %s (expected %d, got %d)",
                      argnum < mac.num_parms ? "few" : "many", name, mac.num_parms, argnum);
            return false;
        }
        if (c == '\\') {
            if (continuation()) {
                continue;
            }
            int c2 = lex_getc();
            if (c2 == '"' || c2 == ',' || c2 == ')' || c2 == '\\') {
                value += static_cast<char>(c2);
            } else if (c2 == EOF) {
                l_yyerror(Curr_filename, yylineno, "unexpected end of file in macro %s argument %d",
                          name, argnum + 1);
                return false;
            } else {
                l_warning(Curr_filename, yylineno, "dubious escape \\%c in argument %d of macro %s",
                          c2, argnum + 1, name);
                value += static_cast<char>(c2);
            }
            continue;
        }
        value += static_cast<char>(c);
    }
}

// A call's name resolves to an argument of the outermost active macro that
// has such a parameter, else (unquoted only) to the macro of that name.
MacroRef resolve(const char *name, bool report)
{
    bool quoted = name[0] == '`';
    std::string parm(quoted ? name + 1 : name);
    for (int i = 0; i <= Fstkptr; i++) {
        const FILEREC &lvl = filestack_level(i);
        if (lvl.mac_p != nullptr) {
            if (MacroRef arg = find_macro(arg_name(*lvl.mac_p, parm)); arg != nullptr) {
                return arg;
            }
        }
    }
    if (quoted) {
        if (report) {
            l_yyerror(Curr_filename, yylineno,
                      "cannot use '%s' on a macro, only on a macro parameter", "`");
        }
        return nullptr;
    }
    return find_macro(parm);
}

MacTable copy_table(const MacTable &from)
{
    MacTable to;
    for (std::size_t b = 0; b < from.size(); b++) {
        for (const MacroRef &m : from[b]) {
            auto copy = std::make_shared<MACRO>(*m);
            // A copy is not being expanded, whatever its original is doing.
            copy->recursion = 0;
            copy->lines_read = 0;
            to[b].push_back(copy);
        }
    }
    return to;
}

}  // namespace

bool is_name_start(int c)
{
    return c >= 'A' && c <= 'Z';
}

bool is_name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void define_macro(const char *text)
{
    debug(4, "define_macro macname=%s", text);
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    std::string name(text);
    bool has_parms = !name.empty() && name.back() == '(';
    if (has_parms) {
        name.pop_back();
    }
    MacroRef mac = setup_macro(name, has_parms ? 0 : -1);
    if (has_parms) {
        read_parm_list(*mac);
    }
    std::string body = read_body();
    if (body.find('`') != std::string::npos) {
        for (MACPARM &p : mac->parms) {
            p.quoting |= 2;
        }
    }
    mac->body = std::make_shared<const std::string>(std::move(body));
}

void undef_macro(const char *text)
{
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    MacroRef mac = find_macro(text);
    if (mac == nullptr) {
        return;
    }
    remove_macro(text);
    remove_arg_values(*mac);
}

void call_macro(const char *name)
{
    debug(4, "call_macro macname=%s", name);
    MacroRef mac = resolve(name, true);
    if (mac == nullptr) {
        l_yyerror(Curr_filename, yylineno, "macro '%s' not defined", name);
        return;
    }
    if (mac->num_parms >= 0) {
        remove_arg_values(*mac, true);
        if (!get_args(*mac)) {
            return;
        }
    }
    std::shared_ptr<const std::string> body = mac->body;
    if (name[0] == '`') {
        // An argument of an outer macro whose body has no backquote has no
        // quoted copy yet.
        if (mac->quoted_body == nullptr) {
            mac->quoted_body =
                std::make_shared<const std::string>(quote_value(body ? *body : std::string()));
        }
        body = mac->quoted_body;
    }
    if (body == nullptr) {
        body = std::make_shared<const std::string>();
    }
    // The stream reads the body and its terminating NUL, which ends the level.
    FILE *fp = fmemopen(const_cast<char *>(body->c_str()), body->size() + 1, "rb");
    if (fp == nullptr) {
        pfatal("can't open macro file for reading (maybe out of memory?)");
    }
    pushfile(fp, mac->filename, mac->lineno, mac, body);
}

int is_defined(const char *name, int flag)
{
    if (flag) {
        return resolve(name, false) != nullptr;
    }
    return find_macro(name) != nullptr;
}

void cmdline_macro(const char *def)
{
    const char *p = def;
    while (is_name_char(*p)) {
        p++;
    }
    if (def[0] == '_') {
        if (Qevdesk) {
            l_yyerror(nullptr, -1, "Run > Set Options > Define Macros: macro name cannot start "
                                   "with underscore.");
        } else {
            l_yyerror(nullptr, -1,
                      "argument for %cD is invalid: macro name cannot start with underscore", Optch);
        }
        return;
    }
    if (p == def) {
        if (Qevdesk) {
            l_yyerror(nullptr, -1, "Run > Set Options > Define Macros: macro name only allowed to "
                                   "contain upper case letters, numbers and underscores.");
        } else {
            l_yyerror(nullptr, -1, "argument for %cD is missing or wrong format", Optch);
        }
        return;
    }
    if (*p != '=' && *p != '\0') {
        if (Qevdesk) {
            l_yyerror(nullptr, -1, "Run > Set Options > Define Macros: macro name is invalid or "
                                   "missing '=' on macro definition.");
        } else {
            l_yyerror(nullptr, -1,
                      "argument for %cD had invalid name or missing '=' on macro definition", Optch);
        }
        return;
    }
    Curr_filename = "Command line argument";
    MacroRef mac = setup_macro(std::string(def, p), -1);
    mac->body = std::make_shared<const std::string>(*p == '=' ? p + 1 : "");
}

void mac_saveto(const char *name)
{
    debug(4, "saving macros to %s", name);
    Saved_mac_tables.push_back(copy_table(Mactable));
    Saved_macs_index[name] = static_cast<int>(Saved_mac_tables.size()) - 1;
}

void mac_restorefrom(const char *name)
{
    debug(4, "restoring macros from %s", name);
    auto it = Saved_macs_index.find(name);
    if (it == Saved_macs_index.end()) {
        l_yyerror(Curr_filename, yylineno,
                  "no savemacros \"%s\" was done, so cannot do restoremacros from it", name);
        return;
    }
    // Records being expanded stay alive through their input levels.
    Mactable = copy_table(Saved_mac_tables[static_cast<std::size_t>(it->second)]);
}

int not_in_mac(int count)
{
    if (MACRO *mac = current_macro(); mac != nullptr) {
        mac->lines_read += count;
        return 0;
    }
    return count;
}

void mac_error()
{
    MACRO *mac = current_macro();
    if (mac == nullptr) {
        return;
    }
    int line = mac->lineno + mac->lines_read;
    fprintf(stderr, "note: previous error found while expanding macro %s'%s' from %s: line %d:\n",
            mac->macname.find('(') != std::string::npos ? "parameter " : "", mac->macname.c_str(),
            mac->filename != nullptr ? mac->filename : "", line);
    if (mac->filename != nullptr) {
        print_offending_line(mac->filename, line);
    }
}

void mac_cleanup()
{
    // Bodies live in memory only: there is no file to remove.
}

void reset_macros()
{
    for (auto &bucket : Mactable) {
        bucket.clear();
    }
    Saved_mac_tables.clear();
    Saved_macs_index.clear();
}

void preproc()
{
    while (yylex() != 0) {
        if (yytext[0] == '"') {
            // Escaped inner quotes lost their backslash in the scanner.
            putchar('"');
            for (int i = 1; i < yyleng; i++) {
                if (yytext[i] == '"' && i != yyleng - 1) {
                    putchar('\\');
                }
                putchar(yytext[i]);
            }
        } else {
            fwrite(yytext, 1, static_cast<std::size_t>(yyleng), stdout);
        }
    }
    fflush(stdout);
}
