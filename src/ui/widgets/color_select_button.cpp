/*
 * Paints a colour swatch inside a push button's frame and, on each click, asks a colour dialog for
 * a new colour. ChooseColor gets an answer from RunColorDialog. Only a valid colour that differs
 * from the current one is stored through SetColor and announced with ColorChanged. RunColorDialog
 * asks the process-wide hook if one is set, and otherwise opens a real QColorDialog, swapping its
 * program-wide custom colours with the button's own while it is open.
 */
#include "ui/widgets/color_select_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <utility>

namespace vm {
namespace {

// A function-local static, so every button shares one hook; an empty function means the real
// dialog runs.
CColorSelectButton::ColorDialogHook& DialogHook() {
    static CColorSelectButton::ColorDialogHook hook;
    return hook;
}

}  // namespace

CColorSelectButton::CColorSelectButton(QWidget* parent) : QPushButton(parent) {
    // Until the dialog has run once, all 16 custom colours are white.
    customColors_.fill(QColor(Qt::white));
    connect(this, &QPushButton::clicked, this, &CColorSelectButton::ChooseColor);
}

void CColorSelectButton::SetColorDialogHook(ColorDialogHook hook) {
    DialogHook() = std::move(hook);
}

void CColorSelectButton::SetColor(const QColor& color) {
    // An equal colour skips the repaint. SetColor never emits ColorChanged; only ChooseColor does.
    if (color == color_)
        return;
    color_ = color;
    update();
}

void CColorSelectButton::paintEvent(QPaintEvent* event) {
    // The frame as any push button draws it, pressed while held.
    QPushButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect inner = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Two pixels of button face stay around the swatch, and while the button is pressed the swatch
    // shifts by the style's press offset.
    inner.adjust(2, 2, -2, -2);
    if (isDown())
        inner.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    QPainter painter(this);
    painter.fillRect(inner,
                     isEnabled() ? color_ : palette().color(QPalette::Disabled, QPalette::Button));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
}

void CColorSelectButton::ChooseColor() {
    const std::optional<QColor> chosen = RunColorDialog();
    // Cancel, an invalid colour or the same colour changes nothing and emits no signal.
    if (!chosen || !chosen->isValid() || *chosen == color_)
        return;
    SetColor(*chosen);
    emit ColorChanged(color_);
}

std::optional<QColor> CColorSelectButton::RunColorDialog() {
    if (DialogHook())
        return DialogHook()(color_, customColors_);
    // The dialog's custom colours are shared by the whole program: put ours
    // in for the time it is open and take them back afterwards.
    CustomColors saved;
    for (int i = 0; i < kCustomColorCount; ++i) {
        saved[static_cast<size_t>(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, customColors_[static_cast<size_t>(i)]);
    }
    QColorDialog dialog(color_, this);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The user's changes to the custom colours are kept for this button even on Cancel, and the
    // program-wide colours saved above are put back.
    for (int i = 0; i < kCustomColorCount; ++i) {
        customColors_[static_cast<size_t>(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, saved[static_cast<size_t>(i)]);
    }
    if (!accepted)
        return std::nullopt;
    return dialog.currentColor();
}

}  // namespace vm

#include "moc_color_select_button.cpp"  // NOLINT(bugprone-suspicious-include)
