// Loads arbitrary bytes as the settings file and saves it; loading the saved
// file and saving it again must write the very same bytes, so no value,
// comment or line changes once the program has written the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vm::TempDir dir("vm_settings_fuzz_");
    const std::string in =
        dir.Write("in.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string saved = dir.PathOf("saved.ini");
    const std::string savedAgain = dir.PathOf("saved_again.ini");

    vm::CSettings settings;
    if (!settings.Load(in, vm::kConsoleScreen))
        __builtin_trap();
    (void)settings.IgnoresDrive("/media/usb");
    (void)settings.AddRecentJob("/home/anna/Jobs/Daily.vmj", "/opt/vaultmoor/");
    if (!settings.Save(saved))
        __builtin_trap();

    vm::CSettings reloaded;
    if (!reloaded.Load(saved, vm::kConsoleScreen) || !reloaded.Save(savedAgain))
        __builtin_trap();
    if (vm::TempDir::Read(saved) != vm::TempDir::Read(savedAgain))
        __builtin_trap();
    return 0;
}
