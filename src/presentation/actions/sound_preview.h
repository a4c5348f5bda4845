#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vm {

// Plays one sound file at a time on a thread of its own, so that the window
// that asked stays responsive. A new sound or Stop ends the one playing;
// the destructor stops too.
class CSoundPreview {
public:
    CSoundPreview() = default;
    ~CSoundPreview();
    CSoundPreview(const CSoundPreview&) = delete;
    CSoundPreview& operator=(const CSoundPreview&) = delete;

    void Play(const std::string& path);
    // Ends the sound playing and returns when its player is gone.
    void Stop();
    // True while a sound is being played.
    bool IsPlaying() const { return playing_ && *playing_; }

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<std::atomic<bool>> playing_;
};

}  // namespace vm
