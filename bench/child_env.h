// The environment a benchmark gives the program it starts: ours, with its own data and runtime directories.
#pragma once

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

class ChildEnvironment {
public:
    ChildEnvironment(const std::string& dataHome, const std::string& runtimeDir)
    {
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                m_vars.emplace_back(*e);
        }
        m_vars.push_back("XDG_DATA_HOME=" + dataHome);
        m_vars.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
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
