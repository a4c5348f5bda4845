/*
 * Builds the modal About dialog: the application icon on the left, a bold enlarged
 * name-and-version line and a plain description on the right, and one centred OK button beneath
 * them. OK accepts; ShowAboutBox creates the box on the stack and runs it until it closes.
 */
#include "ui/program/about_box.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "presentation/program/program_version.h"
#include "ui/program/application_icon.h"
#include "ui/widgets/ui_text.h"

namespace vm {

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(UiText(TextId::kAboutCaption));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    // 48 by 48 matches one of the sizes ApplicationIcon adds, so no scaled render is needed.
    icon->setPixmap(ApplicationIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* name =
        new QLabel(UiFormat(TextId::kAboutVersion, VersionText(ProgramVersion()).c_str()), this);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Scales the label's own font, e.g. 9 pt becomes 11.7 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    name->setFont(nameFont);
    auto* text = new QLabel(UiText(TextId::kAboutDescription), this);
    text->setObjectName(QStringLiteral("aboutText"));
    // Plain text, so markup-like characters in the description are shown as they are.
    text->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    // Replaces Qt's own button label with the program's text.
    ok->setText(UiText(TextId::kOk));

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(text);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The box takes exactly its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void ShowAboutBox(QWidget* parent) {
    // Lives on the stack and is destroyed when exec returns.
    CAboutBox box(parent);
    box.exec();
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_about_box.cpp"
