/*
 * Tests the post-backup action model. A CActionCondition decides from a result code whether an
 * action runs, and it is stored under indexed keys. ValidateAction reports the first rule an
 * action breaks and, if given one, then checks the action's condition. CAction compares, resets,
 * saves and loads all its fields through CIniFile. CActionMap keeps actions by GUID next to a name
 * index and writes them as numbered sections. FullAction supplies a filled baseline, and most
 * cases change one field of a copy.
 */
#include "job/action.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/ini_file.h"
#include "job/action_condition.h"
#include "job/action_map.h"
#include "job/action_validation.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Only the shape is checked: 38 characters framed by braces, the length of a braced GUID; the
// characters between the braces are not examined.
bool LooksLikeGuid(const std::string& text) {
    return text.size() == 38 && text.front() == '{' && text.back() == '}';
}

// Every field is filled; the guid stays the fresh one from the default constructor, so two calls
// give different GUIDs. The receiver, body and parameter hold separators, line breaks, tabs,
// quotes and a backslash, so saving and loading must escape them.
CAction FullAction() {
    CAction a;
    a.name = "Notify admin";
    a.type = kActionMail;
    a.soundFile = "C:\\Sounds\\done.wav";
    a.mailAccount = "{00000000-0000-0000-0000-000000000001}";
    a.mailEncoding = "utf-8";
    a.mailReceiver = "Admin <admin@example.org>; ops@example.org (Ops)";
    a.mailSubject = "Backup $JOBNAME$";
    a.mailBody = "Line one\nLine two\r\n\tindented \\ back";
    a.mailAttachLogFile = true;
    a.mailZipAttachment = true;
    a.command = "/usr/bin/notify-send";
    a.parameter = "\"quoted arg\" second";
    a.workingDirectory = "/tmp/";
    a.waitForCmdFinished = false;
    a.useWaitLimit = false;
    a.maxWaitTime = 42;
    return a;
}

// ---------------------------------------------------------------- conditions

struct ConditionCase {
    // A plain int, so the table can also hold values outside the named constants, such as 4 and
    // -1.
    int type;
    // The code list exactly as typed; the fixed types ignore it.
    const char* codes;
    int resultCode;
    bool expected;
};

// Each row tests one result code against one condition. For "-3-3" the leading minus belongs to
// the lower bound -3 and the upper bound is read after the next hyphen, giving -3..3, so 3 holds
// and 4 does not. "1-2-9" reads its upper bound as 2, since reading stops at the next hyphen just
// as trailing text stops it in "3x". Huge numbers are expected to meet INT_MAX or INT_MIN, not a
// wrapped value.
TEST(ActionConditionTest, TestsResultCodeAsTable) {
    const ConditionCase cases[] = {
        // Fixed types ignore the code list.
        {kConditionAlways, "", 0, true},
        {kConditionAlways, "", 100, true},
        {kConditionSuccess, "5", 0, true},
        {kConditionSuccess, "", 1, false},
        {kConditionFailure, "", 0, false},
        {kConditionFailure, "", 2, true},
        {kConditionFailure, "", 100, true},
        // Single codes, ranges, both separators.
        {kConditionExitCodes, "0,2-5;100", 0, true},
        {kConditionExitCodes, "0,2-5;100", 1, false},
        {kConditionExitCodes, "0,2-5;100", 2, true},
        {kConditionExitCodes, "0,2-5;100", 3, true},
        {kConditionExitCodes, "0,2-5;100", 5, true},
        {kConditionExitCodes, "0,2-5;100", 6, false},
        {kConditionExitCodes, "0,2-5;100", 100, true},
        {kConditionExitCodes, "0,2-5;100", 101, false},
        {kConditionExitCodes, " 7 ", 7, true},
        {kConditionExitCodes, "+7", 7, true},
        {kConditionExitCodes, " 2 - 4 ", 4, true},
        {kConditionExitCodes, "3x", 3, true},
        // Empty pieces are skipped; an empty list matches nothing.
        {kConditionExitCodes, "", 0, false},
        {kConditionExitCodes, ",;,", 0, false},
        {kConditionExitCodes, ";;1;;", 1, true},
        // Unreadable numbers read as 0.
        {kConditionExitCodes, "abc", 0, true},
        {kConditionExitCodes, "abc", 1, false},
        // A leading sign belongs to the lower bound; the upper bound follows
        // the first hyphen.
        {kConditionExitCodes, "-3-3", -3, true},
        {kConditionExitCodes, "-3-3", 3, true},
        {kConditionExitCodes, "-3-3", 4, false},
        {kConditionExitCodes, "1-2-9", 2, true},
        {kConditionExitCodes, "1-2-9", 3, false},
        // Reversed and open ranges match nothing.
        {kConditionExitCodes, "5-2", 3, false},
        {kConditionExitCodes, "10-", 10, false},
        {kConditionExitCodes, "-", 0, true},
        // Huge numbers do not overflow.
        {kConditionExitCodes, "99999999999999999999", INT_MAX, true},
        {kConditionExitCodes, "99999999999999999999", 0, false},
        {kConditionExitCodes, "-99999999999999999999-0", INT_MIN, true},
        // Unknown types never hold.
        {4, "", 0, false},
        {-1, "0", 0, false},
    };
    // The message names the type, codes and result, so a failing row can be found in the table.
    for (const auto& c : cases) {
        const CActionCondition condition{c.type, c.codes};
        EXPECT_EQ(condition.Test(c.resultCode), c.expected)
            << "type " << c.type << " codes \"" << c.codes << "\" result " << c.resultCode;
    }
}

// Exit-code lists are appended verbatim after the label, a fixed type ignores its code text, and
// an unknown type reads "Unknown".
TEST(ActionConditionTest, DisplayText) {
    EXPECT_EQ((CActionCondition{kConditionAlways, "9"}.Text()), "Always");
    EXPECT_EQ((CActionCondition{kConditionSuccess, ""}.Text()), "Backup success");
    EXPECT_EQ((CActionCondition{kConditionFailure, ""}.Text()), "Backup failure");
    EXPECT_EQ((CActionCondition{kConditionExitCodes, "1,3-4"}.Text()), "Exit codes: 1,3-4");
    EXPECT_EQ((CActionCondition{9, "1"}.Text()), "Unknown");
}

// Keys carry the index as a suffix, so several conditions share one section; the exit-code type is
// written as "3".
TEST(ActionConditionTest, LoadSaveByIndexAndDefaults) {
    CIniFile ini;
    const CActionCondition saved{kConditionExitCodes, "1;2-3"};
    saved.Save(ini, "PostBackupActions", 1);
    EXPECT_EQ(ini.GetString("PostBackupActions", "ConditionType_1"), "3");
    EXPECT_EQ(ini.GetString("PostBackupActions", "Condition_1"), "1;2-3");

    CActionCondition loaded;
    loaded.Load(ini, "PostBackupActions", 1);
    EXPECT_EQ(loaded, saved);

    // Loading an index that has no keys does not keep the old values: the Failure/"x" condition
    // becomes Always with empty codes.
    CActionCondition missing{kConditionFailure, "x"};
    missing.Load(ini, "PostBackupActions", 0);
    EXPECT_EQ(missing, (CActionCondition{kConditionAlways, ""}));
}

// ---------------------------------------------------------------- validation

struct ValidationCase {
    const char* what;
    // Applied to a fresh command-type copy of FullAction, so each case starts valid and breaks
    // only the rules it touches.
    void (*change)(CAction&);
    // A value-initialised TextId{} means the action passes.
    TextId expected;
};

// The rows fix the rule order: the name is checked first, then the type and its own fields. A mail
// action missing both account and receiver reports the account. Mail content is satisfied by a
// subject, a body or an attached log file alone.
TEST(ActionValidationTest, FirstFailingRuleWins) {
    const ValidationCase cases[] = {
        {"valid command", [](CAction&) {}, TextId{}},
        {"no name", [](CAction& a) { a.name.clear(); }, TextId::kActionNoName},
        {"no name beats no type",
         [](CAction& a) {
             a.name.clear();
             a.type = kActionNone;
         },
         TextId::kActionNoName},
        {"command missing", [](CAction& a) { a.command.clear(); }, TextId::kActionNoCommand},
        {"sound missing",
         [](CAction& a) {
             // A sound action needs only its sound file; the "valid sound" row clears the command
             // and still passes.
             a.type = kActionSound;
             a.soundFile.clear();
         },
         TextId::kActionNoSoundFile},
        {"valid sound",
         [](CAction& a) {
             a.type = kActionSound;
             a.command.clear();
         },
         TextId{}},
        {"mail without account",
         [](CAction& a) {
             // The receiver is cleared too, to show that the account check comes first.
             a.type = kActionMail;
             a.mailAccount.clear();
             a.mailReceiver.clear();
         },
         TextId::kActionNoMailAccount},
        {"mail without receiver",
         [](CAction& a) {
             a.type = kActionMail;
             a.mailReceiver.clear();
         },
         TextId::kActionNoReceiver},
        {"mail without content",
         [](CAction& a) {
             // All three content sources are removed here; the next two rows restore one each.
             a.type = kActionMail;
             a.mailSubject.clear();
             a.mailBody.clear();
             a.mailAttachLogFile = false;
         },
         TextId::kActionNoMailContent},
        {"mail with body only",
         [](CAction& a) {
             a.type = kActionMail;
             a.mailSubject.clear();
             a.mailAttachLogFile = false;
         },
         TextId{}},
        {"mail with log attachment only",
         [](CAction& a) {
             a.type = kActionMail;
             a.mailSubject.clear();
             a.mailBody.clear();
         },
         TextId{}},
        {"no type", [](CAction& a) { a.type = kActionNone; }, TextId::kActionNoType},
        {"unknown type", [](CAction& a) { a.type = 4; }, TextId::kActionNoType},
    };
    // FullAction is a mail action, so each copy is switched to command first; cases that test
    // other types set their own.
    for (const auto& c : cases) {
        CAction action = FullAction();
        action.type = kActionCommand;
        c.change(action);
        EXPECT_EQ(ValidateAction(action), c.expected) << c.what;
    }
}

// Passing a condition adds one last rule: an exit-code condition with an empty list. Without the
// pointer no condition is checked, and an error in the action itself still wins.
TEST(ActionValidationTest, ConditionIsCheckedLastAndOnlyForEmptyExitCodes) {
    CAction valid = FullAction();
    const CActionCondition noCodes{kConditionExitCodes, ""};
    EXPECT_EQ(ValidateAction(valid, &noCodes), TextId::kActionNoExitCodes);
    EXPECT_EQ(ValidateAction(valid), TextId{});

    CAction unnamed = valid;
    unnamed.name.clear();
    EXPECT_EQ(ValidateAction(unnamed, &noCodes), TextId::kActionNoName);

    // Only emptiness counts; the pieces themselves are not checked.
    const CActionCondition junk{kConditionExitCodes, "junk"};
    // "junk" passes because only emptiness counts, although Test would read it as 0, as the table
    // shows.
    EXPECT_EQ(ValidateAction(valid, &junk), TextId{});
    EXPECT_EQ(ValidateCondition(CActionCondition{kConditionAlways, ""}), TextId{});
    EXPECT_EQ(ValidateCondition(noCodes), TextId::kActionNoExitCodes);
}

// ---------------------------------------------------------------- the action

TEST(ActionTest, NewActionDefaultsAndResetKeepsGuid) {
    // Reset must restore every default but keep the GUID; comparing with CAction(guid) also covers
    // fields the expectations below do not name.
    CAction a = FullAction();
    const std::string guid = a.guid;
    EXPECT_TRUE(LooksLikeGuid(guid));
    a.Reset();
    CAction expected(guid);
    EXPECT_EQ(a, expected);
    EXPECT_EQ(a.guid, guid);
    EXPECT_TRUE(a.name.empty());
    EXPECT_EQ(a.type, kActionNone);
    EXPECT_TRUE(a.mailEncoding.empty());
    EXPECT_FALSE(a.mailAttachLogFile);
    EXPECT_FALSE(a.mailZipAttachment);
    EXPECT_TRUE(a.waitForCmdFinished);
    EXPECT_TRUE(a.useWaitLimit);
    EXPECT_EQ(a.maxWaitTime, 300);
    // Each default-constructed action gets its own GUID.
    EXPECT_NE(CAction().guid, CAction().guid);
}

// Each lambda changes one field of a copy of the base, and all 17 changes must break equality, so
// a field left out of operator== fails its row. i numbers the rows in the failure message.
TEST(ActionTest, EqualityCoversEveryField) {
    const CAction base = FullAction();
    void (*const changes[])(CAction&) = {
        [](CAction& a) { a.guid = "{X}"; },
        [](CAction& a) { a.name += "x"; },
        [](CAction& a) { a.type = kActionSound; },
        [](CAction& a) { a.soundFile += "x"; },
        [](CAction& a) { a.mailAccount += "x"; },
        [](CAction& a) { a.mailEncoding += "x"; },
        [](CAction& a) { a.mailReceiver += "x"; },
        [](CAction& a) { a.mailSubject += "x"; },
        [](CAction& a) { a.mailBody += "x"; },
        [](CAction& a) { a.mailAttachLogFile = !a.mailAttachLogFile; },
        [](CAction& a) { a.mailZipAttachment = !a.mailZipAttachment; },
        [](CAction& a) { a.command += "x"; },
        [](CAction& a) { a.parameter += "x"; },
        [](CAction& a) { a.workingDirectory += "x"; },
        [](CAction& a) { a.waitForCmdFinished = !a.waitForCmdFinished; },
        [](CAction& a) { a.useWaitLimit = !a.useWaitLimit; },
        [](CAction& a) { a.maxWaitTime += 1; },
    };
    int i = 0;
    for (auto change : changes) {
        CAction other = base;
        // The copy is checked equal first, so any inequality afterwards comes from that one
        // change.
        EXPECT_EQ(other, base);
        change(other);
        EXPECT_NE(other, base) << "change " << i++;
    }
}

// The round trip goes through a real file, so escaping of the multi-line body and the quoted
// parameter is checked on disk.
TEST(ActionTest, SaveLoadRoundTripThroughFile) {
    const TempDir temp("vm_action_");
    const std::string path = temp.PathOf("round_trip.vmj");
    const CAction saved = FullAction();
    {
        CIniFile ini;
        saved.Save(ini, "Action_0");
        // 17 keys, one per field including the GUID, so a field that Save leaves out shows up here
        // before the load comparison.
        ASSERT_EQ(ini.Sections().Find("Action_0")->size(), 17u);
        ASSERT_TRUE(ini.Save(path));
    }
    CIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    // The type is stored as a number, with kActionMail as "3", and false is written as "0".
    EXPECT_EQ(ini.GetString("Action_0", "Type"), "3");
    EXPECT_EQ(ini.GetString("Action_0", "WaitForCmdFinished"), "0");
    CAction loaded;
    loaded.Load(ini, "Action_0");
    EXPECT_EQ(loaded, saved);
}

// Load overwrites every field, so first starts from FullAction and must end with defaults. second
// shows that a missing GUID is made anew on each read.
TEST(ActionTest, MissingKeysGiveDefaultsAndMissingGuidIsNewOnEachRead) {
    CIniFile ini;
    ini.Parse("[Action_0]\nName=Beep\nType=2\nMaxWaitTime=oops\n[Action_1]\nGUID=\n");
    CAction first = FullAction();
    first.Load(ini, "Action_0");
    CAction second;
    second.Load(ini, "Action_0");

    EXPECT_TRUE(LooksLikeGuid(first.guid));
    EXPECT_TRUE(LooksLikeGuid(second.guid));
    EXPECT_NE(first.guid, second.guid);
    EXPECT_EQ(first.name, "Beep");
    EXPECT_EQ(first.type, kActionSound);
    // After Load, a missing encoding becomes "iso-8859-1", unlike the empty encoding of a new or
    // reset action.
    EXPECT_EQ(first.mailEncoding, "iso-8859-1");
    EXPECT_TRUE(first.mailReceiver.empty());
    EXPECT_TRUE(first.command.empty());
    EXPECT_FALSE(first.mailAttachLogFile);
    EXPECT_FALSE(first.mailZipAttachment);
    EXPECT_TRUE(first.waitForCmdFinished);
    EXPECT_TRUE(first.useWaitLimit);
    EXPECT_EQ(first.maxWaitTime, 0);  // present but unreadable

    // Action_1 has an empty GUID, which is treated like a missing one. Its absent MaxWaitTime
    // falls back to 300, while Action_0's unreadable value gave 0.
    CAction emptyGuid;
    emptyGuid.Load(ini, "Action_1");
    EXPECT_TRUE(LooksLikeGuid(emptyGuid.guid));
    EXPECT_EQ(emptyGuid.maxWaitTime, 300);
}

// A null pointer gives "-"; otherwise the type chooses which field is shown: the command, the
// sound file or the receiver text.
TEST(ActionTest, Description) {
    CAction a = FullAction();
    EXPECT_EQ(Description(nullptr), "-");
    a.type = kActionCommand;
    EXPECT_EQ(Description(&a), "Execute the command /usr/bin/notify-send");
    a.type = kActionSound;
    EXPECT_EQ(Description(&a), "Play the sound C:\\Sounds\\done.wav");
    a.type = kActionMail;
    a.mailReceiver = "a@b.c";
    EXPECT_EQ(Description(&a), "Send mail to a@b.c");
    a.type = kActionNone;
    EXPECT_EQ(Description(&a), "No action");
}

// ---------------------------------------------------------------- the map

CAction Named(const std::string& guid, const std::string& name) {
    // The fixed GUID lets map tests reuse a GUID or make two actions share a name.
    CAction a(guid);
    a.name = name;
    return a;
}

// The map keeps a name-to-GUID index next to the GUID-to-action map. Replacing {A} drops its old
// name. When {C} takes "Beep", the index moves to {C}, so removing {B} leaves it and only removing
// {C} clears it.
TEST(ActionMapTest, ReplacingMovesTheNameAndRemovingDropsIt) {
    CActionMap map;
    map.AddOrReplace(Named("{A}", "Copy"));
    map.AddOrReplace(Named("{B}", "Beep"));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.GetByName("Copy")->guid, "{A}");
    EXPECT_EQ(map.GetByName("copy"), nullptr);  // names compare exactly

    map.AddOrReplace(Named("{A}", "Copy files"));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.GetByName("Copy"), nullptr);
    EXPECT_EQ(map.GetByName("Copy files")->guid, "{A}");
    EXPECT_EQ(map.GetByGuid("{A}")->name, "Copy files");

    // A second action taking over a name keeps it when the first is removed.
    map.AddOrReplace(Named("{C}", "Beep"));
    EXPECT_EQ(*map.GuidOfName("Beep"), "{C}");
    EXPECT_TRUE(map.RemoveByGuid("{B}"));
    EXPECT_EQ(map.GetByName("Beep")->guid, "{C}");
    EXPECT_TRUE(map.RemoveByGuid("{C}"));
    EXPECT_EQ(map.GetByName("Beep"), nullptr);
    // Removing a GUID that is already gone returns false and changes nothing; only {A} remains.
    EXPECT_FALSE(map.RemoveByGuid("{C}"));
    EXPECT_EQ(map.size(), 1u);
}

// Insertion order does not affect equality, but a changed action field does; GetByGuid returns a
// pointer that allows the edit.
TEST(ActionMapTest, Equality) {
    CActionMap a, b;
    a.AddOrReplace(Named("{A}", "One"));
    a.AddOrReplace(Named("{B}", "Two"));
    b.AddOrReplace(Named("{B}", "Two"));
    b.AddOrReplace(Named("{A}", "One"));
    EXPECT_EQ(a, b);

    CActionMap c = b;
    c.GetByGuid("{A}")->command = "x";
    EXPECT_FALSE(a == c);

    // Same actions, but the name index leads elsewhere.
    CActionMap d;
    // Adding {C} under "One" moves the name from {A} to {C}, and removing {C} drops "One" from the
    // index. d then holds the same two actions as a, but GetByName("One") finds nothing.
    d.AddOrReplace(Named("{A}", "One"));
    d.AddOrReplace(Named("{B}", "Two"));
    d.AddOrReplace(Named("{C}", "One"));
    d.RemoveByGuid("{C}");
    EXPECT_FALSE(a == d);

    b.RemoveByGuid("{B}");
    EXPECT_FALSE(a == b);
}

// Save numbers sections Action_0, Action_1 and so on in the map's iteration order. Load reads
// until the first missing number, so deleting Action_1 leaves only Action_0.
TEST(ActionMapTest, SaveNumbersInMapOrderAndLoadStopsAtGap) {
    CActionMap map;
    for (const char* name : {"One", "Two", "Three"})
        map.AddOrReplace(Named(CAction().guid, name));
    CIniFile ini;
    map.Save(ini);
    int n = 0;
    for (const auto& [guid, action] : map)
        EXPECT_EQ(ini.GetString("Action_" + std::to_string(n++), "GUID"), guid);

    CActionMap loaded;
    loaded.Load(ini);
    EXPECT_EQ(loaded, map);

    ini.DeleteSection("Action_1");
    CActionMap partial;
    partial.Load(ini);
    EXPECT_EQ(partial.size(), 1u);
}

}  // namespace
}  // namespace vm
