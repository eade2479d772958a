// Location tags of records that leave the main list.
#include "music/tagmove.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/symtbl.h"

namespace {

// The tag names bound to each array, built on the first move of a pass:
// the table itself is searched by name only, and walking all of it for
// every moved array would make a pass quadratic in the number of tags.
std::unordered_map<const float *, std::vector<SYM_ENTRY *>> Tags_of;
bool Tags_indexed = false;

void index_tags()
{
    for (SYM_ENTRY *bucket_p : Tag_table) {
        for (SYM_ENTRY *e_p = bucket_p; e_p != nullptr; e_p = e_p->next) {
            if (e_p->value != nullptr) {
                Tags_of[static_cast<const float *>(e_p->value)].push_back(e_p);
            }
        }
    }
    Tags_indexed = true;
}

}  // namespace

void move_coord_tags(float *old_p, float *new_p, int coordtype)
{
    if (old_p == nullptr || new_p == nullptr || old_p == new_p || find_coord(old_p) == nullptr) {
        return;
    }
    // Registered first, so that the new array keeps its own kind rather
    // than taking over the kind of the first array moved onto it.
    add_coord(new_p, coordtype);
    upd_ref(old_p, new_p);

    if (!Tags_indexed) {
        index_tags();
    }
    auto found = Tags_of.find(old_p);
    if (found == Tags_of.end()) {
        return;
    }
    std::vector<SYM_ENTRY *> names = std::move(found->second);
    Tags_of.erase(found);
    std::vector<SYM_ENTRY *> &dest = Tags_of[new_p];
    for (SYM_ENTRY *e_p : names) {
        e_p->value = new_p;
        dest.push_back(e_p);
    }
}

void move_list_tags(GRPSYL *list_p, GRPSYL *to_p)
{
    if (to_p == nullptr) {
        return;
    }
    for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p == to_p) {
            continue;
        }
        move_coord_tags(gs_p->c, to_p->c, CT_GRPSYL);
        move_coord_tags(gs_p->restc, to_p->c, CT_GRPSYL);
        if (gs_p->notelist != nullptr) {
            for (int n = 0; n < gs_p->nnotes; n++) {
                move_coord_tags(gs_p->notelist[n].c, to_p->c, CT_GRPSYL);
            }
        }
    }
}

void end_tag_moves()
{
    Tags_of.clear();
    Tags_indexed = false;
}
