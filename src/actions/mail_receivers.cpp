#include "actions/mail_receivers.h"

namespace vm {

namespace {

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Removes the double quotes around a text and the backslashes that escape
// characters inside them; other texts stay as they are.
std::string Unquote(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::string(text);
    std::string result;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

// Position of the first `wanted` outside double quotes, npos if none.
size_t FindUnquoted(std::string_view text, char wanted) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == wanted) {
            return i;
        }
    }
    return std::string_view::npos;
}

MailAddress ParseItem(std::string_view item) {
    MailAddress result;
    if (const size_t lt = FindUnquoted(item, '<'); lt != std::string_view::npos) {
        const size_t gt = item.find('>', lt + 1);
        const size_t end = gt == std::string_view::npos ? item.size() : gt;
        result.address = Trim(item.substr(lt + 1, end - lt - 1));
        result.name = Unquote(Trim(item.substr(0, lt)));
        return result;
    }
    if (item.back() == ')') {
        if (const size_t lp = FindUnquoted(item, '('); lp != std::string_view::npos) {
            result.address = Trim(Unquote(Trim(item.substr(0, lp))));
            result.name = Trim(item.substr(lp + 1, item.size() - lp - 2));
            return result;
        }
    }
    result.address = Trim(Unquote(item));
    return result;
}

// Splits at ',' and ';' outside double quotes and, when asked, outside
// parentheses. Gives no items when a parenthesis is left open.
std::vector<std::string_view> SplitItems(std::string_view text, bool protectParentheses) {
    std::vector<std::string_view> items;
    bool quoted = false;
    int parentheses = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' && protectParentheses) {
            ++parentheses;
        } else if (c == ')' && parentheses > 0) {
            --parentheses;
        } else if ((c == ',' || c == ';') && parentheses == 0) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parentheses > 0)
        return {};
    items.push_back(text.substr(start));
    return items;
}

}  // namespace

std::vector<MailAddress> ParseMailReceivers(std::string_view list) {
    std::string text;
    text.reserve(list.size());
    for (const char c : list) {
        if (c == '\t')
            text += ' ';
        else if (!IsControl(c))
            text += c;
    }

    // A name in parentheses may hold a separator too ("a@b (Smith, John)"),
    // so balanced parentheses protect separators as double quotes do.
    std::vector<std::string_view> items = SplitItems(text, true);
    if (items.empty())
        items = SplitItems(text, false);

    std::vector<MailAddress> receivers;
    for (std::string_view item : items) {
        item = Trim(item);
        if (item.empty())
            continue;
        MailAddress address = ParseItem(item);
        if (!address.address.empty())
            receivers.push_back(std::move(address));
    }
    return receivers;
}

}  // namespace vm
