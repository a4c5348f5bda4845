#pragma once
// Helpers of the action dialog tests: answering nested modal dialogs, and
// reaching controls by their object names (ui/find_widget.h).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/find_widget.h"

namespace vm::test {

// Calls `answer` with the modal dialog named `name` as soon as it is the
// active modal window.
inline void OnModal(const QString& name, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

}  // namespace vm::test
