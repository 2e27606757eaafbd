// The actions of the note program's command line: their options, their messages on the channel, Toggle.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/program_action.h"

namespace {

// Each of the six actions is checked both ways: its option name must match, and its channel
// message must be exactly two bytes, the kind byte followed by a code that ActionFromCode maps
// back to the same action.
TEST(ProgramAction, EachHasItsOwnOptionAndMessageThatReadsBack)
{
    const struct {
        ProgramAction action;
        const char* option;
    } cases[] = {
        {ProgramAction::NewNote, "new-note"}, {ProgramAction::ShowAll, "show-all"},
        {ProgramAction::HideAll, "hide-all"}, {ProgramAction::Toggle, "toggle"},
        {ProgramAction::BringToFront, "bring-to-front"}, {ProgramAction::Manager, "manager"},
    };
    // Gathering the messages in a set shows they are distinct, since six cases must leave six
    // entries and so no two actions share a code.
    std::set<std::string> messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(std::string(ActionOptionName(c.action)), c.option);
        const std::string message = ActionMessage(c.action);
        // This is an ASSERT and not an EXPECT because the next two lines index the message, which
        // depends on it having two bytes.
        ASSERT_EQ(message.size(), 2u);
        EXPECT_EQ(message[0], ACTION_MESSAGE_KIND);
        EXPECT_EQ(ActionFromCode(message[1]), c.action);
        messages.insert(message);
    }
    EXPECT_EQ(messages.size(), std::size(cases));
    // The reload request's byte and others no action has are no action.
    for (const char code : {'R', 'D', 'A', '\0', 'N', '\xff'})
        EXPECT_EQ(ActionFromCode(code), std::nullopt) << static_cast<int>(code);
}

TEST(ProgramAction, ToggleShowsWhenAllAreHiddenAndHidesOtherwise)
{
    // When the flag is true, Toggle becomes ShowAll; when it is false, Toggle becomes HideAll.
    EXPECT_EQ(ResolveToggle(ProgramAction::Toggle, true), ProgramAction::ShowAll);
    EXPECT_EQ(ResolveToggle(ProgramAction::Toggle, false), ProgramAction::HideAll);
    // Every other action comes back unchanged, whatever the flag.
    for (const ProgramAction other : ALL_PROGRAM_ACTIONS) {
        if (other == ProgramAction::Toggle)
            continue;
        EXPECT_EQ(ResolveToggle(other, true), other);
        EXPECT_EQ(ResolveToggle(other, false), other);
    }
}

} // namespace
