/*
 * Loads and saves a job's filters as numbered Filter_<n> sections. Save numbers the sections from
 * 0 without gaps, which is the form Load's loop reads back.
 */
#include "job/file_filter_map.h"

#include <string>

#include "base/ini_file.h"

namespace vm {
namespace {

std::string SectionName(int n) {
    return "Filter_" + std::to_string(n);
}

}  // namespace

void CFileFilterMap::Load(const CIniFile& ini) {
    // Loading stops at the first missing number, so sections after a gap are never read.
    for (int n = 0; ini.HasSection(SectionName(n)); ++n) {
        CFileFilter filter;
        filter.Load(ini, SectionName(n));
        AddOrReplace(filter);
    }
    IndexUnindexedNames();
}

void CFileFilterMap::Save(CIniFile& ini) const {
    int n = 0;
    for (const auto* filter : SaveOrder())
        filter->Save(ini, SectionName(n++));
}

}  // namespace vm
