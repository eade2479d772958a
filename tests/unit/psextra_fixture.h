// Shared set-up of the printer tests of tablature, user-symbol fonts and
// debug boxes: fonts and parameters at their defaults, output captured,
// and a way to run the captured page through Ghostscript after the prolog.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/prolog.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

class PsPrinting : public ::testing::Test {
protected:
    std::string out;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Printflag = YES;
        Staffscale = 1.0f;
        Stepsize = 1.0f / 24.0f;
        Stdpad = 1.0f / 72.0f;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Printflag = YES;
    }

    // Runs prolog + set-up text + page text + showpage through Ghostscript
    // (bbox device); returns its messages, "" when it ran clean.  When
    // QEV_TEST_PNG names a file, the page is also rendered there.
    static std::string render(const std::string &setup, const std::string &page)
    {
        char path[] = "/tmp/qev-psextra-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) {
            return "cannot make a temporary file";
        }
        std::string doc = "%!PS-Adobe-3.0\n" + std::string(prolog_text) + setup + page +
                          "\ncount 0 ne { (STACK LEFT OVER) print flush } if\nshowpage\n";
        if (write(fd, doc.data(), doc.size()) != static_cast<ssize_t>(doc.size())) {
            close(fd);
            unlink(path);
            return "cannot write the temporary file";
        }
        close(fd);
        std::string cmd = std::string("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox ") + path +
                          " 2>&1";
        std::string msgs;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p) != nullptr) {
                std::string line = buf;
                if (line.rfind("%%BoundingBox", 0) != 0 && line.rfind("%%HiResBoundingBox", 0) != 0) {
                    msgs += line;
                }
            }
            pclose(p);
        }
        if (const char *ps = std::getenv("QEV_TEST_PS")) {
            if (FILE *f = std::fopen(ps, "w")) {
                std::fwrite(doc.data(), 1, doc.size(), f);
                std::fclose(f);
            }
        }
        if (const char *png = std::getenv("QEV_TEST_PNG")) {
            std::string r = std::string("gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=png16m -r144 "
                                        "-sOutputFile=") + png + " " + path + " >/dev/null 2>&1";
            if (std::system(r.c_str()) != 0) {
                msgs += "png render failed\n";
            }
        }
        unlink(path);
        return msgs;
    }

    static bool have_gs()
    {
        return std::system("gs --version >/dev/null 2>&1") == 0;
    }
};
