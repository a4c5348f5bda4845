/*
 * Reads and writes a backup job as an INI job file and compares jobs. Scalar members are listed in
 * per-section tables of key and member pointer. LoadFields, SaveFields and FieldsEqual walk the
 * same tables with std::visit, so a row added to a table is loaded, saved and compared without
 * further code. Lists use numbered keys such as Dir_0, Dir_1, read up to the first gap, and
 * per-directory filters use numbered DirFilter_<n> sections. Load fills the existing object after
 * clearing its lists; Save builds a new document in a fixed section order and writes it out.
 */
#include "job/backup_job.h"

#include <span>
#include <string_view>
#include <variant>

#include "base/ini_file.h"
#include "base/scramble.h"
#include "base/string_table.h"

namespace vm {
namespace {

// A password member and the table set that scrambles it in the file.
template <class Owner>
struct Scrambled {
    std::string Owner::*member;
    // Chooses the table set that GetScrambledString and SetScrambledString use for this member.
    ScrambleTableSet tables;
};

// One scalar member of a section. The tables below list the keys in the
// order they are written, which decides their order within a hash bucket.
template <class Owner>
struct Field {
    const char* key;
    // The alternative held decides which INI accessor is used: string, 32-bit integer, bool or
    // scrambled string. A member of any other type cannot appear in a table.
    std::variant<std::string Owner::*, std::int32_t Owner::*, bool Owner::*, Scrambled<Owner>>
        member;
};

// Merges several lambdas into one visitor for std::visit. The deduction guide lets it be built
// straight from a brace list of lambdas.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

using JobField = Field<CBackupJob>;
using ConfirmationField = Field<CBackupJob::Confirmation>;

const JobField kJobFields[] = {
    {"Description", &CBackupJob::description},
};

const JobField kTargetFields[] = {
    {"Type", &CBackupJob::targetType},
    {"FixedPath", &CBackupJob::targetFixedPath},
    {"DriveLabel", &CBackupJob::targetDriveLabel},
    {"DriveLabelDirectory", &CBackupJob::targetDriveLabelDirectory},
    {"ProgramDriveDirectory", &CBackupJob::targetProgramDriveDirectory},
    {"AllowDecryption", &CBackupJob::allowDecryption},
    {"Subdirectories", &CBackupJob::subdirectories},
    {"DrivePrefix", &CBackupJob::drivePrefix},
    {"DrivePostfix", &CBackupJob::drivePostfix},
    {"IgnoreTwoSeconds", &CBackupJob::ignoreTwoSeconds},
    {"AlsoCheckFileSize", &CBackupJob::alsoCheckFileSize},
};

const JobField kCleanupFields[] = {
    {"Files", &CBackupJob::cleanupFiles},
    {"Directories", &CBackupJob::cleanupDirectories},
    {"WriteProtected", &CBackupJob::cleanupWriteProtected},
};

// Keys of the section Confirmations, once with the prefix "Backup" and once
// with "Cleanup".
const ConfirmationField kConfirmationFields[] = {
    {"Confirmation", &CBackupJob::Confirmation::confirm},
    {"ConfirmationAlways", &CBackupJob::Confirmation::confirmAlways},
    {"AutoContinue", &CBackupJob::Confirmation::autoContinue},
    {"AutoContinueSeconds", &CBackupJob::Confirmation::autoContinueSeconds},
    {"AutoContinueAction", &CBackupJob::Confirmation::autoContinueAction},
};

const JobField kLoggingFields[] = {
    {"Target", &CBackupJob::logTarget},
    {"FixedPath", &CBackupJob::logFixedPath},
    {"TargetDriveDirectory", &CBackupJob::logTargetDriveDirectory},
    {"LimitNumLogfiles", &CBackupJob::limitNumLogfiles},
    {"NumLogfiles", &CBackupJob::numLogfiles},
    {"LogContent", &CBackupJob::logContent},
    {"LogFormat", &CBackupJob::logFormat},
};

const JobField kCompressionFields[] = {
    {"CompressionEnable", &CBackupJob::compressionEnable},
    {"GranularityEnable", &CBackupJob::granularityEnable},
    {"Granularity", &CBackupJob::granularity},
    {"Format", &CBackupJob::compressionFormat},
    {"Level", &CBackupJob::compressionLevel},
    {"SolidArchive", &CBackupJob::solidArchive},
    {"Filename", &CBackupJob::archiveFilename},
    {"EncryptArchive", &CBackupJob::encryptArchive},
    {"EncryptionMethod", &CBackupJob::encryptionMethod},
    {"Password", Scrambled<CBackupJob>{&CBackupJob::archivePassword, ScrambleTableSet::kArchive}},
    {"EncryptHeaders", &CBackupJob::encryptHeaders},
};

// Pairs a section name with its table. The span lets tables of different lengths share one type.
struct ScalarSection {
    const char* name;
    std::span<const JobField> fields;
};

const ScalarSection kJobSection{"Job", kJobFields};
const ScalarSection kTargetSection{"Target", kTargetFields};
const ScalarSection kCleanupSection{"Cleanup", kCleanupFields};
const ScalarSection kLoggingSection{"Logging", kLoggingFields};
const ScalarSection kCompressionSection{"Compression", kCompressionFields};

// Every scalar section but Confirmations, whose members are grouped.
const ScalarSection* const kScalarSections[] = {&kJobSection, &kTargetSection, &kCleanupSection,
                                                &kLoggingSection, &kCompressionSection};

constexpr const char* kConfirmations = "Confirmations";
constexpr const char* kBackupPrefix = "Backup";
constexpr const char* kCleanupPrefix = "Cleanup";
constexpr const char* kIncludeDirectories = "IncludeDirectories";
constexpr const char* kExcludeDirectories = "ExcludeDirectories";
constexpr const char* kGlobalIncludeFilters = "GlobalIncludeFilters";
constexpr const char* kGlobalExcludeFilters = "GlobalExcludeFilters";
constexpr const char* kPreBackupActions = "PreBackupActions";
constexpr const char* kPostBackupActions = "PostBackupActions";

// Numbered("Dir", 0) gives "Dir_0". The same form names numbered keys and DirFilter sections.
std::string Numbered(std::string_view name, int n) {
    std::string text(name);
    text += '_';
    text += std::to_string(n);
    return text;
}

// Each key is the prefix followed by the table key, so with prefix "Backup" the row "AutoContinue"
// reads BackupAutoContinue. A missing key yields the value in `defaults`, not the member's current
// value, so no value from before the load survives a key absent from the file.
template <class Owner>
void LoadFields(const CIniFile& ini, std::string_view section, std::string_view prefix,
                std::span<const Field<Owner>> fields, const Owner& defaults, Owner& target) {
    for (const Field<Owner>& field : fields) {
        const std::string key = std::string(prefix) + field.key;
        std::visit(
            Overloaded{
                [&](std::string Owner::*m) {
                    target.*m = ini.GetString(section, key, CIniFile::Escape(defaults.*m));
                },
                [&](std::int32_t Owner::*m) { target.*m = ini.GetInt(section, key, defaults.*m); },
                [&](bool Owner::*m) { target.*m = ini.GetBool(section, key, defaults.*m); },
                [&](const Scrambled<Owner>& s) {
                    // Scrambled members ignore `defaults`; a missing key falls back to an empty
                    // value.
                    target.*s.member = ini.GetScrambledString(section, key, {}, s.tables);
                },
            },
            field.member);
    }
}

// Every row is written, including rows equal to the default, so a saved file holds each key of
// each table.
template <class Owner>
void SaveFields(CIniFile& ini, std::string_view section, std::string_view prefix,
                std::span<const Field<Owner>> fields, const Owner& source) {
    for (const Field<Owner>& field : fields) {
        const std::string key = std::string(prefix) + field.key;
        std::visit(Overloaded{
                       [&](std::string Owner::*m) { ini.SetString(section, key, source.*m); },
                       [&](std::int32_t Owner::*m) { ini.SetInt(section, key, source.*m); },
                       [&](bool Owner::*m) { ini.SetBool(section, key, source.*m); },
                       [&](const Scrambled<Owner>& s) {
                           ini.SetScrambledString(section, key, source.*s.member, s.tables);
                       },
                   },
                   field.member);
    }
}

// The generic lambda covers the three plain member kinds. Scrambled needs its own overload because
// its member pointer sits inside the struct. Passwords are compared in clear text.
template <class Owner>
bool FieldsEqual(std::span<const Field<Owner>> fields, const Owner& a, const Owner& b) {
    for (const Field<Owner>& field : fields) {
        const bool equal =
            std::visit(Overloaded{
                           [&](const Scrambled<Owner>& s) { return a.*s.member == b.*s.member; },
                           [&](auto m) { return a.*m == b.*m; },
                       },
                       field.member);
        if (!equal)
            return false;
    }
    return true;
}

void SaveSection(CIniFile& ini, const ScalarSection& section, const CBackupJob& job) {
    // An empty prefix means the keys are the table keys unchanged.
    SaveFields<CBackupJob>(ini, section.name, {}, section.fields, job);
}

// Calls `use` with the values of the keys name_0, name_1, … of a section up
// to the first missing number.
template <class Use>
void ReadNumberedValues(const CIniFile& ini, std::string_view section, std::string_view name,
                        Use use) {
    for (int n = 0;; ++n) {
        const std::string key = Numbered(name, n);
        // A gap ends the read: with Dir_0, Dir_1 and Dir_3 present, only the first two are used.
        if (!ini.HasKey(section, key))
            return;
        use(ini.GetString(section, key));
    }
}

template <class Range>
void WriteNumberedValues(CIniFile& ini, std::string_view section, std::string_view name,
                         const Range& values) {
    // Numbers run from 0 without gaps in range order, so ReadNumberedValues reads back the same
    // count.
    int n = 0;
    for (const std::string& value : values)
        ini.SetString(section, Numbered(name, n++), value);
}

void ReadSortedList(const CIniFile& ini, std::string_view section, std::string_view name,
                    bool allowDuplicates, CSortedStringArray& list) {
    // The global filter lists are read with duplicates dropped; per-directory filter lists keep
    // them.
    ReadNumberedValues(ini, section, name,
                       [&](const std::string& value) { list.Insert(value, allowDuplicates); });
}

// A directory written into a job file by hand may lack its final separator;
// without one, /data/src would also take in /data/srca/. Nothing else of the
// text is touched.
std::string AsDirectory(std::string dir, PathStyle style) {
    // With '/' as separator, "/data/src" becomes "/data/src/". An empty text stays empty, so
    // callers can tell it apart.
    if (!dir.empty() && !style.IsSeparator(dir.back()))
        dir += style.separator;
    return dir;
}

void LoadDirFilters(const CIniFile& ini, CDirFilterMap& dirFilters, PathStyle style) {
    // Sections DirFilter_0, DirFilter_1, … are read up to the first missing number.
    for (int n = 0; ini.HasSection(Numbered("DirFilter", n)); ++n) {
        const std::string section = Numbered("DirFilter", n);
        DIRFILTER record;
        // A missing FilterSelect falls back to DIRFILTER::kSameAsParent.
        record.FilterSelect = ini.GetInt(section, "FilterSelect", DIRFILTER::kSameAsParent);
        ReadSortedList(ini, section, "IncludeFilter", true, record.IncludeFilters);
        ReadSortedList(ini, section, "ExcludeFilter", true, record.ExcludeFilters);
        const std::string directory = AsDirectory(ini.GetString(section, "Directory"), style);
        // A section without a Directory is read but not stored, and is then not written back by
        // the next Save.
        if (!directory.empty())
            dirFilters.Set(directory, std::move(record));
    }
}

void SaveDirFilters(CIniFile& ini, const CDirFilterMap& dirFilters) {
    int n = 0;
    // Sections are numbered from 0 in map iteration order, matching the gapless read in
    // LoadDirFilters.
    for (const auto& [directory, record] : dirFilters) {
        const std::string section = Numbered("DirFilter", n++);
        ini.SetString(section, "Directory", directory);
        ini.SetInt(section, "FilterSelect", record.FilterSelect);
        WriteNumberedValues(ini, section, "IncludeFilter", record.IncludeFilters);
        WriteNumberedValues(ini, section, "ExcludeFilter", record.ExcludeFilters);
    }
}

void LoadPostBackupActions(const CIniFile& ini, CStringArrayEx& guids,
                           CActionConditionArray& conditions) {
    // A GUID key Action_<n> and its condition keys share index n, so guids[n] and conditions[n]
    // stay paired. Reading stops at the first missing Action key, even where condition keys go on.
    for (int n = 0; ini.HasKey(kPostBackupActions, Numbered("Action", n)); ++n) {
        guids.Add(ini.GetString(kPostBackupActions, Numbered("Action", n)));
        CActionCondition condition;
        condition.Load(ini, kPostBackupActions, n);
        conditions.push_back(std::move(condition));
    }
}

void SavePostBackupActions(CIniFile& ini, const CStringArrayEx& guids,
                           const CActionConditionArray& conditions) {
    for (size_t n = 0; n < guids.size(); ++n) {
        const int number = static_cast<int>(n);
        ini.SetString(kPostBackupActions, Numbered("Action", number), guids[n]);
        // A list edited without its conditions still writes a readable pair.
        const CActionCondition condition =
            n < conditions.size() ? conditions[n] : CActionCondition{};
        condition.Save(ini, kPostBackupActions, number);
    }
}

}  // namespace

CBackupJob::CBackupJob()
    : drivePrefix(LoadText(TextId::kDefaultDrivePrefix)),
      archiveFilename(LoadText(TextId::kDefaultArchiveFilename)) {}

bool CBackupJob::operator==(const CBackupJob& other) const {
    // Scalar members are compared through the same tables Load and Save use. The remaining members
    // are compared one by one, with dirFilters going through DirFilterMapsEqual rather than ==.
    for (const ScalarSection* section : kScalarSections) {
        if (!FieldsEqual<CBackupJob>(section->fields, *this, other))
            return false;
    }
    return backupConfirmation == other.backupConfirmation &&
           cleanupConfirmation == other.cleanupConfirmation && directories == other.directories &&
           filters == other.filters && defaultIncludeFilters == other.defaultIncludeFilters &&
           defaultExcludeFilters == other.defaultExcludeFilters &&
           DirFilterMapsEqual(dirFilters, other.dirFilters) && actions == other.actions &&
           preBackupActions == other.preBackupActions &&
           postBackupActions == other.postBackupActions &&
           postBackupConditions == other.postBackupConditions &&
           mailAccounts == other.mailAccounts && jobPath == other.jobPath;
}

bool CBackupJob::Load(const std::string& path) {
    int error = 0;
    return Load(path, error);
}

bool CBackupJob::Load(const std::string& path, int& error) {
    CIniFile ini;
    // The file is read before any member changes, so a failed load leaves the job untouched and
    // reports the error from LastError.
    if (!ini.Load(path)) {
        error = ini.LastError();
        return false;
    }
    error = 0;

    // A fresh job gives the defaults, with texts 800 and 801 loaded now.
    const CBackupJob defaults;
    jobPath = path;
    // The lists are emptied because the numbered readers below only append; without this, loading
    // a second file would merge its entries into the first.
    directories.Clear();
    filters.Clear();
    dirFilters.clear();
    defaultIncludeFilters.Clear();
    defaultExcludeFilters.Clear();
    actions.Clear();
    preBackupActions.Clear();
    postBackupActions.Clear();
    postBackupConditions.clear();

    // The style is taken from the emptied directory list. It finishes every include, exclude and
    // DirFilter directory with a separator.
    const PathStyle style = directories.Style();
    ReadNumberedValues(ini, kIncludeDirectories, "Dir", [&](const std::string& dir) {
        directories.AddInclude(AsDirectory(dir, style), true);
    });
    ReadNumberedValues(ini, kExcludeDirectories, "Dir", [&](const std::string& dir) {
        directories.AddExclude(AsDirectory(dir, style), true);
    });

    // Sections absent from the file leave each member at the value in `defaults`.
    for (const ScalarSection* section : kScalarSections)
        LoadFields<CBackupJob>(ini, section->name, {}, section->fields, defaults, *this);
    // Both confirmations read the same rows under different key prefixes, each defaulting to a
    // fresh Confirmation.
    LoadFields<Confirmation>(ini, kConfirmations, kBackupPrefix, kConfirmationFields,
                             Confirmation{}, backupConfirmation);
    LoadFields<Confirmation>(ini, kConfirmations, kCleanupPrefix, kConfirmationFields,
                             Confirmation{}, cleanupConfirmation);

    filters.Load(ini);
    ReadSortedList(ini, kGlobalIncludeFilters, "Filter", false, defaultIncludeFilters);
    ReadSortedList(ini, kGlobalExcludeFilters, "Filter", false, defaultExcludeFilters);
    LoadDirFilters(ini, dirFilters, style);

    // The pre-backup and post-backup lists only hold GUID text; they are not checked against the
    // loaded actions here.
    actions.Load(ini);
    ReadNumberedValues(ini, kPreBackupActions, "Action",
                       [&](const std::string& guid) { preBackupActions.Add(guid); });
    LoadPostBackupActions(ini, postBackupActions, postBackupConditions);

    // Accounts accumulate: those of earlier jobs stay unless replaced by GUID.
    mailAccounts.Load(ini);
    // Once the file is read, missing sections or keys never make Load fail.
    return true;
}

bool CBackupJob::Save(const std::string& path, bool keepPath) {
    // Sections are created in this order; within a hash bucket the order of
    // creation decides where a section lands in the file.
    CIniFile ini;
    // Because the document starts empty, nothing from an earlier file at `path` carries over into
    // the written file.
    WriteNumberedValues(ini, kIncludeDirectories, "Dir", directories.Includes());
    WriteNumberedValues(ini, kExcludeDirectories, "Dir", directories.Excludes());
    SaveSection(ini, kJobSection, *this);
    SaveSection(ini, kTargetSection, *this);
    filters.Save(ini);
    WriteNumberedValues(ini, kGlobalIncludeFilters, "Filter", defaultIncludeFilters);
    WriteNumberedValues(ini, kGlobalExcludeFilters, "Filter", defaultExcludeFilters);
    SaveDirFilters(ini, dirFilters);
    SaveSection(ini, kCleanupSection, *this);
    // Backup and cleanup confirmations share the Confirmations section and are told apart only by
    // the key prefix.
    SaveFields<Confirmation>(ini, kConfirmations, kBackupPrefix, kConfirmationFields,
                             backupConfirmation);
    SaveFields<Confirmation>(ini, kConfirmations, kCleanupPrefix, kConfirmationFields,
                             cleanupConfirmation);
    SaveSection(ini, kLoggingSection, *this);
    SaveSection(ini, kCompressionSection, *this);
    actions.Save(ini);
    WriteNumberedValues(ini, kPreBackupActions, "Action", preBackupActions);
    SavePostBackupActions(ini, postBackupActions, postBackupConditions);
    mailAccounts.Save(ini);

    // On failure jobPath stays as it was, whatever keepPath says.
    if (!ini.Save(path))
        return false;
    // With keepPath true the job still refers to its earlier file after writing to `path`.
    if (!keepPath)
        jobPath = path;
    return true;
}

}  // namespace vm
