// Fuzzes the preprocessor-only path (-E): the scanner with its macros,
// include files and conditional input, writing the expanded text.  Byte 0
// chooses -C; the rest is the input file.  Fatal user errors end a real run
// with exit(); here exit returns to the fuzzer through a jump, and the
// scanner is reset before the next input.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "core/driver.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/place.h"
#include "input/ifclause.h"
#include "input/lex.h"
#include "input/macros.h"

namespace {

jmp_buf Exit_jump;
bool In_run = false;

bool init()
{
    // Messages and output are not looked at, only how the run ends: run
    // with -close_fd_mask=3 to silence them.  An include of standard input
    // must not wait for a terminal.
    if (freopen("/dev/null", "r", stdin) == nullptr) {
        abort();
    }
    unsetenv("QEVPATH");
    Preproc = 1;
    return true;
}

}  // namespace

// Every exit of the program during a run comes back here.
extern "C" void exit(int status) noexcept
{
    if (In_run) {
        longjmp(Exit_jump, 1);
    }
    fflush(nullptr);
    _exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = init();
    (void)ready;
    if (size < 2) {
        return 0;
    }
    Ppcomments = data[0] & 1;
    std::vector<char> text(data + 1, data + size);
    FILE *fp = fmemopen(text.data(), text.size(), "rb");
    if (fp == nullptr) {
        return 0;
    }
    yyin = fp;
    Curr_filename = "fuzz-input.qev";
    yylineno = 1;
    In_run = true;
    if (setjmp(Exit_jump) == 0) {
        preproc();
        mac_cleanup();
        chk_ifdefs();
    }
    In_run = false;
    lex_reset();
    fclose(fp);
    Errorcount = 0;
    return 0;
}
