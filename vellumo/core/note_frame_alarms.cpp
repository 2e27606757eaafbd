// NoteFrame's side of the alarms: one scheduler for all notes, created on demand and dropped when empty, and
// ringing notes announced on the desktop.
#include <wx/app.h>

#include "platform/desktop_notification.h"
#include "platform/wall_clock_watch.h"
#include "platform/window_raise.h"
#include "vellumo/alarms/alarms.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

namespace {
constexpr int ALARM_SLOT_SECONDS = 900;
}

bool NoteFrame::SetAlarm(NoteWidget* note, std::int32_t time)
{
    if (!m_alarms) {
        if (time == 0)
            return true;
        m_alarms = std::make_unique<wxAlarms>(this, -1, ALARM_SLOT_SECONDS);
        m_alarms->Start();
        // The timer counts elapsed time; after the clock is set or the
        // computer wakes, an alarm already due must not wait for it.
        m_clockWatch = std::make_unique<WallClockWatch>([this] {
            if (m_alarms)
                m_alarms->OnClockChanged();
        });
    }
    const auto id = reinterpret_cast<wxUIntPtr>(note);
    m_alarmUpdating = time != 0;
    const int index = m_alarms->FindById(id);
    if (index != wxNOT_FOUND)
        m_alarms->Remove(index);
    m_alarmUpdating = false;
    if (time == 0)
        return true;
    const bool accepted = m_alarms->Add(time, id);
    // A refused time in a scheduler that had nothing else would leave it ticking with an empty list.
    if (!accepted && m_alarms->GetCount() == 0)
        DropAlarmsWhenEmpty();
    return accepted;
}

void NoteFrame::OnAlarm(wxAlarmEvent& event)
{
    auto* note = reinterpret_cast<NoteWidget*>(event.GetAlarmId());
    // Compared by address only, never followed, until the registry vouches for it.
    if (!note || !IsRegistered(note))
        return;
    // Destroyed windows are deleted on the next idle pass; until then they stay registered.
    if (wxTheApp && wxTheApp->IsScheduledForDestruction(note))
        return;
    note->OnAlarm(event);
}

void NoteFrame::OnAlarmsEmpty(wxNotifyEvent&)
{
    if (!m_alarmUpdating)
        DropAlarmsWhenEmpty();
}

void NoteFrame::DropAlarmsWhenEmpty()
{
    // The scheduler reports an empty list from inside its own calls (a tick, a
    // removal), so it is deleted only once those have returned, and only if no
    // alarm has been added to it in the meantime.
    CallAfter([this] {
        if (m_alarms && m_alarms->GetCount() == 0) {
            m_clockWatch.reset();
            m_alarms.reset();
        }
    });
}

void NoteFrame::AnnounceAlarm(NoteWidget* note)
{
    if (!m_notifier)
        m_notifier = std::make_unique<DesktopNotifier>();
    m_notifier->Show(note, note->GetTitle(), note->GetBodyText(), true, [this, note] {
        // The click comes from outside: the note is looked up, never followed, until the registry vouches for it.
        if (!IsRegistered(note) || note->IsGoing())
            return;
        if (!note->IsShown())
            note->Show();
        ActivateWhenMapped(note);
    });
}

void NoteFrame::AlarmAttended(NoteWidget* note)
{
    if (m_notifier)
        m_notifier->Withdraw(note);
}
