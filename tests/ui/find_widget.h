#pragma once

// Finds a control of a window by its object name; a missing control fails
// the test and gives nullptr.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

namespace vm::test {

template <typename T>
T* Find(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

}  // namespace vm::test
