// wxAlarms: a list of alarms served by a one-shot timer at fixed slot boundaries, reporting due alarms to an owner.
#include "vellumo/alarms/alarms.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include <wx/window.h>

#include "common/alarm_math.h"

namespace {

std::function<std::int64_t()>& ClockHook()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

bool EarlierTime(const wxAlarmData* entry, std::int32_t time)
{
    return entry->m_time < time;
}

// A wxTimer takes an int of milliseconds; a longer wait is cut, and the early
// tick then waits again for the rest.
constexpr std::int64_t MAX_WAIT_SECONDS = 24 * 3600;

} // namespace

std::int64_t AlarmClockNow()
{
    const auto& clock = ClockHook();
    return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

void SetAlarmClock(std::function<std::int64_t()> clock)
{
    ClockHook() = std::move(clock);
}

std::int32_t AlarmSeconds(const wxDateTime& when)
{
    if (!when.IsValid())
        return ALARM_TIME_INVALID;
    return ToAlarmTime((when.GetValue() / 1000).GetValue());
}

wxDEFINE_EVENT(wxEVT_ALARM, wxAlarmEvent);
wxDEFINE_EVENT(wxEVT_ALARMS_EMPTY, wxNotifyEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxAlarmData, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxAlarmEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxAlarms, wxEvtHandler);

wxAlarmEvent::wxAlarmEvent(wxEventType type, int id) : wxEvent(id, type) {}

wxAlarmEvent::wxAlarmEvent(int id, bool onTime, std::int32_t time, wxUIntPtr alarmId)
    : wxEvent(id, wxEVT_ALARM), m_onTime(onTime ? 1 : 0), m_time(time), m_alarmId(alarmId)
{
}

wxBEGIN_EVENT_TABLE(wxAlarms, wxEvtHandler)
    EVT_TIMER(wxID_ANY, wxAlarms::OnTimer)
wxEND_EVENT_TABLE()

wxAlarms::wxAlarms() : m_timer(this, wxWindow::NewControlId()) {}

wxAlarms::wxAlarms(wxEvtHandler* owner, int id, int interval)
    : m_owner(owner), m_id(id), m_timer(this, wxWindow::NewControlId())
{
    SetInterval(interval);
}

wxAlarms::~wxAlarms()
{
    m_timer.Stop();
    wxWindow::UnreserveControlId(m_timer.GetId());
    for (wxAlarmData* entry : m_entries)
        delete entry;
}

std::int64_t wxAlarms::NextSlot() const
{
    return NextSlotBoundary(AlarmClockNow(), m_interval);
}

bool wxAlarms::Start()
{
    m_windowStart = NextSlot();
    if (!Restart())
        return false;
    Purge();
    return true;
}

void wxAlarms::Stop()
{
    m_timer.Stop();
}

bool wxAlarms::Restart()
{
    const std::int64_t wait = m_windowStart - AlarmClockNow();
    if (wait <= 0)
        return false;
    return m_timer.StartOnce(static_cast<int>(std::min(wait, MAX_WAIT_SECONDS) * 1000));
}

void wxAlarms::OnClockChanged()
{
    if (!m_timer.IsRunning())
        return;
    if (AlarmClockNow() >= m_windowStart) {
        OnTick();
        return;
    }
    // Set back, or on within the slot: the clock's next boundary, never a later one.
    m_windowStart = std::min(m_windowStart, NextSlot());
    if (!Restart())
        Stop();
}

bool wxAlarms::SetInterval(int seconds)
{
    if (seconds < 1 || seconds > 3600)
        return false;
    Stop();
    m_interval = seconds;
    return true;
}

bool wxAlarms::Add(std::int32_t time, wxUIntPtr alarmId)
{
    if (time < NextSlot())
        return false;
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), time, EarlierTime);
    m_entries.insert(at, new wxAlarmData(time, alarmId));
    return true;
}

bool wxAlarms::Add(const wxDateTime& when, wxUIntPtr alarmId)
{
    return Add(AlarmSeconds(when), alarmId);
}

int wxAlarms::FindById(wxUIntPtr alarmId) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [alarmId](const wxAlarmData* entry) { return entry->m_alarmId == alarmId; });
    return it == m_entries.end() ? wxNOT_FOUND : static_cast<int>(it - m_entries.begin());
}

int wxAlarms::FindByTime(std::int32_t time) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), time, EarlierTime);
    if (it == m_entries.end() || (*it)->m_time != time)
        return wxNOT_FOUND;
    return static_cast<int>(it - m_entries.begin());
}

int wxAlarms::FindByTime(const wxDateTime& when) const
{
    return FindByTime(AlarmSeconds(when));
}

bool wxAlarms::SetId(int index, wxUIntPtr alarmId)
{
    m_entries[static_cast<size_t>(index)]->m_alarmId = alarmId;
    return true;
}

bool wxAlarms::Remove(int index)
{
    const auto it = m_entries.begin() + index;
    delete *it;
    m_entries.erase(it);
    if (m_entries.empty())
        SendEmpty();
    return true;
}

void wxAlarms::OnTimer(wxTimerEvent&)
{
    OnTick();
}

void wxAlarms::OnTick()
{
    const std::int64_t now = AlarmClockNow();
    // The timer counts monotonic time, the slots wall-clock time: a clock set
    // back makes the tick early, so it waits for the boundary once more.
    if (now < m_windowStart) {
        if (!Restart())
            Stop();
        return;
    }
    const std::int64_t end = m_windowStart + m_interval;
    // Handlers may remove and add entries: the count is read afresh every step.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const wxAlarmData& entry = *m_entries[i];
        if (entry.m_time >= m_windowStart && entry.m_time < end)
            SendAlarm(entry, true);
    }
    m_windowStart = end;
    Purge();
    // A tick later than the next boundary (the computer slept) starts over from
    // the next boundary after now instead of leaving the alarms unserved.
    if (!Restart() && !Start())
        Stop();
}

void wxAlarms::Purge()
{
    size_t i = 0;
    while (i < m_entries.size()) {
        if (m_entries[i]->m_time >= m_windowStart) {
            ++i;
            continue;
        }
        // Out of the list before the owner hears of it: a handler that replaces
        // its alarm must not find this entry, nor have its new one removed.
        const wxAlarmData entry = *m_entries[i];
        delete m_entries[i];
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        SendAlarm(entry, false);
        if (m_entries.empty())
            SendEmpty();
    }
}

void wxAlarms::SendAlarm(const wxAlarmData& entry, bool onTime)
{
    if (!m_owner)
        return;
    wxAlarmEvent event(m_id, onTime, entry.m_time, entry.m_alarmId);
    event.SetEventObject(this);
    m_owner->ProcessEvent(event);
}

void wxAlarms::SendEmpty()
{
    if (!m_owner)
        return;
    wxNotifyEvent event(wxEVT_ALARMS_EMPTY, m_id);
    event.SetEventObject(this);
    event.Allow();
    m_owner->ProcessEvent(event);
}
