/*
 * Checks the app's helper rules for action lists, stored items, mail security choices and sound
 * preview. RemoveUndefinedActionEntries drops GUIDs that the action map lacks from the pre and
 * post lists, and removes each post entry's condition along with it. MovedEntryIndex gives the
 * index a moved entry lands on, or -1 when the move is refused. StoreNewItem matches stored items
 * by name. The sound tests put scripts that sleep first on PATH, so Stop can be checked against a
 * player that is still running.
 */
#include "app/action_list_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/sound_preview.h"
#include "job/mail_account_map.h"
#include "support/temp_dir.h"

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
    // Undefined GUIDs sit at both ends of the pre list, around a defined one. The post list
    // repeats the kept GUID, which shows that duplicates of a defined action survive.
    CStringArrayEx pre{"{gone-1}", kept.guid, "{gone-2}"};
    CStringArrayEx post{kept.guid, "{gone-1}", kept.guid};
    // Conditions line up with the post list by index, so the failure condition belongs to
    // "{gone-1}" and must go with it.
    CActionConditionArray conditions{
        {kConditionSuccess, ""}, {kConditionFailure, ""}, {kConditionExitCodes, "3"}};
    RemoveUndefinedActionEntries(actions, pre, post, conditions);
    EXPECT_EQ(pre, CStringArrayEx({kept.guid}));
    // Post [kept, gone-1, kept] becomes [kept, kept], and the conditions [success, failure, exit
    // "3"] become [success, exit "3"].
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
    // {1,-1,3,0} moves the second entry to the top. {0,-1,3,-1} is already at the top,
    // {-1,+1,3,-1} has no selection, {0,+1,1,-1} has a single entry and {0,+1,0,-1} has an empty
    // list.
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
    const std::string guid = StoreNewItem(accounts, first);
    EXPECT_FALSE(guid.empty());

    CMailAccount second;
    second.name = "Office";
    second.serverAddress = "smtp.example.org";
    // An item with a known name replaces the stored data but keeps the stored GUID, so the size
    // stays 1 and the new server address is visible.
    EXPECT_EQ(StoreNewItem(accounts, second), guid);
    EXPECT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts.GetByGuid(guid)->serverAddress, "smtp.example.org");

    CMailAccount other;
    other.name = "Home";
    other.guid = guid;  // a new item never reuses a GUID it brings along
    // The name is new, so the item gets a fresh GUID and the map grows to two.
    const std::string otherGuid = StoreNewItem(accounts, other);
    EXPECT_NE(otherGuid, guid);
    EXPECT_EQ(accounts.size(), 2u);
}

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
        // The mapping is checked both ways (index to constant and back), plus the default port of
        // each constant.
        EXPECT_EQ(SecurityChoiceIndex(c.security), c.index) << c.index;
        EXPECT_EQ(PortForSecurity(c.security), c.port) << c.index;
    }
    // The out-of-range index -1 and the unknown constant 7 both fall back to the first choice.
    EXPECT_EQ(SecurityOfChoice(-1), kSecurityNone);
    EXPECT_EQ(SecurityChoiceIndex(7), 0);
}

// A wave file of `seconds` of silence (8 kHz, 8 bit, mono).
void WriteWave(const std::string& path, std::uint32_t seconds) {
    // One byte per sample at 8000 samples a second gives 8000 bytes a second, so 30 seconds make
    // 240000 data bytes.
    const std::uint32_t data = 8000 * seconds;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header make 36, plus the data.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    // The fmt chunk holds 16 bytes: PCM format 1, one channel, 8000 Hz, 8000 bytes per second,
    // block align 1 and 8 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(data);
    // 0x80 is the zero level of unsigned 8-bit PCM, so every sample is silent.
    out << std::string(data, '\x80');
}

TEST(SoundPreview, StopEndsAPlayingSound) {
    // Every player the desktop might have is a stand-in that plays "forever".
    TempDir dir;
    const std::string bin = dir.MakeDir("bin");
    // Each player name runs "sleep 60", so whichever one CSoundPreview picks stays alive long
    // after the checks.
    for (const char* player : {"pw-play", "paplay", "aplay"})
        dir.WriteScript(std::string("bin/") + player, "exec sleep 60");
    const std::string wave = dir.PathOf("long.wav");
    WriteWave(wave, 30);
    // getenv may return null, so an absent PATH is saved as empty and the original value is
    // restored at the end.
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    CSoundPreview preview;
    preview.Play(wave);
    EXPECT_TRUE(preview.IsPlaying());
    preview.Stop();  // returns only when the player is gone
    EXPECT_FALSE(preview.IsPlaying());
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(SoundPreview, AFileThatCannotBePlayedEndsByItself) {
    CSoundPreview preview;
    // Play on a missing path must still leave Stop able to return, with nothing left playing.
    preview.Play("/nonexistent/sound.wav");
    preview.Stop();
    EXPECT_FALSE(preview.IsPlaying());
}

}  // namespace
}  // namespace vm
