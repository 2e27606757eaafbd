// The note program's command line: actions, help, version, and what is refused.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vellumo/command_line/command_line.h"

namespace {

// args is taken by value, so putting the program path first as argv[0], as the system would,
// leaves the caller's list alone.
CommandLine Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "/usr/bin/vellumo");
    // The pointers stay valid during the call because every element is a string literal.
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(CommandLine, EachActionOptionAsksForItsAction)
{
    // No option means a run with no action; repeating the same option is accepted as that action.
    const struct {
        std::vector<const char*> args;
        std::optional<ProgramAction> action;
    } cases[] = {
        {{}, std::nullopt},
        {{"--new-note"}, ProgramAction::NewNote},
        {{"--show-all"}, ProgramAction::ShowAll},
        {{"--hide-all"}, ProgramAction::HideAll},
        {{"--toggle"}, ProgramAction::Toggle},
        {{"--bring-to-front"}, ProgramAction::BringToFront},
        {{"--manager"}, ProgramAction::Manager},
        {{"--new-note", "--new-note"}, ProgramAction::NewNote},
    };
    for (const auto& c : cases) {
        // Only the first option labels the trace, so the repeated case shares its label with the
        // single one.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.outcome, CommandLine::Outcome::Run);
        EXPECT_EQ(line.action, c.action);
        // A run has nothing to print.
        EXPECT_EQ(line.text, "");
    }
}

TEST(CommandLine, HelpAndVersionArePrintedAndEndTheStartWell)
{
    // Both the long and the short spelling give help.
    for (const char* help : {"--help", "-h"}) {
        const CommandLine line = Parse({help});
        EXPECT_EQ(line.outcome, CommandLine::Outcome::Help) << help;
        EXPECT_TRUE(Has(line.text, "vellumo")) << line.text;
        // Going through ALL_PROGRAM_ACTIONS means any action added there must also show up in the
        // help under its option name.
        for (const ProgramAction action : ALL_PROGRAM_ACTIONS)
            EXPECT_TRUE(Has(line.text, std::string("--") + ActionOptionName(action))) << line.text;
        EXPECT_TRUE(Has(line.text, "--version")) << line.text;
        // The path the program was started by is not the name it is called by.
        EXPECT_FALSE(Has(line.text, "/usr/bin")) << line.text;
    }
    // The version text is exactly the program name, a space, VELLUMO_VERSION and one newline.
    const CommandLine version = Parse({"--version"});
    EXPECT_EQ(version.outcome, CommandLine::Outcome::Version);
    EXPECT_EQ(version.text, std::string("vellumo ") + VELLUMO_VERSION + "\n");
    // Help and version end the start with status 0.
    EXPECT_EQ(ExitStatusOf(CommandLine::Outcome::Help), 0);
    EXPECT_EQ(ExitStatusOf(CommandLine::Outcome::Version), 0);
}

TEST(CommandLine, WhatItDoesNotKnowIsOneLineOfErrorAndStatusTwo)
{
    // Besides unknown options and bare words, an abbreviation such as --new, a word after a valid
    // option and a second, different action are all refused, the message naming the offending
    // argument.
    const struct {
        std::vector<const char*> args;
        const char* named;  ///< what the line must name
    } cases[] = {
        {{"--frobnicate"}, "frobnicate"},
        {{"--new"}, "new"},
        {{"-x"}, "x"},
        {{"notes.txt"}, "notes.txt"},
        {{"--new-note", "extra"}, "extra"},
        {{"--new-note", "--hide-all"}, "--hide-all"},
        {{"--toggle", "--manager"}, "--manager"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.outcome, CommandLine::Outcome::Error);
        // Exactly one newline, and the next check puts it at the end, so the message is a single
        // line.
        EXPECT_EQ(std::count(line.text.begin(), line.text.end(), '\n'), 1) << line.text;
        EXPECT_EQ(line.text.back(), '\n');
        // rfind from position 0 works as a starts-with test.
        EXPECT_EQ(line.text.rfind("vellumo: ", 0), 0u) << line.text;
        EXPECT_TRUE(Has(line.text, c.named)) << line.text;
        EXPECT_FALSE(line.action.has_value());
    }
    EXPECT_EQ(ExitStatusOf(CommandLine::Outcome::Error), 2);
}

// Each action of the desktop entry, by the name a dock shows, runs the
// program with the option of its action.
TEST(CommandLine, DesktopEntryActionsCallTheirOptions)
{
    // The desktop entry shipped from the source tree is read, not a copy.
    std::ifstream in(VELLUMO_SOURCE_DIR "/data/vellumo.desktop");
    ASSERT_TRUE(in);
    std::map<std::string, std::string> execByName;
    std::string group, name;
    // A line starting with [ sets the group; inside Desktop Action groups a Name= line is
    // remembered and the next Exec= line is filed under it, so each group needs Name before Exec,
    // and Name[xx]= lines are skipped.
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[", 0) == 0)
            group = line;
        else if (group.rfind("[Desktop Action ", 0) == 0 && line.rfind("Name=", 0) == 0)
            name = line.substr(5);
        else if (group.rfind("[Desktop Action ", 0) == 0 && line.rfind("Exec=", 0) == 0)
            execByName[name] = line.substr(5);
    }
    const std::map<std::string, ProgramAction> expected = {
        {"New Note", ProgramAction::NewNote},
        {"Show All Notes", ProgramAction::ShowAll},
        {"Hide All Notes", ProgramAction::HideAll},
        {"Manager", ProgramAction::Manager},
    };
    // Equal sizes plus each label being present means the entry has exactly these actions and no
    // others.
    ASSERT_EQ(execByName.size(), expected.size());
    for (const auto& [label, action] : expected) {
        SCOPED_TRACE(label);
        ASSERT_EQ(execByName.count(label), 1u);
        std::istringstream words(execByName[label]);
        // Exec is split on whitespace only; its quoting is not undone.
        std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
        ASSERT_FALSE(args.empty());
        // The entry starts the program by name, relying on the search path.
        EXPECT_EQ(args[0], "vellumo");
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        // The whole Exec line, program word included, is handed over as argv, as a launcher would
        // pass it.
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.outcome, CommandLine::Outcome::Run);
        EXPECT_EQ(line.action, action);
    }
}

} // namespace
