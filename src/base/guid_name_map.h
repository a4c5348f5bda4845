#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash_map17.h"

namespace vm {

// Items keyed by their GUID with a second index from name to GUID. Both
// compare exactly. T needs the text members `guid` and `name` and operator==.
// References elsewhere store the GUID, so renaming never breaks them.
template <class T>
class CGuidNameMap {
public:
    using Items = CHashMap17<T>;
    using const_iterator = typename Items::const_iterator;

    // Iterates (GUID, item) pairs in the order the job file uses.
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    void Clear() {
        items_.clear();
        names_.clear();
    }

    // Stores the item under its GUID, replacing one with the same GUID; the
    // name then leads to this GUID, also when another item had the name.
    void AddOrReplace(const T& item) {
        if (const T* old = items_.Find(item.guid))
            UnindexName(old->name, item.guid);
        items_.Set(item.guid, item);
        names_.Set(item.name, item.guid);
    }

    // The items in the order a file must hold them to be read back into an
    // equal map: iteration order, but an item whose name leads to another
    // item (two items of one name, from a hand-edited file) comes before the
    // items the index leads to, so that reading in file order ends with the
    // same name index.
    std::vector<const T*> SaveOrder() const {
        std::vector<const T*> order;
        order.reserve(items_.size());
        for (const bool indexed : {false, true}) {
            for (const auto& [guid, item] : items_) {
                const std::string* owner = names_.Find(item.name);
                if ((owner != nullptr && *owner == guid) == indexed)
                    order.push_back(&item);
            }
        }
        return order;
    }

    // Lets every name that leads nowhere lead to an item of that name. Reading
    // a hand-edited file can leave an item without its name: two items of one
    // name, then the one the name leads to replaced under its GUID with another
    // name. Readers call this last, so that a map read from a file is written
    // and read back the same.
    void IndexUnindexedNames() {
        for (const auto& [guid, item] : items_) {
            if (!names_.Contains(item.name))
                names_.Set(item.name, guid);
        }
    }

    const T* GetByGuid(std::string_view guid) const { return items_.Find(guid); }
    T* GetByGuid(std::string_view guid) { return items_.Find(guid); }
    const T* GetByName(std::string_view name) const {
        const std::string* guid = names_.Find(name);
        return guid ? items_.Find(*guid) : nullptr;
    }
    // The GUID the name leads to, or nullptr.
    const std::string* GuidOfName(std::string_view name) const { return names_.Find(name); }

    // Removes the item and its name; lists that refer to the GUID stay as they are.
    bool RemoveByGuid(std::string_view guid) {
        const T* old = items_.Find(guid);
        if (!old)
            return false;
        UnindexName(old->name, guid);
        return items_.Remove(guid);
    }

    // Equal when both hold the same items under the same GUIDs and every
    // name leads to the same GUID.
    bool operator==(const CGuidNameMap& other) const {
        if (items_.size() != other.items_.size() || names_.size() != other.names_.size())
            return false;
        for (const auto& [guid, item] : other.items_) {
            const T* mine = items_.Find(guid);
            if (!mine || !(*mine == item))
                return false;
        }
        for (const auto& [name, guid] : other.names_) {
            const std::string* mine = names_.Find(name);
            if (!mine || *mine != guid)
                return false;
        }
        return true;
    }

private:
    // A name that meanwhile leads to another item keeps leading there.
    void UnindexName(std::string_view name, std::string_view guid) {
        const std::string* indexed = names_.Find(name);
        if (indexed && *indexed == guid)
            names_.Remove(name);
    }

    Items items_;
    CHashMap17<std::string> names_;
};

}  // namespace vm
