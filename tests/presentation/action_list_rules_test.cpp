/*
 * Tests the rules behind the action and mail account lists: dropping entries whose action is no
 * longer defined, moving entries within bounds, storing new items by name, mapping security
 * choices to ports, and starting and stopping a sound preview.
 */
#include "presentation/actions/action_list_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "job/mail_account_map.h"
#include "presentation/actions/sound_preview.h"
#include "support/endless_sound.h"

namespace vm {
namespace {

CAction NamedAction(const std::string& name) {
    CAction action;
    action.name = name;
    action.type = kActionSound;
    return action;
}

TEST(ActionListRules, EntriesOfUndefinedActionsLeaveBothLists) {
    CActionMap actions;
    const CAction kept = NamedAction("Kept");
    actions.AddOrReplace(kept);
    CStringArrayEx pre{"{gone-1}", kept.guid, "{gone-2}"};
    CStringArrayEx post{kept.guid, "{gone-1}", kept.guid};
    CActionConditionArray conditions{
        {kConditionSuccess, ""}, {kConditionFailure, ""}, {kConditionExitCodes, "3"}};
    // Entries with a GUID absent from the map leave both lists; conditions run parallel to the
    // post list, so dropping its second entry drops the failure condition, and the duplicate GUID
    // is kept twice.
    RemoveUndefinedActionEntries(actions, pre, post, conditions);
    EXPECT_EQ(pre, CStringArrayEx({kept.guid}));
    EXPECT_EQ(post, CStringArrayEx({kept.guid, kept.guid}));
    // Each entry keeps its own condition.
    EXPECT_EQ(conditions,
              CActionConditionArray({{kConditionSuccess, ""}, {kConditionExitCodes, "3"}}));
}

TEST(ActionListRules, MovesStopAtTheEnds) {
    struct Case {
        int index;
        int delta;
        int count;
        int target;
    };
    // The result is the new index, or -1 when the move would leave the list, the index is out of
    // range, or there is nothing to move past.
    const Case cases[] = {
        {1, -1, 3, 0},   {1, +1, 3, 2},  {0, -1, 3, -1}, {2, +1, 3, -1},
        {-1, +1, 3, -1}, {0, +1, 1, -1}, {0, +1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovedEntryIndex(c.index, c.delta, c.count), c.target)
            << c.index << " " << c.delta << " " << c.count;
}

TEST(ActionListRules, ANewItemTakesOverTheGuidOfItsName) {
    CMailAccountMap accounts;
    CMailAccount first;
    first.name = "Office";
    // The returned GUID identifies the stored item.
    const std::string guid = StoreNewItem(accounts, first);
    EXPECT_FALSE(guid.empty());

    CMailAccount second;
    second.name = "Office";
    second.serverAddress = "smtp.example.org";
    // A second item with the same name replaces the first in place, keeping its GUID and taking
    // over its fields.
    EXPECT_EQ(StoreNewItem(accounts, second), guid);
    EXPECT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts.GetByGuid(guid)->serverAddress, "smtp.example.org");

    CMailAccount other;
    other.name = "Home";
    other.guid = guid;  // a new item never reuses a GUID it brings along
    const std::string otherGuid = StoreNewItem(accounts, other);
    EXPECT_NE(otherGuid, guid);
    EXPECT_EQ(accounts.size(), 2u);
}

// The choice index and the security constant convert both ways; the port is 25 for both the plain
// and the STARTTLS choice and 465 for SSL / TLS.
TEST(ActionListRules, SecurityChoicesAndTheirPorts) {
    struct Case {
        int index;
        int security;
        int port;
    };
    // "None", "STARTTLS", "SSL / TLS".
    const Case cases[] = {
        {0, kSecurityNone, 25}, {1, kSecurityStartTls, 25}, {2, kSecuritySslTls, 465}};
    for (const Case& c : cases) {
        EXPECT_EQ(SecurityOfChoice(c.index), c.security) << c.index;
        EXPECT_EQ(SecurityChoiceIndex(c.security), c.index) << c.index;
        EXPECT_EQ(PortForSecurity(c.security), c.port) << c.index;
    }
    // Out-of-range values fall back to the first choice, no security.
    EXPECT_EQ(SecurityOfChoice(-1), kSecurityNone);
    EXPECT_EQ(SecurityChoiceIndex(7), 0);
}

// A wave file of `seconds` of silence (8 kHz, 8 bit, mono).
TEST(SoundPreview, StopEndsAPlayingSound) {
    // EndlessSound gives a wave file that keeps playing until it is stopped.
    EndlessSound sound;
    const std::string wave = sound.WavePath();

    CSoundPreview preview;
    preview.Play(wave);
    // IsPlaying is already true right after Play returns.
    EXPECT_TRUE(preview.IsPlaying());
    preview.Stop();  // returns only when the player is gone
    EXPECT_FALSE(preview.IsPlaying());
}

TEST(SoundPreview, AFileThatCannotBePlayedEndsByItself) {
    CSoundPreview preview;
    // A missing file cannot be played, and stopping it afterwards still leaves nothing playing.
    preview.Play("/nonexistent/sound.wav");
    preview.Stop();
    EXPECT_FALSE(preview.IsPlaying());
}

}  // namespace
}  // namespace vm
