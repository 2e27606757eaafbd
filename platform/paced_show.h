// Showing many top-level windows a few at a time, the next ones as the window manager maps the earlier ones.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include <wx/timer.h>

class wxWindow;

/// Shows a run of top-level windows with at most a few of them waiting for the
/// window manager at a time.
///
/// GDK files every window shown and not yet mapped in one list, and each
/// window shown walks that list and, for each entry, the program's top-level
/// windows: a thousand windows shown in one go cost about N^3/6 steps before
/// the first one is painted, and the window manager meets all their requests
/// in one burst. Shown a few at a time, the cost per window stays flat.
///
/// Windows are shown in the order given; ShowWindows() returns after the first
/// few, and the rest follow from the event loop. A window hidden or destroyed
/// meanwhile must be dropped with Forget().
class PacedShow {
public:
    using ShowFunction = std::function<void(wxWindow*)>;

    /// show: shows one window (Show(true) or a variant of it).
    PacedShow(ShowFunction show, std::size_t inFlight);
    ~PacedShow();
    PacedShow(const PacedShow&) = delete;
    PacedShow& operator=(const PacedShow&) = delete;

    /// Shows these windows after any still waiting; a window shown already is passed over.
    void ShowWindows(const std::vector<wxWindow*>& windows);
    /// Drops the window: it is not shown from here, and no longer waited for.
    void Forget(wxWindow* window);
    /// Drops every window not shown yet.
    void Cancel();
    /// How many windows may wait for their mapping at a time (at least one).
    void SetInFlight(std::size_t inFlight);
    /// Whether windows are still queued or waiting for the window manager.
    bool IsBusy() const { return !m_queue.empty() || !m_waiting.empty(); }

private:
    void ShowMore();
    void Mapped(wxWindow* window);
    void StopWaitingFor(wxWindow* window);
    void OnStalled(wxTimerEvent& event);
    static int OnMapEvent(void* widget, void* event, void* data);

    ShowFunction m_show;
    std::size_t m_inFlight;
    std::deque<wxWindow*> m_queue;
    std::vector<wxWindow*> m_waiting;
    /// Without word from the window manager for a while (a window it never
    /// maps, a display without one that reports nothing), the next ones go on.
    wxTimer m_stall;
};
