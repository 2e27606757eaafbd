// What another process may ask of the running note program: the actions of its command line.
#pragma once

#include <optional>
#include <string>

enum class ProgramAction {
    NewNote,       ///< a new note that takes the keyboard
    ShowAll,       ///< every note shown
    HideAll,       ///< every note hidden
    Toggle,        ///< Show All while every note is hidden, otherwise Hide All
    BringToFront,  ///< the shown notes raised
    Manager,       ///< the Manager started
};

/// Every action, in the order the command line's help lists them.
inline constexpr ProgramAction ALL_PROGRAM_ACTIONS[] = {
    ProgramAction::NewNote, ProgramAction::ShowAll,      ProgramAction::HideAll,
    ProgramAction::Toggle,  ProgramAction::BringToFront, ProgramAction::Manager,
};

/// The long option that asks for the action, without its dashes ("new-note").
const char* ActionOptionName(ProgramAction action);

/// What Toggle amounts to, given whether every note is hidden now.
ProgramAction ResolveToggle(ProgramAction action, bool allHidden);

/// The action's message on the reload channel: a kind byte of its own (never
/// the reload request's), then the action's code.
std::string ActionMessage(ProgramAction action);
/// The kind byte that starts every action message.
constexpr char ACTION_MESSAGE_KIND = 'A';
/// The action of the code byte that follows the kind; nothing for a code no action has.
std::optional<ProgramAction> ActionFromCode(char code);
