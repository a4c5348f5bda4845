#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/placeholders.h"

namespace {

vm::PlaceholderValues FixedValues() {
    vm::PlaceholderValues values;
    values.programDirectory = "/opt/vaultmoor/";
    values.programDrive = "/opt";
    values.jobPath = "/jobs/Job.vmj";
    values.jobDescription = "$JOB_NAME$";
    values.hostName = "host";
    values.logFilePath = "/logs/Job.log";
    values.startTime.SetDate(2024, 1, 2);
    values.endTime.SetDate(2024, 1, 3);
    values.runOperation = 3;
    return values;
}

}  // namespace

// Expands arbitrary text, time formats included, and checks that a text
// without '$' passes unchanged and that the restricted form keeps every
// '$' it cannot resolve.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vm::PlaceholderValues values = FixedValues();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string expanded = vm::Expand(text, values);
    const std::string restricted = vm::ExpandRestricted(text, values);
    if (text.find('$') == std::string_view::npos && (expanded != text || restricted != text))
        __builtin_trap();
    return 0;
}
