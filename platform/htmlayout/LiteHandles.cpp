/*
 * Turns instance pointers and element numbers into checked handles through process-wide tables,
 * all under one exclusive lock. An instance handle is its own pointer, accepted only while the set
 * holds it. An element handle is a counter value mapped both ways to its (instance, node) pair, so
 * the same node gets the same handle and a forgotten number fails to resolve. Ordering byElement
 * by instance first keeps each instance's pairs together, so ForgetElements removes them as one
 * range.
 */
#include "platform/htmlayout/LiteHandles.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace htmlite {

namespace {

struct ElementEntry {
    LiteInstance* instance;
    const html::HtmlNode* element;
};

// Instances may live on different threads: the tables are shared.
struct Tables {
    SRWLOCK lock = SRWLOCK_INIT;
    std::set<LiteInstance*> instances;
    std::unordered_map<uintptr_t, ElementEntry> elements;
    std::map<std::pair<LiteInstance*, const html::HtmlNode*>, uintptr_t> byElement;
    uintptr_t lastElement = 0;
};

// A function-local static is built on first use, and its construction is thread-safe, so every
// caller shares one set of tables.
Tables& TheTables() {
    static Tables tables;
    return tables;
}

// Holds the lock exclusively for its scope and releases it on every return path.
class Exclusive {
public:
    explicit Exclusive(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~Exclusive() { ReleaseSRWLockExclusive(&lock_); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    SRWLOCK& lock_;
};

}  // namespace

HTMLITE RegisterInstance(LiteInstance* instance) {
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    tables.instances.insert(instance);
    return reinterpret_cast<HTMLITE>(instance);
}

void UnregisterInstance(LiteInstance* instance) {
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    tables.instances.erase(instance);
}

LiteInstance* FindInstance(HTMLITE handle) {
    LiteInstance* instance = reinterpret_cast<LiteInstance*>(handle);
    if (instance == nullptr) return nullptr;
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    // The pointer is only compared as a key; it is never followed unless the set holds it.
    return tables.instances.count(instance) != 0 ? instance : nullptr;
}

HELEMENT ElementHandle(LiteInstance* instance, const html::HtmlNode* element) {
    if (element == nullptr) return nullptr;
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    auto known = tables.byElement.find({instance, element});
    if (known != tables.byElement.end()) return reinterpret_cast<HELEMENT>(known->second);
    // The counter only rises and starts at 1, so no handle is null and a forgotten number is not
    // handed out again.
    const uintptr_t handle = ++tables.lastElement;
    tables.elements[handle] = {instance, element};
    tables.byElement[{instance, element}] = handle;
    return reinterpret_cast<HELEMENT>(handle);
}

bool FindElement(HELEMENT handle, LiteInstance** instance, const html::HtmlNode** element) {
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    auto found = tables.elements.find(reinterpret_cast<uintptr_t>(handle));
    if (found == tables.elements.end()) return false;
    *instance = found->second.instance;
    *element = found->second.element;
    return true;
}

void ForgetElements(LiteInstance* instance) {
    Tables& tables = TheTables();
    Exclusive hold(tables.lock);
    // Pairs sort by instance and then node, so (instance, nullptr) lands at or before the
    // instance's first pair; the loop walks on while the instance matches.
    auto first = tables.byElement.lower_bound({instance, nullptr});
    auto last = first;
    while (last != tables.byElement.end() && last->first.first == instance) {
        // Each number leaves the number table before its range is erased from byElement.
        tables.elements.erase(last->second);
        ++last;
    }
    tables.byElement.erase(first, last);
}

}  // namespace htmlite
