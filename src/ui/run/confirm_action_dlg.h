#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "engine/file_array.h"
#include "settings/window_rect.h"

namespace vm {

// "Confirm Action": the copy list (backup confirmation) or the delete list
// (cleanup confirmation) with a check box per file. exec() returns
// kAnswerContinue (1115), kAnswerSkip (1118) or kAnswerCancelAll (1116); on
// continue the list holds only the checked entries, and for a cleanup the
// unchecked ones have been added to the removed list, which the caller then
// hands to KeepDirectoriesOfRemovedFiles (engine/confirmation_result.h) so
// that the directories of the kept files stay.
class CConfirmActionDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kBackup = 0, kCleanup = 1 };

    // `seconds` > 0 starts a countdown that ends with `action` (0 cancel the
    // run, 1 skip the step, 2 continue). `rect` is where the window shows
    // (empty: a first placement of its own). `removed` only for a cleanup.
    CConfirmActionDlg(CFileArray& list, Mode mode, int seconds, int action, WindowRect rect,
                      CFileArray* removed, QWidget* parent = nullptr);
    ~CConfirmActionDlg() override;

    // The window's last rectangle, for the next list of the same kind.
    WindowRect LastRect() const;

    // One second of the countdown has passed; the countdown timer calls it
    // every 1000 ms (tests call it directly rather than wait).
    void CountdownTick();

    void done(int result) override;
    // "Cancel All", the Escape key and the close box: asks whether the
    // whole run is to be cancelled.
    void reject() override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
