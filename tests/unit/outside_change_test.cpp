// The rule an open note follows when its file may have been changed by another writer.
#include "common/outside_change.h"

#include <gtest/gtest.h>

namespace {

TEST(OutsideChangeTest, NeitherTheOtherVersionNorTheEditsAreLost)
{
    struct Case {
        bool changed, exists, edits, busy;
        OutsideAction expected;
    };
    const Case cases[] = {
        // Untouched outside: whatever the note holds, it goes on.
        {false, true, false, false, OutsideAction::Keep},
        {false, true, true, true, OutsideAction::Keep},
        {false, false, false, false, OutsideAction::Keep},  // never written yet
        // Changed outside, nothing of the note's own: the file's version shows,
        // once the user lets go.
        {true, true, false, false, OutsideAction::Reload},
        {true, true, false, true, OutsideAction::Later},
        {true, false, false, false, OutsideAction::Close},
        {true, false, false, true, OutsideAction::Later},
        // Changed outside under edits: both versions stay, at once, since
        // waiting would let the next save decide alone.
        {true, true, true, false, OutsideAction::KeepBoth},
        {true, true, true, true, OutsideAction::KeepBoth},
        {true, false, true, false, OutsideAction::WriteAsNew},
        {true, false, true, true, OutsideAction::WriteAsNew},
    };
    for (const Case& c : cases) {
        OutsideChangeFacts facts;
        facts.fileChanged = c.changed;
        facts.fileExists = c.exists;
        facts.hasEdits = c.edits;
        facts.busy = c.busy;
        EXPECT_EQ(DecideOutsideChange(facts), c.expected)
            << "changed " << c.changed << ", exists " << c.exists << ", edits " << c.edits << ", busy " << c.busy;
    }
}

} // namespace
