/*
 * Edits a job's filter lists without windows. It stores new filters by name, keeps the
 * per-directory filter choices, lists the names shown for a GUID list, and builds the texts of the
 * info panel. Filters are kept by GUID and lists hold GUIDs, so a name is resolved through
 * GuidOfName and a list entry through GetByGuid. PruneDirectoryRecords reports every directory
 * record before dropping those whose directory is neither selected nor above a selected one.
 */
#include "presentation/filters/filter_list_rules.h"

#include <algorithm>

#include "base/string_table.h"
#include "job/directory_list.h"
#include "platform/guid.h"
#include "presentation/filters/filter_edit_rules.h"

namespace vm {

std::string FilterListRules::StoreNewFilter(CFileFilterMap& filters, CFileFilter filter) {
    // The GUID is reused only when the name maps to a GUID that still has a filter; a stale name
    // entry gets a new GUID.
    if (const std::string* existing = filters.GuidOfName(filter.name);
        existing != nullptr && filters.GetByGuid(*existing) != nullptr)
        filter.guid = *existing;
    else
        filter.guid = NewGuidText();
    std::string guid = filter.guid;
    filters.AddOrReplace(filter);
    return guid;
}

void FilterListRules::StoreDirectoryChoice(CDirFilterMap& dirFilters, const std::string& dir,
                                           int filterSelect) {
    switch (filterSelect) {
        // A job-default choice stores a fresh record, so any lists the directory had are dropped.
        case DIRFILTER::kJobDefault: {
            DIRFILTER record;
            record.FilterSelect = DIRFILTER::kJobDefault;
            dirFilters.Set(dir, std::move(record));
            break;
        }
        // The own-lists choice keeps the lists of an existing record and changes only its
        // selection.
        case DIRFILTER::kOwnLists: {
            DIRFILTER record;
            if (const DIRFILTER* existing = dirFilters.Find(dir))
                record = *existing;
            record.FilterSelect = DIRFILTER::kOwnLists;
            dirFilters.Set(dir, std::move(record));
            break;
        }
        // Any other choice removes the record, so no record is ever stored with that value.
        default:
            dirFilters.Remove(dir);
            break;
    }
}

std::vector<std::string> FilterListRules::FilterNames(CSortedStringArray& list,
                                                      const CFileFilterMap& filters,
                                                      bool removeMissing) {
    std::vector<std::string> names;
    // i advances only when no entry was removed, since RemoveAt shifts the next entry into place
    // i.
    for (size_t i = 0; i < list.size();) {
        if (const CFileFilter* filter = filters.GetByGuid(list[i])) {
            names.push_back(filter->name);
            ++i;
        } else if (removeMissing) {
            list.RemoveAt(i);
        } else {
            ++i;
        }
    }
    // The names are sorted for display apart from the list, whose order is unchanged.
    std::sort(names.begin(), names.end());
    return names;
}

bool FilterListRules::RemoveByName(CSortedStringArray& list, const CFileFilterMap& filters,
                                   const std::string& name) {
    const std::string* guid = filters.GuidOfName(name);
    if (guid == nullptr)
        return false;
    // Find gives a negative index when the GUID is not in the list.
    const std::ptrdiff_t index = list.Find(*guid);
    if (index < 0)
        return false;
    list.RemoveAt(static_cast<size_t>(index));
    return true;
}

std::vector<std::string> FilterListRules::PruneDirectoryRecords(CDirFilterMap& dirFilters,
                                                                const CDirectoryList& directories) {
    std::vector<std::string> all;
    std::vector<std::string> gone;
    // Removal waits for a second pass, so dirFilters is not changed while it is being iterated.
    for (const auto& [dir, record] : dirFilters) {
        all.push_back(dir);
        if (!directories.IsSelectedOrAncestor(dir))
            gone.push_back(dir);
    }
    for (const std::string& dir : gone)
        dirFilters.Remove(dir);
    std::sort(all.begin(), all.end());
    // The returned list still includes the directories just removed.
    return all;
}

FilterInfoTexts FilterListRules::InfoTexts(const CFileFilter* filter) {
    FilterInfoTexts texts;
    // Every field starts as "-", so only tests whose option bit is on get a value.
    texts.fill("-");
    if (filter == nullptr)
        return texts;
    const auto on = [filter](std::uint32_t bit) { return (filter->options & bit) != 0; };
    const auto age = [](const CDateTimeSpan& span) {
        // The unit index from AgeToValueAndUnit picks the unit text, e.g. value 2 with unit 4
        // gives "2 " followed by the weeks text.
        const ValueAndUnit shown = FilterEditRules::AgeToValueAndUnit(span);
        return std::to_string(shown.value) + " " +
               std::string(
                   LoadText(FilterEditRules::kAgeUnitTexts[static_cast<size_t>(shown.unit)]));
    };
    texts[0] = filter->name;
    if (on(CFileFilter::kFileNames))
        texts[1] = filter->GetFileNames();
    if (on(CFileFilter::kMinTime))
        texts[2] = filter->minTime.ToText("%x %X");
    if (on(CFileFilter::kMaxTime))
        texts[3] = filter->maxTime.ToText("%x %X");
    if (on(CFileFilter::kMinAge))
        texts[4] = age(filter->minAge);
    if (on(CFileFilter::kMaxAge))
        texts[5] = age(filter->maxAge);
    if (on(CFileFilter::kMinSize))
        texts[6] = std::to_string(filter->minSize);
    if (on(CFileFilter::kMaxSize))
        texts[7] = std::to_string(filter->maxSize);
    if (on(CFileFilter::kAttributes)) {
        std::string letters;
        // Letters appear in the order A, H, R, S, e.g. a filter testing the hidden and read-only
        // attributes shows "HR".
        const std::pair<std::uint32_t, char> kLetters[] = {{kFileAttributeArchive, 'A'},
                                                           {kFileAttributeHidden, 'H'},
                                                           {kFileAttributeReadOnly, 'R'},
                                                           {kFileAttributeSystem, 'S'}};
        for (const auto& [bit, letter] : kLetters) {
            if ((filter->attributes & bit) != 0)
                letters += letter;
        }
        texts[8] = letters;
    }
    return texts;
}

}  // namespace vm
