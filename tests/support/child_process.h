// Starting, watching and ending child processes: the programs under test and the tools that look at them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace process {

using namespace std::chrono_literals;

/// The standard output of a shell command line (popen); empty when it cannot run.
std::string Capture(const std::string& command);

/// An environment for a child: this process's own, with variables changed.
class ChildEnvironment {
public:
    ChildEnvironment();
    /// Sets name to value, or removes it given no value.
    ChildEnvironment& Set(const std::string& name, const std::optional<std::string>& value);
    /// A NULL-terminated array for exec and posix_spawn; valid until the next Set.
    char** Envp();

private:
    std::vector<std::string> m_vars;
    std::vector<char*> m_envp;
};

/// Starts args[0] (a path; no PATH search) with args; -1 (errno says why) when it cannot start.
/// Without env, the child gets this process's environment.
pid_t Spawn(const std::vector<std::string>& args, ChildEnvironment* env = nullptr);
/// As Spawn, with the child's output and errors going to logPath (made or emptied).
pid_t SpawnLogged(const std::vector<std::string>& args, ChildEnvironment& env, const std::string& logPath);

/// Waits for the process to end; returns its exit status (128 + the signal
/// for one killed by a signal), or -1 when it is still running at timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout);

/// SIGKILLs the process and reaps it.
void Kill(pid_t pid);

/// Polls pred every 50 ms until it holds or timeout passes; returns pred().
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 10s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return pred();
}

/// The non-empty lines of text.
std::vector<std::string> Lines(const std::string& text);

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace process
