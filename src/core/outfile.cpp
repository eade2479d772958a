// Writing the document beside its final name and renaming it at the end.
#include "core/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"

namespace {

std::string Tmp_name;     // the temporary file, while one is open
std::string Final_name;   // the name it gets when complete
std::string Asked_name;   // the name as given, for messages

void remove_tmp_file()
{
    if (!Tmp_name.empty()) {
        unlink(Tmp_name.c_str());
        Tmp_name.clear();
    }
}

// Points standard output at fd /dev/null, so nothing later can write to a
// closed or reused descriptor.
void park_stdout()
{
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0 && null_fd != STDOUT_FILENO) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
}

}  // namespace

void open_output_file(const char *name)
{
    std::string target = name;
    struct stat st;
    if (stat(name, &st) == 0) {
        if (S_ISDIR(st.st_mode) || access(name, W_OK) != 0) {
            cant_open(name);
        }
        if (!S_ISREG(st.st_mode)) {
            if (freopen(name, "w", stdout) == nullptr) {
                cant_open(name);
            }
            return;
        }
        // A link is followed: the file it names is the one replaced.
        char resolved[PATH_MAX];
        if (realpath(name, resolved) != nullptr) {
            target = resolved;
        }
    }
    std::string dir;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        dir = target.substr(0, slash + 1);
    }
    std::string templ = dir + ".qevout.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        cant_open(name);
    }
    Tmp_name = buf.data();
    Final_name = target;
    Asked_name = name;
    set_output_cleanup(remove_tmp_file);
    // mkstemp makes the file private; the finished document gets the
    // permissions of any new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    fflush(stdout);
    if (dup2(fd, STDOUT_FILENO) < 0) {
        close(fd);
        cant_open(name);
    }
    close(fd);
    clearerr(stdout);
}

void finish_output_file()
{
    if (Tmp_name.empty()) {
        return;
    }
    // A failed write is reported by the common exit, which also removes
    // the temporary file.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        error_exit();
    }
    int err = 0;
    if (fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS) {
        err = errno;
    }
    if (close(STDOUT_FILENO) != 0 && err == 0) {
        err = errno;
    }
    park_stdout();
    if (err != 0) {
        ufatal("can't write output to '%s': %s", Asked_name.c_str(), strerror(err));
    }
    if (rename(Tmp_name.c_str(), Final_name.c_str()) != 0) {
        err = errno;
        ufatal("can't write output to '%s': %s", Asked_name.c_str(), strerror(err));
    }
    Tmp_name.clear();
    set_output_cleanup(nullptr);
}
