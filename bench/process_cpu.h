// CPU time of a live process, and of the desktop's X server and window manager, for the benchmarks that time windows.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

/// Time all threads of a live process have spent on a CPU, in ms; unlike the
/// wall time it barely moves when other work competes for the machine.
inline double ProcessCpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code ec;
    for (const std::filesystem::directory_entry& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double taskNs = 0;
        if (schedstat >> taskNs)
            ns += taskNs;
    }
    return ns / 1e6;
}

/// The process tests/with-desktop.sh names in an environment variable
/// (WITH_DESKTOP_XVFB_PID, WITH_DESKTOP_WM_PID); 0 when it names none.
inline pid_t DesktopPid(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value ? static_cast<pid_t>(std::atol(value)) : 0;
}
