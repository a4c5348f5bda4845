/*
 * Plays a sound on a worker thread. Each Play gets fresh shared stop and playing flags that the
 * thread holds its own references to, so Stop can signal the thread and join it.
 */
#include "presentation/actions/sound_preview.h"

#include "platform/sound.h"

namespace vm {

CSoundPreview::~CSoundPreview() {
    Stop();
}

void CSoundPreview::Play(const std::string& path) {
    Stop();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    playing_ = std::make_shared<std::atomic<bool>>(true);
    // The lambda captures the shared pointers by value, so the flags outlive a later Play that
    // replaces the members.
    thread_ = std::thread([path, stop = stop_, playing = playing_] {
        PlaySoundFile(path, [&stop] { return stop->load(); });
        *playing = false;
    });
}

void CSoundPreview::Stop() {
    if (stop_)
        *stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

}  // namespace vm
