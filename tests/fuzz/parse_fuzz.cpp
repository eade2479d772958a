// Fuzzes the whole front half of a run: qev_main on arbitrary input, so the
// scanner with macros and conditional input, yyparse with every grammar
// action, parameter assignment, music-line and bar construction and all the
// checks the driver runs after the parse, then, for input without errors,
// the layout passes as far as they are built.
//
// Why a child process per input: the run keeps its state in globals (the
// main list, the parameter store, symbol tables, scanner and grammar state)
// that nothing resets, and every fatal user error ends the process through
// exit().  There is no hook to return from such an exit, so each input runs
// in a forked child that calls qev_main exactly as the program does, reading
// the input as its standard input.  How the child ends is the verdict:
//   - any exit() (whatever the status) is a handled input;
//   - a signal (a sanitizer report, an abort from "Fatal internal error", a
//     segmentation fault) or an exit from a sanitizer is a crash: the
//     parent aborts, so libFuzzer keeps the input;
//   - still running after QEV_FUZZ_TIMEOUT seconds (default 10) is a hang:
//     the child's alarm kills it and the parent aborts the same way.
// The child's coverage must reach libFuzzer in the parent: a handler the
// child registers with atexit copies its 8-bit counters into a shared
// mapping and ends the child with _exit (before libFuzzer's own exit
// handler can report the exit as a fault); the parent then takes the
// counters as its own for this input.  A crashing child gives no coverage,
// which does not matter because the parent stops there.
//
// The child's standard output and error go to /dev/null unless
// QEV_FUZZ_VERBOSE is set; reproduce a kept input with the sanitizer build
// of the real program: qev crash-<sha1> (or rerun the fuzzer on the one
// file with QEV_FUZZ_VERBOSE=1 to see the child's report).  The child never
// reaches the leak check, and records live until the end of a run by design.
//
// Running it (libFuzzer's -timeout must exceed QEV_FUZZ_TIMEOUT):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQEV_FUZZ=ON
//   cmake --build build-fuzz --target parse_fuzz
//   mkdir -p seeds corpus; for f in tests/cases/*/*.qev examples/*.qev; do
//       cp "$f" seeds/"$(echo "$f" | tr / _)"; done
//   build-fuzz/tests/fuzz/parse_fuzz -dict=tests/fuzz/parse_fuzz.dict \
//       -max_len=8192 -timeout=30 -jobs=100 -workers=5 corpus seeds
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/driver.h"

namespace {

// Status of a child whose own set-up failed.
constexpr int SETUP_STATUS = 99;

uint8_t *Counters_begin = nullptr;   // this program's coverage counters
uint8_t *Shared_counters = nullptr;
size_t Counter_bytes = 0;
unsigned Timeout_seconds = 10;
bool Verbose = false;

// Finds the counter section libFuzzer reads ("__sancov_cntrs") in this
// program's own ELF file.  The linker's __start_/__stop_ symbols of the
// section cannot be named here: the coverage instrumentation of this very
// file declares them too, renames its own copies on the clash, and the
// counters then go unregistered.
void find_counters()
{
    FILE *fp = fopen("/proc/self/exe", "rb");
    if (fp == nullptr) {
        return;
    }
    Elf64_Ehdr eh{};
    std::vector<Elf64_Shdr> sections;
    std::vector<char> names;
    if (fread(&eh, sizeof eh, 1, fp) == 1 && eh.e_shentsize == sizeof(Elf64_Shdr) &&
        eh.e_shstrndx < eh.e_shnum && fseek(fp, static_cast<long>(eh.e_shoff), SEEK_SET) == 0) {
        sections.resize(eh.e_shnum);
        if (fread(sections.data(), sizeof(Elf64_Shdr), sections.size(), fp) != sections.size()) {
            sections.clear();
        }
    }
    if (!sections.empty()) {
        const Elf64_Shdr &strtab = sections[eh.e_shstrndx];
        names.resize(strtab.sh_size + 1, '\0');
        if (fseek(fp, static_cast<long>(strtab.sh_offset), SEEK_SET) != 0 ||
            fread(names.data(), 1, strtab.sh_size, fp) != strtab.sh_size) {
            sections.clear();
        }
    }
    fclose(fp);
    // The program is position independent: section addresses are relative
    // to where the loader put it.
    uintptr_t bias = 0;
    dl_iterate_phdr([](dl_phdr_info *info, size_t, void *data) {
        *static_cast<uintptr_t *>(data) = info->dlpi_addr;
        return 1;  // the first object is the program itself
    }, &bias);
    for (const Elf64_Shdr &sh : sections) {
        if (sh.sh_name < names.size() && strcmp(&names[sh.sh_name], "__sancov_cntrs") == 0) {
            Counters_begin = reinterpret_cast<uint8_t *>(bias + sh.sh_addr);
            Counter_bytes = sh.sh_size;
        }
    }
}

bool init()
{
    find_counters();
    if (Counter_bytes > 0) {
        void *m = mmap(nullptr, Counter_bytes, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) {
            perror("parse_fuzz: mmap");
            abort();
        }
        Shared_counters = static_cast<uint8_t *>(m);
    }
    if (const char *t = getenv("QEV_FUZZ_TIMEOUT")) {
        long v = strtol(t, nullptr, 10);
        if (v > 0 && v < 3600) {
            Timeout_seconds = static_cast<unsigned>(v);
        }
    }
    Verbose = getenv("QEV_FUZZ_VERBOSE") != nullptr;
    // The run must not depend on the fuzzer's environment.
    unsetenv("QEVPATH");
    unsetenv("QEVDESK");
    unsetenv("QEVDELOP");
    unsetenv("QEVADDOP");
    setenv("QEVQUIET", "1", 1);
    return true;
}

// Runs last of all exit handlers' registrations, so first: hands the
// coverage to the parent and ends the child with the run's own status lost
// on purpose (only the way the child ends is judged).
void child_at_exit()
{
    if (Shared_counters != nullptr) {
        memcpy(Shared_counters, Counters_begin, Counter_bytes);
    }
    _exit(0);
}

[[noreturn]] void run_child(const uint8_t *data, size_t size)
{
    int fd = memfd_create("parse-fuzz-input", 0);
    if (fd < 0) {
        _exit(SETUP_STATUS);
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            _exit(SETUP_STATUS);
        }
        done += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    dup2(fd, 0);
    close(fd);
    if (!Verbose) {
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            close(null_fd);
        }
    }
    // Start from no coverage, so the copy holds this input's alone.
    if (Counter_bytes > 0) {
        memset(Counters_begin, 0, Counter_bytes);
    }
    atexit(child_at_exit);
    // libFuzzer's own alarm handler would let a hang go on.
    signal(SIGALRM, SIG_DFL);
    alarm(Timeout_seconds);
    static char arg0[] = "qev";
    static char *argv[] = {arg0, nullptr};
    qev_main(1, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = init();
    (void)ready;
    if (Shared_counters != nullptr) {
        memset(Shared_counters, 0, Counter_bytes);
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        perror("parse_fuzz: fork");
        abort();
    }
    if (pid == 0) {
        run_child(data, size);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            perror("parse_fuzz: waitpid");
            abort();
        }
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        fprintf(stderr, "parse_fuzz: the run %s (signal %d)\n",
                sig == SIGALRM ? "hung" : "crashed", sig);
        abort();
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        // Every exit of the run itself ends with status 0 (child_at_exit):
        // a status here comes from a sanitizer report, from libFuzzer's
        // crash handler in the child, or from a failed set-up.
        fprintf(stderr, "parse_fuzz: the run ended with status %d\n", WEXITSTATUS(status));
        abort();
    }
    if (Shared_counters != nullptr) {
        for (size_t i = 0; i < Counter_bytes; i++) {
            Counters_begin[i] |= Shared_counters[i];
        }
    }
    if (Verbose) {
        size_t hit = 0;
        for (size_t i = 0; i < Counter_bytes; i++) {
            hit += Shared_counters[i] != 0;
        }
        fprintf(stderr, "parse_fuzz: %zu of %zu counters hit\n", hit, Counter_bytes);
    }
    return 0;
}
