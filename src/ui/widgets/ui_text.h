#pragma once

#include <QString>

#include "base/string_table.h"

namespace vm {

// A user-visible text of the window layer (a language pack may have replaced
// it).
inline QString UiText(TextId id) {
    return QString::fromUtf8(LoadText(id));
}

// A text with its printf placeholders filled in (numbers and C strings).
template <typename... Args>
QString UiFormat(TextId id, Args... args) {
    return QString::fromUtf8(FormatText(id, args...));
}

// Menu and button texts carry "&" marks for keyboard access as Qt does; a
// menu text may end in "\t" followed by the shortcut it shows, which Qt
// takes from the action's shortcut instead.
inline QString UiMenuText(TextId id) {
    const QString text = UiText(id);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

}  // namespace vm
