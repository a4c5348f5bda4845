#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/str_printf.h"
#include "base/text_id.h"

namespace vm {

// One user-visible text of the program with the number language packs know it
// by.
struct TextEntry {
    int id;
    std::string_view text;
};

// The built-in English texts, sorted by number, each number once.
std::span<const TextEntry> BuiltInTexts();

// The text with the given name: the language pack's replacement when there is
// one, else the built-in English text; an empty view for TextId{} or a value
// without text. The view is always zero-terminated and stays valid until the
// next SetTextOverrides call.
std::string_view LoadText(TextId id);

// The same for a number that comes from outside the program (a language pack,
// the table's own checks).
std::string_view LoadTextByNumber(int number);

// Installs the texts of a language pack, replacing any earlier set. Call it at
// start-up before other threads read texts. A replacement is dropped when the
// program has no text of that number or when its printf placeholders differ
// from the built-in text's: a faulty pack must never make FormatText read
// arguments that were not passed.
void SetTextOverrides(std::map<int, std::string> overrides);

// The placeholders of a printf format, one token per conversion (its '*'
// width/precision arguments, length modifiers and conversion character);
// "%%" is not a placeholder. Two texts with the same signature can be
// formatted with the same arguments.
std::string PlaceholderSignature(std::string_view format);

// Loads a text and fills in its printf placeholders.
template <typename... Args>
std::string FormatText(TextId id, Args... args) {
    static_assert((... && (std::is_arithmetic_v<Args> || std::is_pointer_v<Args>)),
                  "FormatText takes numbers and C strings; pass std::string as .c_str()");
    if constexpr (sizeof...(Args) == 0) {
        return std::string(LoadText(id));
    } else {
        return StrPrintf(LoadText(id).data(), args...);
    }
}

}  // namespace vm
