#pragma once
// Helpers of the action dialog tests: answering nested modal dialogs and
// reaching controls by their object names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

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

template <typename T>
T* Find(const QWidget* parent, const char* name) {
    T* control = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

inline void Press(const QWidget* parent, const char* name) {
    if (auto* button = Find<QAbstractButton>(parent, name))
        button->click();
}

}  // namespace vm::test
