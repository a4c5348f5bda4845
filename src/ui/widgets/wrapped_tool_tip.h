#pragma once

#include <QString>

namespace vm {

// The widest a tooltip of the job settings pages may be, in pixels.
inline constexpr int kSettingsToolTipWidth = 250;

// `text` broken into lines of at most `maxWidth` pixels in the tooltip
// font, so a long explanation shows as a narrow block.
QString WrappedToolTip(const QString& text, int maxWidth = kSettingsToolTipWidth);

}  // namespace vm
