// Symbol tables and location tags: the hashed name tables, the built-in
// tags, and the coordinate table that redirects tag references.
#include "core/symtbl.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/place.h"

SYM_ENTRY *Tag_table[SYMTBL_SIZE];
SYM_ENTRY **Grid_table = nullptr;
SYM_ENTRY *Shape_table[SYMTBL_SIZE];
SYM_ENTRY *Nhead_table[SYMTBL_SIZE];
SYM_ENTRY *Time_map[SYMTBL_SIZE];
SYM_ENTRY *Saved_macs_table[SYMTBL_SIZE];
SYM_ENTRY *Saved_parms_table[SYMTBL_SIZE];
COORD_INFO *Coord_table[COORD_HASH];

float _Page[NUMCTYPE];
float _Cur[NUMCTYPE];
float _Win[NUMCTYPE];
const char *const Blockwin = "~blockwin";
void **Blockcoord_p_p = nullptr;

namespace {

// The key is the address and not the contents, so an array has to stay where it is while
// registered; a move goes through upd_ref.
int coord_hash(const float *coordlist_p)
{
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(coordlist_p) % COORD_HASH);
}

// The current "~blockwin" binding, or NULL (also before init_symtbl).
float *blockwin_value()
{
    return Blockcoord_p_p != nullptr ? static_cast<float *>(*Blockcoord_p_p) : nullptr;
}

}  // namespace

// Masking with 0x7f gives 0 to 127, which fits SYMTBL_SIZE. The order of the bytes does not count:
// "ab" and "ba" both give 0x61 ^ 0x62 = 3, so findsym still compares full names within a bucket.
int sym_hash(const char *name)
{
    unsigned int h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != '\0'; p++) {
        h ^= *p;
    }
    return static_cast<int>(h & 0x7f);
}

SYM_ENTRY *findsym(SYM_ENTRY *const *table, const char *name)
{
    // Grid_table stays NULL until a grid is defined; a lookup before that finds nothing.
    if (table == nullptr) {
        return nullptr;
    }
    for (SYM_ENTRY *e_p = table[sym_hash(name)]; e_p != nullptr; e_p = e_p->next) {
        if (std::strcmp(e_p->name, name) == 0) {
            return e_p;
        }
    }
    return nullptr;
}

SYM_ENTRY *makesym(SYM_ENTRY **table, const char *name)
{
    SYM_ENTRY *e_p = findsym(table, name);
    if (e_p != nullptr) {
        return e_p;
    }
    e_p = new (std::nothrow) SYM_ENTRY{};
    size_t len = std::strlen(name);
    char *copy = new (std::nothrow) char[len + 1];
    if (e_p == nullptr || copy == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    // The key is copied, so the caller may reuse its name buffer; len + 1 takes in the ending zero
    // byte.
    std::memcpy(copy, name, len + 1);
    e_p->name = copy;
    int h = sym_hash(name);
    e_p->next = table[h];
    table[h] = e_p;
    return e_p;
}

void init_symtbl()
{
    addsym("_page", _Page, CT_BUILTIN);
    addsym("_cur", _Cur, CT_BUILTIN);
    addsym(Blockwin, nullptr, CT_BUILTIN);
    SYM_ENTRY *e_p = findsym(Tag_table, Blockwin);
    if (e_p == nullptr) {
        pfatal("couldn't find %s coord right after inserting it!", Blockwin);
    }
    // Later bindings write straight through this address. It stays good because makesym links new
    // entries ahead and leaves existing ones in place.
    Blockcoord_p_p = &e_p->value;
    init_heads_and_shapes();
}

void addsym(const char *name, float *coordlist_p, int coordtype)
{
    debug(4, "addsym(symname=%s coordlist_p=0x%lx, coordtype=%d)", name,
          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(coordlist_p)), coordtype);
    SYM_ENTRY *e_p = makesym(Tag_table, name);
    // Binding a known name again replaces its array, but the former array keeps its entry in
    // Coord_table.
    e_p->value = coordlist_p;
    // There is nothing to register for an unbound name.
    if (coordlist_p != nullptr) {
        add_coord(coordlist_p, coordtype);
    }
}

float *symval(const char *name, float **ref_p)
{
    // "_win" is not looked up in Tag_table: it gives the block's window while one is bound, else
    // _Win. It returns before ref_p is looked at, so such a reference is not registered.
    if (std::strcmp(name, "_win") == 0) {
        float *win_p = blockwin_value();
        return win_p != nullptr ? win_p : _Win;
    }
    SYM_ENTRY *e_p = findsym(Tag_table, name);
    if (e_p == nullptr || e_p->value == nullptr) {
        l_yyerror(Curr_filename, yylineno, "reference to uninitialized location tag '%s'", name);
        return nullptr;
    }
    float *coordlist_p = static_cast<float *>(e_p->value);
    if (ref_p != nullptr) {
        save_tag_ref(coordlist_p, ref_p);
    }
    return coordlist_p;
}

// Since upd_ref writes through ref_p later, the place has to outlive its registration or be handed
// over by rep_inpcoord.
void save_tag_ref(float *coordlist_p, float **ref_p)
{
    COORD_INFO *info_p = find_coord(coordlist_p);
    if (info_p == nullptr) {
        return;
    }
    COORD_REF *r_p = new (std::nothrow) COORD_REF{};
    if (r_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    r_p->ref_p = ref_p;
    r_p->next = info_p->refs;
    info_p->refs = r_p;
}

void set_win_coord(float *coordlist_p)
{
    if (Blockcoord_p_p != nullptr) {
        *Blockcoord_p_p = coordlist_p;
    }
}

// An array already known keeps its first flags; coordtype counts only for a new entry.
COORD_INFO *add_coord(float *coordlist_p, int coordtype)
{
    COORD_INFO *info_p = find_coord(coordlist_p);
    if (info_p != nullptr) {
        return info_p;
    }
    info_p = new (std::nothrow) COORD_INFO{};
    if (info_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    info_p->coordlist_p = coordlist_p;
    info_p->flags = static_cast<short>(coordtype);
    int h = coord_hash(coordlist_p);
    info_p->next = Coord_table[h];
    Coord_table[h] = info_p;
    return info_p;
}

COORD_INFO *find_coord(const float *coordlist_p)
{
    for (COORD_INFO *info_p = Coord_table[coord_hash(coordlist_p)]; info_p != nullptr;
         info_p = info_p->next) {
        if (info_p->coordlist_p == coordlist_p) {
            return info_p;
        }
    }
    return nullptr;
}

// The places are first pointed at the new array, then their list is joined to the end of the new
// entry's list, so that a second move finds them again.
void upd_ref(float *old_p, float *new_p)
{
    COORD_INFO *old_info_p = find_coord(old_p);
    // With equal pointers the list would be joined to itself and the live entry deleted below.
    if (old_info_p == nullptr || old_p == new_p) {
        return;
    }
    for (COORD_REF *r_p = old_info_p->refs; r_p != nullptr; r_p = r_p->next) {
        *r_p->ref_p = new_p;
    }
    // Only the flags are handed to a fresh entry; its page, score, staffno and FEED and bar
    // pointers start at their defaults.
    COORD_INFO *new_info_p = add_coord(new_p, old_info_p->flags);
    COORD_REF **tail_pp = &new_info_p->refs;
    while (*tail_pp != nullptr) {
        tail_pp = &(*tail_pp)->next;
    }
    *tail_pp = old_info_p->refs;
    old_info_p->refs = nullptr;

    // Drop the old entry; the entries ahead of it stay where they are.
    for (COORD_INFO **pp = &Coord_table[coord_hash(old_p)]; *pp != nullptr; pp = &(*pp)->next) {
        if ((*pp)->coordlist_p == old_p) {
            COORD_INFO *gone_p = *pp;
            *pp = gone_p->next;
            delete gone_p;
            break;
        }
    }
}

namespace {

// In the references of the array *old_pp points to, the one naming the
// place old_pp is made to name new_pp.
void move_ref(float **old_pp, float **new_pp)
{
    if (*old_pp == nullptr) {
        return;
    }
    // The new INPCOORD has to be filled in before the call, since its pointer takes over the role
    // of the old one.
    if (*new_pp == nullptr) {
        pfatal("attempt to replace tag reference with null.");
    }
    COORD_INFO *info_p = find_coord(*old_pp);
    if (info_p == nullptr) {
        return;
    }
    for (COORD_REF *r_p = info_p->refs; r_p != nullptr; r_p = r_p->next) {
        // The array stays the same; what changes is the address that upd_ref will write to.
        // Otherwise it would write into the old INPCOORD.
        if (r_p->ref_p == old_pp) {
            r_p->ref_p = new_pp;
        }
    }
}

}  // namespace

void rep_inpcoord(INPCOORD *old_p, INPCOORD *new_p)
{
    move_ref(&old_p->hor_p, &new_p->hor_p);
    move_ref(&old_p->vert_p, &new_p->vert_p);
}

int is_builtin_tag(const float *coordlist_p)
{
    if (coordlist_p == _Win) {
        return YES;
    }
    // A bound window is tested before the table, since set_win_coord does not register it and a
    // failed lookup ends in pfatal.
    const float *win_p = blockwin_value();
    if (win_p != nullptr && coordlist_p == win_p) {
        return YES;
    }
    const COORD_INFO *info_p = find_coord(coordlist_p);
    if (info_p == nullptr) {
        pfatal("is_builtin_tag unable to find tag %p", static_cast<const void *>(coordlist_p));
    }
    return (info_p->flags & CT_BUILTIN) != 0 ? YES : NO;
}
