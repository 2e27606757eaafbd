// Telling when the wall clock jumps: set by hand or by time synchronisation, or moved on by a resume from suspend.
#pragma once

#include <functional>
#include <memory>

/// Calls onJump from the default GLib main context (so on the GUI thread) each
/// time the system's wall clock is set or stepped, and after a resume from
/// suspend: the moments when a timer that counts elapsed time no longer ends
/// at the wall-clock time it was armed for.
class WallClockWatch {
public:
    explicit WallClockWatch(std::function<void()> onJump);
    ~WallClockWatch();
    WallClockWatch(const WallClockWatch&) = delete;
    WallClockWatch& operator=(const WallClockWatch&) = delete;

    /// False when the system offers no such watch (jumps then go unnoticed).
    bool IsWatching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
