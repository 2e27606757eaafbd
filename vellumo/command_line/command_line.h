// The note program's command line: what a start is asked to do.
#pragma once

#include <optional>
#include <string>

#include "common/program_action.h"

struct CommandLine {
    enum class Outcome {
        Run,      ///< start (or hand action over to the running program)
        Help,     ///< print text (the usage) on standard output and end with status 0
        Version,  ///< print text (the version) on standard output and end with status 0
        Error,    ///< print text (one line) on standard error and end with status 2
    };
    Outcome outcome = Outcome::Run;
    /// With Run: the action asked for, if any.
    std::optional<ProgramAction> action;
    /// What to print, UTF-8, ending with a line break; empty with Run.
    std::string text;
};

/// Reads argv[1...] (argv[0] is the program). At most one action is taken;
/// anything else than the options of ALL_PROGRAM_ACTIONS, --help (-h) and
/// --version is an error. Prints nothing itself.
CommandLine ParseCommandLine(int argc, const char* const* argv);

/// The status the program ends with for an outcome that ends it at once.
int ExitStatusOf(CommandLine::Outcome outcome);
