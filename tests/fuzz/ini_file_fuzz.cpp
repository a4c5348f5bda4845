// Loads arbitrary bytes as an INI file (the byte-order mark picks one of the
// four encodings), parses them once more, saves and reloads the document.
// A saved document must read back with the same sections, keys and values.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "job/ini_file.h"
#include "platform/text_convert.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory per input, removed again (libFuzzer may end the process
// without running exit handlers).
class ScopedDir {
public:
    ScopedDir() {
        std::string pattern = (fs::temp_directory_path() / "vm_ini_fuzz_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~ScopedDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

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
    const ScopedDir dir;
    const std::string inPath = dir.File("in.ini");
    const std::string outPath = dir.File("out.ini");
    {
        std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }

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
