// Loads arbitrary bytes as an INI file (the byte-order mark picks one of the
// four encodings), parses them once more, saves and reloads the document.
// A saved document must read back with the same sections, keys and values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ini_file.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"

namespace {

bool SameTables(const vm::CIniFile& a, const vm::CIniFile& b) {
    if (a.Sections().size() != b.Sections().size())
        return false;
    for (const auto& [name, keys] : a.Sections()) {
        const vm::CIniFile::KeyTable* other = b.Sections().Find(name);
        if (other == nullptr || other->size() != keys.size())
            return false;
        for (const auto& [key, value] : keys) {
            const std::string* otherValue = other->Find(key);
            if (otherValue == nullptr || *otherValue != value)
                return false;
        }
    }
    return true;
}

void ReadEveryValue(const vm::CIniFile& ini) {
    for (const auto& [name, keys] : ini.Sections()) {
        for (const auto& entry : keys) {
            const std::string& key = entry.first;
            (void)ini.GetString(name, key);
            (void)ini.GetInt(name, key, 0);
            (void)ini.GetInt64(name, key);
            (void)ini.GetColor(name, key);
            (void)ini.GetDateTime(name, key, vm::CDateTime());
            (void)ini.GetTimeSpan(name, key, vm::CDateTimeSpan());
            (void)ini.GetScrambledString(name, key, "", vm::ScrambleTableSet::kArchive);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const vm::TempDir dir("vm_ini_fuzz_");
    const std::string inPath = dir.Write("in.ini", input);
    const std::string outPath = dir.PathOf("out.ini");

    // Raw bytes straight into Parse, whatever they are.
    vm::CIniFile raw;
    raw.Parse(input);
    ReadEveryValue(raw);

    vm::CIniFile ini;
    if (!ini.Load(inPath))
        return 0;
    // Loading always yields valid UTF-8; keep the parsed addition comparable.
    ini.Parse(vm::SanitizeUtf8(input));
    ReadEveryValue(ini);
    if (!ini.Save(outPath))
        return 0;

    vm::CIniFile reloaded;
    if (!reloaded.Load(outPath) || !SameTables(ini, reloaded))
        std::abort();
    return 0;
}
