#pragma once

namespace vm {

// Captions of message boxes: string-table numbers.
inline constexpr int kCaptionError = 900;
inline constexpr int kCaptionQuestion = 901;
inline constexpr int kCaptionWarning = 902;
inline constexpr int kCaptionInformation = 903;

}  // namespace vm
