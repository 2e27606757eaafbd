// Starting, watching and ending child processes: the programs under test and the tools that look at them.
#include "tests/support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, copied by ChildEnvironment and handed unchanged to children
// spawned without one.
extern char** environ;

namespace process {

std::string Capture(const std::string& command)
{
    // Reads the command's output in 512-byte blocks until end of file; the exit status pclose
    // gives is dropped, and a command that cannot start yields an empty string.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

ChildEnvironment::ChildEnvironment()
{
    // Copies the environment as it is now; later changes to this process's environment do not
    // reach this object.
    for (char** e = environ; *e; ++e)
        m_vars.emplace_back(*e);
}

ChildEnvironment& ChildEnvironment::Set(const std::string& name, const std::optional<std::string>& value)
{
    // Every "name=" entry goes, duplicates too, before one is appended: Set("HOME", "/tmp") on
    // "HOME=/root" leaves a single "HOME=/tmp" at the end.
    const std::string prefix = name + "=";
    m_vars.erase(std::remove_if(m_vars.begin(), m_vars.end(),
                                [&](const std::string& var) { return var.compare(0, prefix.size(), prefix) == 0; }),
                 m_vars.end());
    if (value)
        m_vars.push_back(prefix + *value);
    return *this;
}

char** ChildEnvironment::Envp()
{
    // Rebuilt on each call as pointers into the strings of m_vars, which is why a Set that
    // reshapes m_vars can leave an older result dangling.
    m_envp.clear();
    for (std::string& var : m_vars)
        m_envp.push_back(var.data());
    m_envp.push_back(nullptr);
    return m_envp.data();
}

namespace {

pid_t SpawnWith(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions, char** envp)
{
    // argv points into args, which must outlive the call; posix_spawn returns its error instead of
    // setting errno, so it is copied there.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (argv[0] == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (const int error = posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp)) {
        errno = error;
        return -1;
    }
    return pid;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& args, ChildEnvironment* env)
{
    return SpawnWith(args, nullptr, env ? env->Envp() : environ);
}

pid_t SpawnLogged(const std::vector<std::string>& args, ChildEnvironment& env, const std::string& logPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the log is opened as stdout first and stderr is then duplicated from it, so
    // both streams reach the same file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const pid_t pid = SpawnWith(args, &actions, env.Envp());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    // Polls every 20 ms with WNOHANG; a child ended by SIGKILL (9) gives 128 + 9 = 137. On timeout
    // the child is left running and unreaped.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

void Kill(pid_t pid)
{
    // The blocking waitpid reaps the child so it leaves no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Splits on '\n' only; empty lines are skipped, and a "\r" before the newline stays in the
    // line.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

}  // namespace process
