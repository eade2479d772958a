// Finding a file as named or in the directories of QEVPATH.
#include "core/findfile.h"

#include <cstdlib>

#include "core/errors.h"

// Opens a file for binary reading, first under the name as given and then in the directories of
// QEVPATH from left to right, where the first that opens wins. Empty entries are skipped, so
// "a;;b" tries only a and b. The caller's name changes only on a QEVPATH hit; after a failure it
// still holds what was asked for.
FILE *find_file(std::string &name)
{
    FILE *fp = fopen(name.c_str(), "rb");
    if (fp != nullptr) {
        return fp;
    }
    // A drive letter makes the name absolute; nothing is searched.
    if (name.size() >= 2 && name[1] == ':') {
        return nullptr;
    }
    const char *path = getenv("QEVPATH");
    if (path == nullptr) {
        return nullptr;
    }
    std::string dirs(path);
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(';', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(start, end - start);
        // Moving on before the empty check lets its continue make progress; after the last entry
        // start is size + 1, which ends the loop.
        start = end + 1;
        if (dir.empty()) {
            continue;
        }
        std::string candidate = dir;
        char last = dir.back();
        if (last != '/' && last != '\\') {
            candidate += '/';
        }
        candidate += name;
        debug(4, "checking '%s' for include, using QEVPATH", candidate.c_str());
        fp = fopen(candidate.c_str(), "rb");
        if (fp != nullptr) {
            name = candidate;
            return fp;
        }
    }
    return nullptr;
}
