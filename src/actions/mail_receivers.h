#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// One mail address with its optional display name.
struct MailAddress {
    std::string name;
    std::string address;

    bool operator==(const MailAddress&) const = default;
};

// Splits a receiver list at ',' and ';' outside double quotes. Each trimmed
// item is a bare address, a name followed by the address in angle brackets
// ("Name" <a@b> or Name <a@b>), or an address followed by a name in
// parentheses (a@b (Name)). Empty items are dropped, and so are control
// characters, which could otherwise end an SMTP command line early.
std::vector<MailAddress> ParseMailReceivers(std::string_view list);

}  // namespace vm
