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

#include "ui/find_widget.h"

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

// Answers the next Edit Filter dialog with a file-name filter and OK.
inline void AnswerEditFilter(const QString& name, const QString& patterns) {
    WhenModal([name, patterns](QWidget& dlg) {
        Find<QLineEdit>(dlg, "filterNameEdit")->setText(name);
        auto* check = Find<QCheckBox>(dlg, "fileNamesCheck");
        if (!check->isChecked())
            check->click();
        Find<QLineEdit>(dlg, "fileNamesEdit")->setText(patterns);
        Press(dlg, "okButton");
    });
}

}  // namespace vm::test
