/*
 * Tests the conversion of pipe-separated filter strings, made of description|patterns pairs ending
 * in bars, into the dialog form joined by ";;". Semicolons between patterns become spaces and
 * "*.*" becomes "*". Missing patterns are appended in parentheses, and empty or bar-only input
 * gives an empty result.
 */
#include "presentation/widgets/file_dialog_filter.h"

#include <gtest/gtest.h>

#include "base/string_table.h"

namespace vm {
namespace {

TEST(FileDialogFilter, PipeFormToDialogForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Backup-Jobs (*.vmj)|*.vmj|All Files (*.*)|*.*||", "Backup-Jobs (*.vmj);;All Files (*)"},
        // A translated description without the patterns gets them.
        {"Sicherungsauftraege|*.vmj||", "Sicherungsauftraege (*.vmj)"},
        {"Jobs and texts|*.vmj;*.txt|", "Jobs and texts (*.vmj *.txt)"},
        {"No closing bars|*.vmj", "No closing bars (*.vmj)"},
        {"", ""},
        {"||", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogFilter(c.in), c.out) << c.in;
    EXPECT_EQ(FileDialogFilter(LoadText(TextId::kFilterJobFiles)),
              "Backup-Jobs (*.vmj);;All Files (*)");
}

}  // namespace
}  // namespace vm
