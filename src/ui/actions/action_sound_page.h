#pragma once

#include <QWidget>

#include "job/action.h"
#include "presentation/actions/sound_preview.h"

class QLineEdit;

namespace vm {

// The "Play Sound" page of the action sheet: the wave file and a button
// that plays it without holding up the window. Hiding or closing the page
// stops the sound.
class CActionSoundPage : public QWidget {
public:
    explicit CActionSoundPage(QWidget* parent = nullptr);
    ~CActionSoundPage() override;

    void ShowAction(const CAction& action);
    void StoreAction(CAction& action) const;
    // True while the entered file is being played.
    bool IsPlaying() const { return preview_.IsPlaying(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* file_ = nullptr;
    CSoundPreview preview_;
};

}  // namespace vm
