/*
 * Keeps, for each followed list, whether its last request in this run brought it. The facts live
 * in one map from (section, level, id) to a flag, under a lock, in a singleton that is never
 * freed. Every public function first drops lists that IsFollowedList rejects, so notes about them
 * are ignored and queries about them answer false. When the run holds no fact, ListYetToCome falls
 * back to whether the stored change counter was ever set.
 */
#include "service/ListArrivals.h"

#include "core/Hashes.h"
#include "core/Lock.h"
#include "core/Options.h"
#include "core/Sections.h"
#include "service/CounterComparison.h"

#include <map>
#include <optional>
#include <tuple>

namespace {

using ListKey = std::tuple<int32_t, int32_t, int32_t>;

// The news, the galleries and the catalogues are one list each, whatever
// id their page carries.
ListKey KeyOf(int32_t section, int32_t level, int32_t id) {
    // For example (SEC_NEWS, PS_LIST, 5) and (SEC_NEWS, PS_LIST, 0) share the key (SEC_NEWS,
    // PS_LIST, 0), while the article list of a rubric keeps its rubric id.
    const bool single = level == PS_CATALOGUE || section == SEC_NEWS || section == SEC_PHOTO;
    return ListKey(section, level, single ? 0 : id);
}

class ListArrivals {
public:
    static ListArrivals& Get() {
        // Never freed: a worker that ends after the program's last
        // destructor still writes into it.
        static ListArrivals* const arrivals = new ListArrivals();
        return *arrivals;
    }
    void Note(const ListKey& key, bool came) {
        CLockHolder hold(lock_);
        // A later note replaces an earlier one, so only the last request counts.
        came_[key] = came;
    }
    // None when the list was not asked in this run.
    std::optional<bool> Came(const ListKey& key) {
        CLockHolder hold(lock_);
        const auto found = came_.find(key);
        if (found == came_.end()) return std::nullopt;
        return found->second;
    }
    void Forget() {
        CLockHolder hold(lock_);
        came_.clear();
    }

private:
    CLock lock_;
    std::map<ListKey, bool> came_;
};

// The stored change counter of the list was set once: the store held it.
bool EverStored(int32_t section, int32_t level, int32_t id) {
    Hashes& stored = GetHashes();
    // Catalogues test their whole-list counters. Any other section answers true, as if held, so it
    // is never yet to come on this path.
    if (level == PS_CATALOGUE) {
        switch (section) {
            case SEC_RUBRICS: return stored.allrubrics.load() != 0;
            case SEC_ISSUES: return stored.allissues.load() != 0;
            case SEC_THEMES: return stored.activethemes.load() != 0;
            default: return true;
        }
    }
    // A missing entry reads as 0, the same as an entry that was never set.
    auto entrySet = [&](HashMap map) { return stored.FindCounter(map, id).value_or(0) != 0; };
    switch (section) {
        // The news uses the counter that the newstimeout option selects.
        case SEC_NEWS: return NewsCounter(stored, GetOptions().newstimeout).load() != 0;
        case SEC_PHOTO: return stored.eventgallery.load() != 0;
        case SEC_RUBRICS: return entrySet(HashMap::Rubrics);
        case SEC_ISSUES: return entrySet(HashMap::Issues);
        case SEC_THEMES: return entrySet(HashMap::Themes);
        default: return true;
    }
}

}  // namespace

bool IsFollowedList(int32_t section, int32_t level) {
    if (level == PS_CATALOGUE) return section == SEC_RUBRICS || section == SEC_ISSUES || section == SEC_THEMES;
    // Lists are the PS_LIST level of every section whose value lies from SEC_NEWS to SEC_PHOTO
    // inclusive.
    return level == PS_LIST && section >= SEC_NEWS && section <= SEC_PHOTO;
}

void NoteListCame(int32_t section, int32_t level, int32_t id) {
    NoteListArrival(section, level, id, true);
}

void NoteListNotCome(int32_t section, int32_t level, int32_t id) {
    NoteListArrival(section, level, id, false);
}

void NoteListArrival(int32_t section, int32_t level, int32_t id, bool came) {
    if (!IsFollowedList(section, level)) return;
    ListArrivals::Get().Note(KeyOf(section, level, id), came);
}

bool ListCame(int32_t section, int32_t level, int32_t id) {
    if (!IsFollowedList(section, level)) return false;
    // An unasked list gives nullopt, which differs from optional(true), so it answers false.
    // ListDidNotCome compares with false in the same way.
    return ListArrivals::Get().Came(KeyOf(section, level, id)) == std::optional<bool>(true);
}

bool ListDidNotCome(int32_t section, int32_t level, int32_t id) {
    if (!IsFollowedList(section, level)) return false;
    return ListArrivals::Get().Came(KeyOf(section, level, id)) == std::optional<bool>(false);
}

bool ListYetToCome(int32_t section, int32_t level, int32_t id) {
    if (!IsFollowedList(section, level)) return false;
    const std::optional<bool> came = ListArrivals::Get().Came(KeyOf(section, level, id));
    // A fact from this run wins over the store: a list that came is not yet to come, whatever its
    // counter says.
    if (came) return !*came;
    return !EverStored(section, level, id);
}

void ForgetListArrivals() {
    ListArrivals::Get().Forget();
}
