// Reads arbitrary server answers as the update information: the outcome is
// always one of the five messages, a download is offered only with a plain
// file name (nothing the server sends may point elsewhere), and a newer
// version is announced only when the server named one above ours.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "presentation/options/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view response(reinterpret_cast<const char*>(data), size);
    const vm::VersionNumber own{{2, 4, 0, 7}};
    for (const bool automatic : {false, true}) {
        const vm::UpdateCheckOutcome outcome = vm::DecideUpdateCheck(response, own, automatic);
        switch (outcome.messageId) {
            case vm::update_check::kNoInformation:
            case vm::update_check::kLatestInstalled:
                if (outcome.showDownload)
                    __builtin_trap();
                break;
            case vm::update_check::kNewerWithDownload:
                if (!outcome.showDownload || !vm::IsPlainDownloadName(outcome.downloadFile))
                    __builtin_trap();
                [[fallthrough]];
            case vm::update_check::kNewerVisitHomepage:
                if (!outcome.serverVersion || !vm::IsNewerVersion(*outcome.serverVersion, own) ||
                    outcome.closesUnseen)
                    __builtin_trap();
                break;
            default:
                __builtin_trap();
        }
        if (outcome.showDownload && outcome.downloadFile.empty())
            __builtin_trap();
    }
    const vm::UpdateCheckOutcome unknown = vm::DecideUpdateCheck(response, std::nullopt, false);
    if (unknown.messageId != vm::update_check::kOwnVersionUnknown || unknown.showDownload)
        __builtin_trap();
    return 0;
}
