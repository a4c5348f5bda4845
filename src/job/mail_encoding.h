#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/text_id.h"

namespace vm {

// A charset a mail can be sent in; the dialog shows its display text.
struct MailEncoding {
    TextId textId;  // the display name
    std::string_view charset;
};

inline constexpr std::array<MailEncoding, 22> kMailEncodings{{
    {TextId::kEncodingArabicWindows, "windows-1256"},
    {TextId::kEncodingBalticWindows, "windows-1257"},
    {TextId::kEncodingCentralEuropeanIso, "iso-8859-2"},
    {TextId::kEncodingCentralEuropeanWindows, "windows-1250"},
    {TextId::kEncodingChineseGb2312, "gb2312"},
    {TextId::kEncodingChineseHz, "hz-gb-2312"},
    {TextId::kEncodingChineseBig5, "big5"},
    {TextId::kEncodingCyrillicKoi8r, "koi8-r"},
    {TextId::kEncodingCyrillicWindows, "windows-1251"},
    {TextId::kEncodingGreekWindows, "windows-1253"},
    {TextId::kEncodingHebrewWindows, "windows-1255"},
    {TextId::kEncodingJapaneseJis, "iso-2022-jp"},
    {TextId::kEncodingKorean, "ks_c_5601"},
    {TextId::kEncodingKoreanEuc, "euc-kr"},
    {TextId::kEncodingLatin9Iso, "iso-8859-15"},
    {TextId::kEncodingThaiWindows, "windows-874"},
    {TextId::kEncodingTurkishWindows, "windows-1254"},
    {TextId::kEncodingUtf7, "utf-7"},
    {TextId::kEncodingUtf8, "utf-8"},
    {TextId::kEncodingVietnameseWindows, "windows-1258"},
    {TextId::kEncodingWesternEuropeanIso, "iso-8859-1"},
    {TextId::kEncodingWesternEuropeanWindows, "windows-1252"},
}};

// Index into kMailEncodings of a stored charset; an empty or unknown charset
// gives the index of "iso-8859-1".
size_t MailEncodingIndex(std::string_view charset);

// The display name of kMailEncodings[index] from the string table.
std::string MailEncodingDisplayName(size_t index);

// The charset to store for a selected index; no selection (out of range)
// stores "iso-8859-1".
std::string_view MailEncodingCharset(int index);

}  // namespace vm
