#pragma once

#include <cstdint>
#include <string>

#include "base/text_id.h"

namespace vm {

// Messages between the run and the window that shows it. The numbers are the
// program's private window message numbers; a GUI posts them as events whose
// type is the number.
inline constexpr std::uint32_t WM_RUN_STATUS = 1128;      // lParam: string-table number
inline constexpr std::uint32_t WM_RUN_DIRECTORY = 1129;   // read CurrentDirectory
inline constexpr std::uint32_t WM_RUN_STATISTICS = 1130;  // read the counters
inline constexpr std::uint32_t WM_RUN_PROGRESS = 1131;    // lParam: percentage 0-100
inline constexpr std::uint32_t WM_RUN_FINISHED = 1135;
inline constexpr std::uint32_t WM_RUN_ENDED = 1136;  // the run window is gone
inline constexpr std::uint32_t WM_START_RUN = 1139;  // wParam: RunOperation, lParam: RunOptions
inline constexpr std::uint32_t WM_CONFIRM_BACKUP = 1140;
inline constexpr std::uint32_t WM_CONFIRM_CLEANUP = 1141;
inline constexpr std::uint32_t WM_CHECK_FOR_UPDATES = 1142;

// Where a run reports to: the GUI's run window, the console runner's queue or
// a test recorder. Post and ShowMessageBox are called from the worker and
// clock threads; implementations must be thread-safe.
class RunListener {
public:
    virtual ~RunListener() = default;

    // Queues a message and returns at once; must never wait for the receiver.
    virtual void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // Shows a message box with an OK button and returns when it is closed.
    // The caller has already decided that the run may show one (not quiet,
    // no power state requested).
    virtual void ShowMessageBox(const std::string& text, int captionId) = 0;
};

}  // namespace vm
