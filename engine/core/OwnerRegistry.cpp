/*
 * Keeps a flat list of live owners and looks them up by serial for handles. An owner's
 * registration takes a serial, adds an entry and removes it on destruction. Each type's cache is
 * filled by Add and FindSlow and must be emptied when its owner goes, because Find trusts a
 * matching cache without consulting the list.
 */
#include "engine/core/OwnerRegistry.h"

#include "engine/core/Assert.h"

#include <algorithm>
#include <vector>

namespace wh {
namespace {
struct Entry {
    uint32_t Serial;
    detail::OwnerCache* Kind;
    void* Owner;
};
// Function-local so that owners with static storage may register before main.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
// Zero is never handed out: the first serial is 1.
uint32_t g_lastSerial = 0;
} // namespace

uint32_t OwnerRegistry::NewSerial() {
    WH_ASSERT(g_lastSerial != UINT32_MAX, "owner serials exhausted: a serial must never be reused");
    return ++g_lastSerial;
}

void OwnerRegistry::Add(uint32_t serial, detail::OwnerCache& kind, void* owner) {
    Entries().push_back({serial, &kind, owner});
    kind = {serial, owner};
}

void OwnerRegistry::Remove(uint32_t serial, detail::OwnerCache& kind) {
    std::vector<Entry>& entries = Entries();
    std::erase_if(entries, [serial](const Entry& e) { return e.Serial == serial; });
    // Only the cache naming this owner is cleared; another live owner of the type may be cached by
    // now.
    if (kind.Serial == serial) kind = {};
}

void* OwnerRegistry::FindSlow(uint32_t serial, detail::OwnerCache& kind) {
    if (serial == 0) return nullptr;
    for (const Entry& e : Entries()) {
        // Serials are unique, so the first match settles the search.
        if (e.Serial != serial) continue;
        if (e.Kind != &kind) return nullptr; // another type's owner: not this handle's
        kind = {serial, e.Owner};
        return e.Owner;
    }
    return nullptr;
}

bool OwnerRegistry::IsLive(uint32_t serial) {
    const std::vector<Entry>& entries = Entries();
    return serial != 0 && std::any_of(entries.begin(), entries.end(),
                                      [serial](const Entry& e) { return e.Serial == serial; });
}

std::size_t OwnerRegistry::LiveCount() {
    return Entries().size();
}

} // namespace wh
