#pragma once

// Finds a control of a window by its object name; a missing control fails
// the test and gives nullptr.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QString>
#include <QWidget>

namespace vm::test {

template <typename T>
T* Find(const QWidget& parent, const QString& name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

template <typename T>
T* Find(const QWidget& parent, const char* name) {
    return Find<T>(parent, QString::fromLatin1(name));
}

template <typename T>
T* Find(const QWidget* parent, const char* name) {
    return Find<T>(*parent, name);
}

// Clicks the button `name` of `parent`; a missing button fails the test.
inline void Press(const QWidget& parent, const char* name) {
    if (auto* button = Find<QAbstractButton>(parent, name))
        button->click();
}

inline void Press(const QWidget* parent, const char* name) {
    Press(*parent, name);
}

// Triggers the action `name` of `parent`; a missing action fails the test.
inline void Trigger(const QWidget& parent, const char* name) {
    if (auto* action = Find<QAction>(parent, name))
        action->trigger();
}

}  // namespace vm::test
