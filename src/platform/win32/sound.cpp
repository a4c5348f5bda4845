#include <windows.h>

#include "platform/wave_player.h"
// These need windows.h before them.
#include <mmsystem.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// How often a stoppable sound asks whether to stop.
constexpr DWORD kStopPollMs = 20;

}  // namespace

bool PlayWaveFile(const std::string& path, std::chrono::milliseconds duration,
                  const std::function<bool()>& stopped) {
    const std::wstring file = WideText(path);
    // Never the system's default sound in place of a file that fails.
    constexpr DWORD kFlags = SND_FILENAME | SND_NODEFAULT;
    if (!stopped)
        return ::PlaySoundW(file.c_str(), nullptr, kFlags | SND_SYNC) != FALSE;
    // Played in the background while `stopped` is asked; the sound's length
    // tells when it has finished.
    if (!::PlaySoundW(file.c_str(), nullptr, kFlags | SND_ASYNC))
        return false;
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(duration.count());
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        if (stopped()) {
            ::PlaySoundW(nullptr, nullptr, 0);
            return false;
        }
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kStopPollMs, end - now)));
    }
    return !stopped();
}

}  // namespace vm
