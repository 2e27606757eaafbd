// wxAlarms: a list of alarms served by a one-shot timer at fixed slot boundaries, reporting due alarms to an owner.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/timer.h>

/// Current time in seconds since 1970 as the schedulers see it.
std::int64_t AlarmClockNow();
/// Replaces the schedulers' clock (tests); an empty function restores the real one.
void SetAlarmClock(std::function<std::int64_t()> clock);

/// Seconds since 1970 of when, truncated; -1 when negative or not below 2147483647.
std::int32_t AlarmSeconds(const wxDateTime& when);

/// One scheduled alarm: a time and the caller's identifier, wide enough for a pointer.
class wxAlarmData : public wxObject {
public:
    wxAlarmData() = default;
    wxAlarmData(std::int32_t time, wxUIntPtr alarmId) : m_time(time), m_alarmId(alarmId) {}

    std::int32_t m_time = 0;
    wxUIntPtr m_alarmId = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(wxAlarmData);
};

class wxAlarmEvent;
wxDECLARE_EVENT(wxEVT_ALARM, wxAlarmEvent);
/// A wxNotifyEvent: the scheduler's list has become empty.
wxDECLARE_EVENT(wxEVT_ALARMS_EMPTY, wxNotifyEvent);

/// Sent to the owner for an alarm that falls due (on time) or is found overdue.
class wxAlarmEvent : public wxEvent {
public:
    wxAlarmEvent(wxEventType type = wxEVT_ALARM, int id = 0);
    wxAlarmEvent(int id, bool onTime, std::int32_t time, wxUIntPtr alarmId);

    wxEvent* Clone() const override { return new wxAlarmEvent(*this); }

    bool IsOnTime() const { return m_onTime != 0; }
    std::int32_t GetTime() const { return m_time; }
    wxUIntPtr GetAlarmId() const { return m_alarmId; }

    int m_onTime = 0;
    std::int32_t m_time = 0;
    wxUIntPtr m_alarmId = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(wxAlarmEvent);
};

typedef void (wxEvtHandler::*wxAlarmEventFunction)(wxAlarmEvent&);
#define wxAlarmEventHandler(func) wxEVENT_HANDLER_CAST(wxAlarmEventFunction, func)
#define EVT_ALARM(func) wx__DECLARE_EVT0(wxEVT_ALARM, wxAlarmEventHandler(func))
#define EVT_ALARMS_EMPTY(func) wx__DECLARE_EVT0(wxEVT_ALARMS_EMPTY, wxNotifyEventHandler(func))

class wxAlarms : public wxEvtHandler {
public:
    wxAlarms();
    wxAlarms(wxEvtHandler* owner, int id, int interval);
    ~wxAlarms() override;

    /// Arms the timer for the first boundary and drops anything already past it.
    bool Start();
    void Stop();
    /// Arms the timer for m_windowStart; false when that moment has passed.
    bool Restart();
    /// The first slot boundary after now.
    std::int64_t NextSlot() const;
    /// The wall clock jumped (it was set, or the computer woke from suspend)
    /// under the timer, which counts elapsed time: a boundary the clock has
    /// passed is served at once, otherwise the timer is armed afresh for the
    /// clock's next boundary. Does nothing before Start.
    void OnClockChanged();

    virtual bool Add(std::int32_t time, wxUIntPtr alarmId);
    virtual bool Add(const wxDateTime& when, wxUIntPtr alarmId);
    virtual int FindById(wxUIntPtr alarmId) const;
    virtual int FindByTime(std::int32_t time) const;
    virtual int FindByTime(const wxDateTime& when) const;
    virtual bool SetId(int index, wxUIntPtr alarmId);
    virtual bool Remove(int index);
    virtual bool SetInterval(int seconds);
    virtual void OnTick();
    virtual void SendAlarm(const wxAlarmData& entry, bool onTime);
    virtual void SendEmpty();
    virtual void Purge();

    void OnTimer(wxTimerEvent& event);

    size_t GetCount() const { return m_entries.size(); }
    const wxAlarmData& Item(size_t index) const { return *m_entries[index]; }
    int GetInterval() const { return m_interval; }
    std::int64_t GetWindowStart() const { return m_windowStart; }
    wxTimer& GetTimer() { return m_timer; }

protected:
    wxEvtHandler* m_owner = nullptr;
    int m_id = -1;
    wxTimer m_timer;
    std::vector<wxAlarmData*> m_entries;  ///< owned, ascending by m_time
    int m_interval = 300;
    std::int64_t m_windowStart = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(wxAlarms);
    wxDECLARE_EVENT_TABLE();
};
