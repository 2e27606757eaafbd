// What another process may ask of the running note program: option names and the channel's message.
#include "common/program_action.h"

namespace {

struct ActionInfo {
    ProgramAction action;
    const char* option;
    char code;
};

// The codes are part of the channel between two versions of the program
// (an old one running, a new one started): never reuse or renumber one.
constexpr ActionInfo ACTIONS[] = {
    {ProgramAction::NewNote, "new-note", 'n'},
    {ProgramAction::ShowAll, "show-all", 's'},
    {ProgramAction::HideAll, "hide-all", 'h'},
    {ProgramAction::Toggle, "toggle", 't'},
    {ProgramAction::BringToFront, "bring-to-front", 'f'},
    {ProgramAction::Manager, "manager", 'm'},
};

const ActionInfo& Info(ProgramAction action)
{
    for (const ActionInfo& info : ACTIONS) {
        if (info.action == action)
            return info;
    }
    return ACTIONS[0];
}

}  // namespace

const char* ActionOptionName(ProgramAction action)
{
    return Info(action).option;
}

ProgramAction ResolveToggle(ProgramAction action, bool allHidden)
{
    if (action != ProgramAction::Toggle)
        return action;
    return allHidden ? ProgramAction::ShowAll : ProgramAction::HideAll;
}

std::string ActionMessage(ProgramAction action)
{
    return std::string{ACTION_MESSAGE_KIND, Info(action).code};
}

std::optional<ProgramAction> ActionFromCode(char code)
{
    for (const ActionInfo& info : ACTIONS) {
        if (info.code == code)
            return info.action;
    }
    return std::nullopt;
}
