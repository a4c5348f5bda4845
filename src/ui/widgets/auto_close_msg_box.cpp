/*
 * Shows a message box with an optional standard icon, plain selectable text and a single OK
 * button. When given a positive number of seconds, it closes itself with Accepted, counting the
 * seconds down in the button's label. The constructor maps the icon, measures the text to decide
 * whether to wrap it and builds a layout that fixes the box to its contents. It starts the timer
 * only when there are seconds to count. Tick lowers the count and relabels the button, and at zero
 * it stops the timer and accepts. Pressing OK accepts at any time.
 */
#include "ui/widgets/auto_close_msg_box.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// NoIcon and anything unmatched map to SP_CustomBase. The constructor hides the icon label for
// NoIcon, so that value is not drawn there.
QStyle::StandardPixmap StandardPixmapOf(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Information:
            return QStyle::SP_MessageBoxInformation;
        case QMessageBox::Warning:
            return QStyle::SP_MessageBoxWarning;
        case QMessageBox::Critical:
            return QStyle::SP_MessageBoxCritical;
        case QMessageBox::Question:
            return QStyle::SP_MessageBoxQuestion;
        case QMessageBox::NoIcon:
            break;
    }
    return QStyle::SP_CustomBase;
}

// The widest line the text may take: two thirds of the screen.
int WrapWidth(const QWidget* widget) {
    // Falls back from the widget's screen to the primary screen, then to 800 pixels. A
    // 1920-pixel-wide screen gives 1280.
    const QScreen* screen = widget->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() * 2 / 3 : 800;
}

}  // namespace

class CAutoCloseMsgBox::Impl {
public:
    int secondsLeft = 0;
    QPushButton* okButton = nullptr;
    QTimer timer;

    // The button reads OK plus the seconds suffix while time remains, and plain OK once the count
    // is 0.
    void LabelButton() {
        QString text = UiText(TextId::kOk);
        if (secondsLeft > 0)
            text += UiFormat(TextId::kShutdownSeconds, secondsLeft);
        okButton->setText(text);
    }
};

CAutoCloseMsgBox::CAutoCloseMsgBox(const QString& caption, const QString& text,
                                   QMessageBox::Icon icon, int seconds, QWidget* parent)
    : QDialog(parent), impl_(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("autoCloseMessageBox"));
    setWindowTitle(caption);
    // A negative count is treated as 0, which means no countdown: the box stays until OK is
    // pressed.
    impl_->secondsLeft = std::max(seconds, 0);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("messageIcon"));
    if (icon != QMessageBox::NoIcon) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(
            style()->standardIcon(StandardPixmapOf(icon), nullptr, this).pixmap(size, size));
    } else {
        iconLabel->hide();
    }
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("messageText"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Measured on one line (each of its own lines); wrapped to two thirds of
    // the screen when wider.
    const QFontMetrics metrics = textLabel->fontMetrics();
    // Without a wrap flag the bounding rectangle's width is that of the widest line, with the
    // text's own line breaks kept.
    const int oneLine = metrics
                            .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                          Qt::AlignLeft | Qt::AlignTop, text)
                            .width();
    const int wrapWidth = WrapWidth(this);
    // Only text wider than the limit is wrapped. Its label is fixed to the limit and the height
    // that wrapping needs, so the fixed-size layout cannot widen it again.
    if (oneLine > wrapWidth) {
        textLabel->setWordWrap(true);
        textLabel->setFixedSize(wrapWidth, textLabel->heightForWidth(wrapWidth));
    }

    impl_->okButton = new QPushButton(this);
    impl_->okButton->setObjectName(QStringLiteral("okButton"));
    impl_->okButton->setDefault(true);
    // The button gets its first label, including the full count, before the box is shown.
    impl_->LabelButton();

    auto* message = new QHBoxLayout;
    message->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);
    message->addWidget(iconLabel, 0, Qt::AlignTop);
    message->addWidget(textLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(impl_->okButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The box takes the size of its text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(impl_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(&impl_->timer, &QTimer::timeout, this, &CAutoCloseMsgBox::Tick);
    // A box with 0 seconds never starts its timer, so Tick never runs.
    if (impl_->secondsLeft > 0)
        impl_->timer.start(kTickMilliseconds);
}

CAutoCloseMsgBox::~CAutoCloseMsgBox() = default;

int CAutoCloseMsgBox::SecondsLeft() const {
    return impl_->secondsLeft;
}

void CAutoCloseMsgBox::SetTickInterval(int milliseconds) {
    // Only an active timer is restarted, so a box without a countdown, or one that has finished,
    // stays stopped.
    if (impl_->timer.isActive())
        impl_->timer.start(milliseconds);
}

void CAutoCloseMsgBox::Tick() {
    // Ignores a timeout that arrives after the count has reached 0.
    if (impl_->secondsLeft <= 0)
        return;
    --impl_->secondsLeft;
    impl_->LabelButton();
    // The timer stops before accept() so no further tick arrives. With 30 seconds, the 30th tick
    // shows plain OK and closes the box.
    if (impl_->secondsLeft == 0) {
        impl_->timer.stop();
        accept();
    }
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_auto_close_msg_box.cpp"
