// The note program's command line, read with wxCmdLineParser.
#include "vellumo/command_line/command_line.h"

#include <string>
#include <vector>

#include <wx/cmdline.h>
#include <wx/msgout.h>
#include <wx/translation.h>

namespace {

constexpr char PROGRAM[] = "vellumo";

// Texts are only marked for translation here and translated where they are used; an enum value no
// case matches gives an empty help text.
const char* ActionHelp(ProgramAction action)
{
    switch (action) {
    case ProgramAction::NewNote:
        return wxTRANSLATE("open a new note, ready for typing");
    case ProgramAction::ShowAll:
        return wxTRANSLATE("show all notes");
    case ProgramAction::HideAll:
        return wxTRANSLATE("hide all notes");
    case ProgramAction::Toggle:
        return wxTRANSLATE("show all notes if all are hidden, else hide all");
    case ProgramAction::BringToFront:
        return wxTRANSLATE("bring the notes to the front");
    case ProgramAction::Manager:
        return wxTRANSLATE("start the Manager");
    }
    return "";
}

/// Keeps what the parser would print while it lives, instead of printing it.
class CapturedOutput : public wxMessageOutput {
public:
    // wxMessageOutput::Set returns the target it replaces; the destructor puts that one back, so
    // the capture lasts only while this object is in scope.
    CapturedOutput() : m_previous(wxMessageOutput::Set(this)) {}
    ~CapturedOutput() override { wxMessageOutput::Set(m_previous); }
    const wxString& Text() const { return m_text; }

    void Output(const wxString& text) override { m_text += text; }

private:
    wxMessageOutput* m_previous;
    wxString m_text;
};

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// For example, a message "bad" becomes "vellumo: bad (try 'vellumo --help')" and a line break.
CommandLine Error(const wxString& message)
{
    CommandLine result;
    result.outcome = CommandLine::Outcome::Error;
    result.text = Utf8(wxString::Format(_("%s: %s (try '%s --help')"), PROGRAM, message, PROGRAM)) + "\n";
    return result;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    // The usage names the program as it is called from a shell, whatever the path.
    std::vector<std::wstring> args{wxString(PROGRAM).ToStdWstring()};
    for (int i = 1; i < argc; ++i)
        args.push_back(wxString::FromUTF8(argv[i]).ToStdWstring());
    // The pointers are taken only after args is complete: growing args could move the strings and
    // leave them pointing at freed storage.
    std::vector<wxChar*> pointers;
    for (std::wstring& arg : args)
        pointers.push_back(arg.data());
    // A closing null, as argv has, which the count passed below does not include.
    pointers.push_back(nullptr);

    wxCmdLineParser parser(static_cast<int>(args.size()), pointers.data());
    parser.SetSwitchChars("-");
    parser.AddUsageText(_("Sticky notes on your desktop. An action given while Vellumo runs is done by the "
                          "running program; otherwise Vellumo starts and then does it."));
    for (const ProgramAction action : ALL_PROGRAM_ACTIONS)
        parser.AddLongSwitch(ActionOptionName(action), wxGetTranslation(ActionHelp(action)));
    parser.AddLongSwitch("version", _("print the version and end"));
    // With wxCMD_LINE_OPTION_HELP, -h or --help makes Parse return -1.
    parser.AddSwitch("h", "help", _("print this help and end"), wxCMD_LINE_OPTION_HELP);

    int status = 0;
    wxString printed;
    {
        CapturedOutput output;
        // Parse(false) prints no usage on an error, and the captured output keeps the parser's
        // complaint off the console so that it can be turned into one line below.
        status = parser.Parse(false);
        printed = output.Text();
    }
    CommandLine result;
    if (status == -1) {
        result.outcome = CommandLine::Outcome::Help;
        result.text = Utf8(parser.GetUsageString());
        return result;
    }
    // The leading spaces go first, then everything after the first line, then the trailing spaces.
    if (status != 0) {
        // The parser's first complaint, one line.
        printed.Trim(false);
        return Error(printed.BeforeFirst('\n').Trim());
    }
    // --version is checked before the actions, so "--version --show-all" prints the version
    // without complaint.
    if (parser.Found("version")) {
        result.outcome = CommandLine::Outcome::Version;
        result.text = std::string(PROGRAM) + " " + VELLUMO_VERSION + "\n";
        return result;
    }
    std::vector<ProgramAction> found;
    // Actions are collected in the order of ALL_PROGRAM_ACTIONS, so an error names the first two
    // in that order, not in command-line order.
    for (const ProgramAction action : ALL_PROGRAM_ACTIONS) {
        if (parser.Found(ActionOptionName(action)))
            found.push_back(action);
    }
    if (found.size() > 1)
        return Error(wxString::Format(_("--%s and --%s cannot be given together"), ActionOptionName(found[0]),
                                      ActionOptionName(found[1])));
    // With no action given, the result stays Run with an empty action.
    if (!found.empty())
        result.action = found[0];
    return result;
}

int ExitStatusOf(CommandLine::Outcome outcome)
{
    // Run maps to 0 as well, like Help and Version.
    return outcome == CommandLine::Outcome::Error ? 2 : 0;
}
