// The rectangle table of the stacking code.
#include "core/rectab.h"

#include <cstddef>
#include <new>

#include "core/errors.h"

std::vector<RECTAB> Rectab;
int Reclim = 0;
int Rectabsize = 0;

namespace {

constexpr int RECTCHUNK = 100;

void resize_rectab(int size)
{
    try {
        Rectab.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc &) {
        l_no_mem(__FILE__, __LINE__);
    }
    Rectabsize = size;
}

}  // namespace

void init_rectab()
{
    Rectab.clear();
    resize_rectab(RECTCHUNK);
    Reclim = 0;
}

void inc_reclim()
{
    if (Rectabsize < RECTCHUNK) {
        // Used without init_rectab: the entry just filled must exist.
        resize_rectab(RECTCHUNK);
    }
    Reclim++;
    if (Reclim + 1 >= Rectabsize) {
        resize_rectab(Rectabsize + RECTCHUNK);
    }
}

void free_rectab()
{
    std::vector<RECTAB>().swap(Rectab);
    Rectabsize = 0;
    Reclim = 0;
}
