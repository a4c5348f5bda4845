#pragma once

#include <memory>

namespace vm {

// Run progress on the program's launcher icon, where the desktop offers the
// launcher-entry interface (com.canonical.Unity.LauncherEntry on the session
// bus); without it nothing is shown and nothing fails.
class CLauncherProgress {
public:
    enum class State { kNone, kNormal, kError };

    CLauncherProgress();
    ~CLauncherProgress();

    void SetState(State state);
    // 0 to 100.
    void SetProgress(int percent);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
