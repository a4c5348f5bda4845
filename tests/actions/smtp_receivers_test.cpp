#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/mail_receivers.h"
#include "actions/smtp_message.h"

namespace vm {
namespace {

struct ReceiverCase {
    const char* list;
    std::vector<MailAddress> expected;
};

TEST(MailReceivers, ListsSplitIntoAddressesAndNames) {
    const ReceiverCase cases[] = {
        {"a@example.org", {{"", "a@example.org"}}},
        // The three forms, separated by a semicolon and a comma.
        {"\"Doe, Jane\" <jane@example.org>; bob@example.org (Bob Smith), carol@example.org",
         {{"Doe, Jane", "jane@example.org"},
          {"Bob Smith", "bob@example.org"},
          {"", "carol@example.org"}}},
        {"Jane Doe <jane@example.org>", {{"Jane Doe", "jane@example.org"}}},
        {"<jane@example.org>", {{"", "jane@example.org"}}},
        {"  a@example.org  ;;, ,b@example.org;", {{"", "a@example.org"}, {"", "b@example.org"}}},
        {"", {}},
        {" ; , ", {}},
        // Escaped quotes inside a quoted name; separators inside it stay.
        {R"("Say \"hi\"; ok" <x@example.org>)", {{"Say \"hi\"; ok", "x@example.org"}}},
        // A name in parentheses keeps its comma; an open parenthesis does not
        // swallow the rest of the list.
        {"bob@example.org (Smith, Bob)", {{"Smith, Bob", "bob@example.org"}}},
        {"bob@example.org (Smith, c@example.org",
         {{"", "bob@example.org (Smith"}, {"", "c@example.org"}}},
        // No address at all: dropped.
        {"Jane <>, (Nobody), \"\"", {}},
        // An unclosed angle bracket takes the rest of the item.
        {"Jane <jane@example.org", {{"Jane", "jane@example.org"}}},
        // Line breaks could end an SMTP command early: they are removed.
        {"a@example.org\r\nRSET, b@exa\rmple.org",
         {{"", "a@example.orgRSET"}, {"", "b@example.org"}}},
        {"Jürgen Groß <j@example.de>", {{"Jürgen Groß", "j@example.de"}}},
    };
    for (const ReceiverCase& c : cases) {
        SCOPED_TRACE(c.list);
        const std::vector<MailAddress> receivers = ParseMailReceivers(c.list);
        ASSERT_EQ(receivers.size(), c.expected.size());
        for (size_t i = 0; i < receivers.size(); ++i) {
            EXPECT_EQ(receivers[i].address, c.expected[i].address) << i;
            EXPECT_EQ(receivers[i].name, c.expected[i].name) << i;
        }
    }
}

TEST(MailReceivers, MessageCollectsReceiversOfSeveralLists) {
    SmtpMessage message;
    message.AddReceivers("a@example.org");
    message.AddReceivers("B <b@example.org>; c@example.org");
    ASSERT_EQ(message.Receivers().size(), 3u);
    EXPECT_EQ(message.Receivers()[1], (MailAddress{"B", "b@example.org"}));
}

}  // namespace
}  // namespace vm
