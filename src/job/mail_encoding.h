#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vm {

// A charset a mail can be sent in; the dialog shows its display text.
struct MailEncoding {
    int textId;  // string-table number of the display name
    std::string_view charset;
};

inline constexpr std::array<MailEncoding, 22> kMailEncodings{{
    {4100, "windows-1256"}, {4101, "windows-1257"}, {4102, "iso-8859-2"},   {4103, "windows-1250"},
    {4104, "gb2312"},       {4105, "hz-gb-2312"},   {4106, "big5"},         {4107, "koi8-r"},
    {4108, "windows-1251"}, {4109, "windows-1253"}, {4110, "windows-1255"}, {4111, "iso-2022-jp"},
    {4112, "ks_c_5601"},    {4113, "euc-kr"},       {4114, "iso-8859-15"},  {4115, "windows-874"},
    {4116, "windows-1254"}, {4117, "utf-7"},        {4118, "utf-8"},        {4119, "windows-1258"},
    {4120, "iso-8859-1"},   {4121, "windows-1252"},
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
