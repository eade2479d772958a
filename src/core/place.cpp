// The current file and context, and the names of the contexts.  The line
// number itself belongs to the scanner, which counts it.
#include "core/place.h"

#include "core/defines.h"

const char *Curr_filename = "";
int Context = C_MUSIC;

namespace {

struct CONTEXT_NAME {
    int bit;
    const char *name;
};

constexpr CONTEXT_NAME Context_names[] = {
    {C_HEADER, "header"},         {C_FOOTER, "footer"},
    {C_HEADER2, "header2"},       {C_FOOTER2, "footer2"},
    {C_TOP, "top"},               {C_BOTTOM, "bottom"},
    {C_TOP2, "top2"},             {C_BOTTOM2, "bottom2"},
    {C_BLOCK, "block"},           {C_SCORE, "score"},
    {C_STAFF, "staff"},           {C_VOICE, "voice"},
    {C_MUSIC, "music"},           {C_GRIDS, "grids"},
    {C_HEADSHAPES, "headshapes"}, {C_SYMBOL, "symbol"},
    {C_KEYMAP, "keymap"},         {C_ACCIDENTALS, "accidentals"},
    {C_CONTROL, "control"},
};

}  // namespace

const char *contextname(int context)
{
    for (const CONTEXT_NAME &cn : Context_names) {
        if (cn.bit == context) {
            return cn.name;
        }
    }
    return "unknown";
}
