// Helpers of the end-to-end tests: running programs and looking at their windows from outside.
#pragma once

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace e2e {

using namespace std::chrono_literals;

inline std::string Capture(const std::string& command)
{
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

inline pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

/// Waits for the process to end; returns its exit status, or -1 on timeout.
inline int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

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

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry WindowGeometry(const std::string& id)
{
    Geometry g;
    for (const std::string& line : Lines(Capture("xwininfo -id " + id))) {
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &g.x);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &g.y);
        std::sscanf(line.c_str(), "  Width: %d", &g.width);
        std::sscanf(line.c_str(), "  Height: %d", &g.height);
    }
    return g;
}

/// Starts program on a private session bus, with the accessibility bus it
/// asks for, and returns its accessibility tree as a screen reader reads it
/// (tests/e2e/accessible_tree.py: "role|name|description" per line) once it
/// holds an object with each of the names; what it holds then, or nothing,
/// when they do not all appear within a minute.
inline std::string AccessibleTree(const std::string& program, const std::string& appName,
                                  const std::vector<std::string>& names)
{
    std::string quoted;
    for (const std::string& name : names)
        quoted += " \"" + name + "\"";
    return Capture("dbus-run-session -- bash -c 'env -u NO_AT_BRIDGE " + program + " & p=$!; "
                   "/usr/bin/python3 " VELLUMO_SOURCE_DIR "/tests/e2e/accessible_tree.py " + appName + " 60" + quoted +
                   "; kill $p; wait $p' 2>/dev/null");
}

} // namespace e2e
