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
            case vm::TextId::kUpdateNoInformation:
            case vm::TextId::kUpdateLatestInstalled:
                if (outcome.showDownload)
                    __builtin_trap();
                break;
            case vm::TextId::kUpdateAvailableDownload:
                if (!outcome.showDownload || !vm::IsPlainDownloadName(outcome.downloadFile))
                    __builtin_trap();
                [[fallthrough]];
            case vm::TextId::kUpdateAvailableVisit:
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
    if (unknown.messageId != vm::TextId::kUpdateNoOwnVersion || unknown.showDownload)
        __builtin_trap();
    return 0;
}
