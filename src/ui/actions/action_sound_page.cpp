/*
 * Builds a page with a sound file edit, a browse button and a play button, and owns a
 * CSoundPreview that the play button drives with the edit's current text. Browsing stops a running
 * preview before the file dialog opens, and hideEvent stops it when the whole window is hidden.
 * ShowAction and StoreAction move only the sound file path.
 */
#include "ui/actions/action_sound_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/widgets/open_file_dialog.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {}  // namespace

CActionSoundPage::CActionSoundPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("soundPage"));
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("soundFileEdit"));
    auto* caption = new QLabel(UiText(TextId::kSoundFileLabel), this);
    caption->setBuddy(file_);
    auto* browse = new QPushButton(UiText(TextId::kBrowse), this);
    browse->setObjectName(QStringLiteral("soundBrowse"));
    // Capped at the width of four dots plus 16 pixels, so the button stays narrow.
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    auto* play = new QPushButton(this);
    play->setObjectName(QStringLiteral("soundPlay"));
    // The button shows only the style's play icon, so the tooltip carries its text.
    play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay, nullptr, this));
    play->setToolTip(UiText(TextId::kPlaySoundButton));

    auto* row = new QHBoxLayout;
    row->addWidget(file_, 1);
    row->addWidget(browse);
    row->addWidget(play);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(browse, &QPushButton::clicked, this, [this] {
        // Stops any running preview before the modal file dialog opens.
        preview_.Stop();
        const QString file = ChooseExistingFile(this, UiText(TextId::kSelectSoundFileTitle),
                                                TextId::kFilterSoundFiles, file_->text());
        if (!file.isEmpty())
            file_->setText(file);
    });
    connect(play, &QPushButton::clicked, this,
            [this] { preview_.Play(file_->text().toStdString()); });
}

CActionSoundPage::~CActionSoundPage() = default;

void CActionSoundPage::ShowAction(const CAction& action) {
    file_->setText(QString::fromStdString(action.soundFile));
}

void CActionSoundPage::StoreAction(CAction& action) const {
    action.soundFile = file_->text().toStdString();
}

void CActionSoundPage::hideEvent(QHideEvent* event) {
    // Switching tabs hides the page too; only a closing window stops it.
    if (window()->isHidden())
        preview_.Stop();
    QWidget::hideEvent(event);
}

}  // namespace vm
