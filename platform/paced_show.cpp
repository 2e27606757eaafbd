// Showing many top-level windows a few at a time, the next ones as the window manager maps the earlier ones.
#include "platform/paced_show.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

/// How long the window manager may stay silent before the next windows go anyway.
constexpr int STALL_MS = 1000;

} // namespace

PacedShow::PacedShow(ShowFunction show, std::size_t inFlight)
    : m_show(std::move(show)), m_inFlight(std::max<std::size_t>(inFlight, 1))
{
    m_stall.Bind(wxEVT_TIMER, &PacedShow::OnStalled, this);
}

void PacedShow::SetInFlight(std::size_t inFlight)
{
    m_inFlight = std::max<std::size_t>(inFlight, 1);
    ShowMore();
}

PacedShow::~PacedShow()
{
    Cancel();
}

void PacedShow::ShowWindows(const std::vector<wxWindow*>& windows)
{
    for (wxWindow* window : windows) {
        if (std::find(m_queue.begin(), m_queue.end(), window) == m_queue.end() &&
            std::find(m_waiting.begin(), m_waiting.end(), window) == m_waiting.end())
            m_queue.push_back(window);
    }
    ShowMore();
}

void PacedShow::Forget(wxWindow* window)
{
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), window), m_queue.end());
    if (std::find(m_waiting.begin(), m_waiting.end(), window) != m_waiting.end()) {
        StopWaitingFor(window);
        ShowMore();
    }
}

void PacedShow::Cancel()
{
    m_queue.clear();
    while (!m_waiting.empty())
        StopWaitingFor(m_waiting.back());
    m_stall.Stop();
}

void PacedShow::ShowMore()
{
    while (m_waiting.size() < m_inFlight && !m_queue.empty()) {
        wxWindow* window = m_queue.front();
        m_queue.pop_front();
        if (window->IsBeingDeleted())
            continue;
        // Shown here even when the window takes itself for shown: the window
        // knows best whether it really is.
        GtkWidget* widget = window->GetHandle();
        const bool wasVisible = widget && gtk_widget_get_visible(widget);
        m_show(window);
        // On screen already, or shown by nobody (a show that was refused),
        // there is no mapping to wait for.
        if (!widget || wasVisible || !window->IsShown())
            continue;
        m_waiting.push_back(window);
        g_signal_connect(widget, "map-event", G_CALLBACK(OnMapEvent), this);
    }
    if (m_waiting.empty())
        m_stall.Stop();
    else
        m_stall.StartOnce(STALL_MS);
}

int PacedShow::OnMapEvent(void* widget, void*, void* data)
{
    auto* self = static_cast<PacedShow*>(data);
    const auto it = std::find_if(self->m_waiting.begin(), self->m_waiting.end(),
                                 [widget](wxWindow* window) { return window->GetHandle() == widget; });
    if (it != self->m_waiting.end())
        self->Mapped(*it);
    return FALSE;
}

void PacedShow::Mapped(wxWindow* window)
{
    StopWaitingFor(window);
    ShowMore();
}

void PacedShow::StopWaitingFor(wxWindow* window)
{
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), window), m_waiting.end());
    if (GtkWidget* widget = window->GetHandle())
        g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMapEvent), this);
}

void PacedShow::OnStalled(wxTimerEvent&)
{
    while (!m_waiting.empty())
        StopWaitingFor(m_waiting.back());
    ShowMore();
}
