// Telling when the wall clock jumps, through a timer on the real-time clock that the kernel cancels when the clock is set.
#include "platform/wall_clock_watch.h"

#include <cerrno>
#include <cstdint>
#include <limits>

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

struct WallClockWatch::Impl {
    std::function<void()> onJump;
    int fd = -1;
    guint source = 0;

    /// A timer that never expires: it is there only to be cancelled. The
    /// kernel cancels it whenever the real-time clock is set, and on resume
    /// from suspend, when that clock has moved on while the monotonic one
    /// stood still.
    bool Arm() const
    {
        itimerspec never{};
        never.it_value.tv_sec = std::numeric_limits<time_t>::max();
        return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) == 0;
    }

    static gboolean OnReadable(gint, GIOCondition, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        std::uint64_t expirations = 0;
        const ssize_t got = read(self->fd, &expirations, sizeof expirations);
        const int error = got < 0 ? errno : 0;
        if (error == EAGAIN || error == EINTR)
            return G_SOURCE_CONTINUE;
        // Armed again before anyone hears of it: a jump during the call is not lost.
        self->Arm();
        if (error == ECANCELED)
            self->onJump();
        return G_SOURCE_CONTINUE;
    }
};

WallClockWatch::WallClockWatch(std::function<void()> onJump) : m_impl(std::make_unique<Impl>())
{
    m_impl->onJump = std::move(onJump);
    m_impl->fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_impl->fd < 0)
        return;
    if (!m_impl->Arm()) {
        close(m_impl->fd);
        m_impl->fd = -1;
        return;
    }
    m_impl->source = g_unix_fd_add(m_impl->fd, G_IO_IN, &Impl::OnReadable, m_impl.get());
}

WallClockWatch::~WallClockWatch()
{
    if (m_impl->source)
        g_source_remove(m_impl->source);
    if (m_impl->fd >= 0)
        close(m_impl->fd);
}

bool WallClockWatch::IsWatching() const
{
    return m_impl->source != 0;
}
