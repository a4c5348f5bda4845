#pragma once

// Drives the modal filter dialogs from tests: each step runs on the next
// turn of the event loop against the dialog that is modal then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace vm::test {

// Runs `act` with the modal dialog once it is open.
inline void WhenModal(std::function<void(QWidget&)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        act(*modal);
    });
}

inline void ClickChild(QWidget& parent, const char* name) {
    auto* button = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Answers the next Edit Filter dialog with a file-name filter and OK.
inline void AnswerEditFilter(const QString& name, const QString& patterns) {
    WhenModal([name, patterns](QWidget& dlg) {
        dlg.findChild<QLineEdit*>(QStringLiteral("filterNameEdit"))->setText(name);
        auto* check = dlg.findChild<QCheckBox*>(QStringLiteral("fileNamesCheck"));
        if (!check->isChecked())
            check->click();
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNamesEdit"))->setText(patterns);
        ClickChild(dlg, "okButton");
    });
}

}  // namespace vm::test
