// The parser's report: the actions that switch the scanner (expression
// mode, raw strings, emptymeas text, pushback) run in states that reduce
// without reading a look-ahead token, so the next token is scanned after
// the switch; and the grammar has no conflict.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The state report bison writes beside the generated parser: the build
// puts the tests in <build>/tests and generated sources in <build>/generated.
std::string report_text()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        return "";
    }
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    std::ifstream in(dir + "/../generated/input/gram.output");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct STATE {
    std::vector<std::string> items;
    std::vector<std::string> actions;   // terminal actions (no "go to")
};

std::vector<STATE> parse_states(const std::string &text)
{
    std::vector<STATE> states;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("State ", 0) == 0) {
            states.emplace_back();
            inside = true;
            continue;
        }
        if (!inside || line.empty()) {
            continue;
        }
        size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) {
            continue;
        }
        std::string body = line.substr(first);
        if (!body.empty() && body[0] >= '0' && body[0] <= '9') {
            states.back().items.push_back(body);
        } else if (body.find("go to state") == std::string::npos || body.find("shift") != std::string::npos) {
            states.back().actions.push_back(body);
        }
    }
    return states;
}

TEST(GramStates, NoConflicts)
{
    std::string text = report_text();
    ASSERT_FALSE(text.empty()) << "state report not found";
    EXPECT_EQ(text.find("conflict"), std::string::npos);
}

TEST(GramStates, ScannerSwitchesNeedNoLookahead)
{
    std::string text = report_text();
    ASSERT_FALSE(text.empty()) << "state report not found";
    std::vector<STATE> states = parse_states(text);
    // Each item, with the dot where the switching action is reduced.
    const std::vector<std::string> items = {
        "ps_kw: T_POSTSCRIPT \u2022",
        "location: T_LPAREN \u2022 loc_begin",
        "location: T_LPAREN loc_begin expr T_COMMA loc_mid expr T_RPAREN \u2022",
        "barinfo: opt_linetype opt_precbar T_BARTYPE \u2022 bar_em_start",
        "barinfo: opt_linetype opt_precbar T_BARTYPE bar_em_start \u2022 em_list",
        "em_list: em_list T_EM_BEGIN music_input T_EM_END \u2022",
        "note_trick: note_pre T_LPAREN pitch \u2022",
        "kw_note: T_BARTYPE \u2022",
        "kw_note: T_GRACE \u2022",
        "kw_note: T_ENDTYPE \u2022",
        "kw_note: T_PARATYPE \u2022",
        "kw_note: T_RANGELISTVAR \u2022",
        "kw_note: T_CLEF \u2022",
        "kw_note: T_USEACCS \u2022",
    };
    for (const std::string &item : items) {
        int found = 0;
        for (const STATE &st : states) {
            bool has = false;
            for (const std::string &it : st.items) {
                if (it.find(item) != std::string::npos) {
                    has = true;
                }
            }
            if (!has) {
                continue;
            }
            found++;
            ASSERT_EQ(st.actions.size(), 1u) << item;
            EXPECT_EQ(st.actions[0].rfind("$default", 0), 0u) << item << ": " << st.actions[0];
            EXPECT_NE(st.actions[0].find("reduce"), std::string::npos) << item;
        }
        EXPECT_GT(found, 0) << item;
    }
}

}  // namespace
