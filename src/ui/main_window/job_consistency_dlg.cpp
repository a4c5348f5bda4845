/*
 * Builds the dialog that lists a job's invalid include and exclude directories, and the prompt the
 * consistency check calls to show it or a no-errors message. The constructor stacks two wrapped
 * explanation labels, one labelled list per array and a right-aligned row of two buttons in a
 * single vertical layout. Fix Errors ends the dialog with kFixErrors through done, and Ignore
 * rejects it. AskToFix turns the exit code into a bool, so any other way of leaving the dialog,
 * such as Escape or the close box, counts as not fixing.
 */
#include "ui/main_window/job_consistency_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// A label that wraps its text at the dialog's width, with an object name so it can be looked up
// among the dialog's children.
QLabel* WrappedLabel(TextId textId, const char* name, QWidget* parent) {
    auto* label = new QLabel(UiText(textId), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// A list box with its label above it; the label's buddy is the list.
QListWidget* AddList(QVBoxLayout& layout, TextId titleId, const char* labelName,
                     const char* listName, const CSortedStringArray& directories, QWidget* parent) {
    auto* label = new QLabel(UiText(titleId), parent);
    label->setObjectName(QString::fromLatin1(labelName));
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(listName));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The array keeps its paths sorted already.
    for (const std::string& directory : directories)
        list->addItem(QString::fromStdString(directory));
    // With the list as its buddy, a mnemonic in the label's text moves focus to the list.
    label->setBuddy(list);
    layout.addWidget(label);
    // Stretch factor 1 for each list: the two lists share equally whatever height the labels and
    // buttons leave over.
    layout.addWidget(list, 1);
    return list;
}

// Reads the rows back in display order. An empty list gives an empty QStringList.
QStringList ItemsOf(const QListWidget& list) {
    QStringList items;
    for (int row = 0; row < list.count(); ++row)
        items.push_back(list.item(row)->text());
    return items;
}

}  // namespace

CJobConsistencyDlg::CJobConsistencyDlg(const CSortedStringArray& invalidIncludes,
                                       const CSortedStringArray& invalidExcludes, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("jobConsistencyDlg"));
    setWindowTitle(UiText(TextId::kConsistencyCaption));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(TextId::kConsistencyExplanation, "explanationText", this));
    layout->addWidget(WrappedLabel(TextId::kConsistencyHowToFix, "howToFixText", this));
    layout->addSpacing(6);
    includes_ = AddList(*layout, TextId::kInvalidIncludes, "invalidIncludesLabel",
                        "invalidIncludesList", invalidIncludes, this);
    excludes_ = AddList(*layout, TextId::kInvalidExcludes, "invalidExcludesLabel",
                        "invalidExcludesList", invalidExcludes, this);

    auto* fixErrors = new QPushButton(UiText(TextId::kFixErrors), this);
    fixErrors->setObjectName(QStringLiteral("fixErrorsButton"));
    // As the default button, Fix Errors is pressed by Enter anywhere in the dialog.
    fixErrors->setDefault(true);
    auto* ignore = new QPushButton(UiText(TextId::kIgnore), this);
    ignore->setObjectName(QStringLiteral("ignoreButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fixErrors);
    buttons->addWidget(ignore);
    layout->addLayout(buttons);

    // done(kFixErrors) is used rather than accept, so exec returns 1002 and AskToFix can tell it
    // apart from the plain Accepted code 1.
    connect(fixErrors, &QPushButton::clicked, this, [this] { done(kFixErrors); });
    // Ignore, Escape and the close box all end in reject, so exec returns QDialog::Rejected (0).
    connect(ignore, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 440);
}

QStringList CJobConsistencyDlg::IncludeItems() const {
    return ItemsOf(*includes_);
}

QStringList CJobConsistencyDlg::ExcludeItems() const {
    return ItemsOf(*excludes_);
}

// Information box whose caption is the program name's text.
void CJobConsistencyPrompt::ShowNoErrors() {
    ShowMessageBox(parent_, UiText(TextId::kJobHasNoErrors), TextId::kProgramName,
                   QMessageBox::Information);
}

// The dialog lives on the stack: exec blocks until it ends, and it is destroyed on return. The
// result is true only for Fix Errors.
bool CJobConsistencyPrompt::AskToFix(const JobConsistencyErrors& errors) {
    CJobConsistencyDlg dialog(errors.invalidIncludes, errors.invalidExcludes, parent_);
    return dialog.exec() == CJobConsistencyDlg::kFixErrors;
}

}  // namespace vm

#include "moc_job_consistency_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
