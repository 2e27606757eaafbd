// How a benchmark starts the program it measures: our environment with its own data and runtime directories, output to a log.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

class ChildEnvironment {
public:
    /// An empty configHome keeps ours.
    ChildEnvironment(const std::string& dataHome, const std::string& runtimeDir, const std::string& configHome = {})
    {
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
                (configHome.empty() || std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0))
                m_vars.emplace_back(*e);
        }
        m_vars.push_back("XDG_DATA_HOME=" + dataHome);
        m_vars.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
        if (!configHome.empty())
            m_vars.push_back("XDG_CONFIG_HOME=" + configHome);
        for (std::string& var : m_vars)
            m_envp.push_back(var.data());
        m_envp.push_back(nullptr);
    }

    /// For posix_spawn; valid while this object lives.
    char** Envp() { return m_envp.data(); }

private:
    std::vector<std::string> m_vars;
    std::vector<char*> m_envp;
};

/// Starts argv[0] with the environment, its output and errors going to logPath;
/// returns posix_spawn's result (0 on success).
inline int SpawnLogged(char* const argv[], ChildEnvironment& env, const char* logPath, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.Envp());
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}
