// A note's alarm going off: due state, the next occurrence of a repeating alarm, coming to the front, the sound,
// and ringing until the user comes to the note.
#include <wx/stdpaths.h>

#include "common/alarm_math.h"
#include "platform/alarm_sound.h"
#include "platform/window_raise.h"
#include "vellumo/alarms/alarms.h"
#include "vellumo/note/note_host.h"
#include "vellumo/note/note_widget.h"

void NoteWidget::OnAlarm(wxAlarmEvent&)
{
    m_alarmDue = true;
    RearmRepeatingAlarm();
    UpdateMenuButtonImages();
    // Shown even after "Hide All Notes": an alarm is meant to be seen, but
    // the keyboard stays with whatever the user is typing into.
    ShowWithoutFocus(this);
    if (!m_onTop) {
        SetAlwaysOnTop(true);
        Update();
        SetAlwaysOnTop(false);
    }
    // Raised at the window system, not with Raise(): that activates the note
    // and would take the keyboard from whatever the user is typing into.
    // The keep-above toggle alone does not restack on X11 window managers.
    RaiseWithoutActivating(this);
    PlayAlarmSound(wxStandardPaths::Get().GetDataDir() + "/medias/alarm.wav");
    // Told on the desktop too: a screen reader says it, and it is seen by a
    // user who is not looking at the note. The note rings until the user
    // comes to it, unless they are in it already.
    if (!IsActive()) {
        m_ringing = true;
        SetOpacity(10, false);
        SetUrgencyHint(this, true);
    }
    if (NoteHost* host = GetNoteHost())
        host->AnnounceAlarm(this);
}

void NoteWidget::StopRinging()
{
    if (!m_ringing)
        return;
    m_ringing = false;
    SetUrgencyHint(this, false);
    if (NoteHost* host = GetNoteHost())
        host->AlarmAttended(this);
}

void NoteWidget::RearmRepeatingAlarm()
{
    NoteHost* host = GetNoteHost();
    if (!m_alarmDue || m_repeatCount == 0 || !host)
        return;
    std::int32_t time = m_alarmTime;
    const RearmResult result = RearmAlarm(time, m_repeatCount, m_repeatUnit,
                                          [this, host](std::int32_t t) { return host->SetAlarm(this, t); });
    m_alarmTime = time;
    // No later occurrence can be scheduled (a unit the file names no span for,
    // or past 2038): the alarm ends as a single alarm that has rung, due until changed.
    if (result != RearmResult::Accepted)
        m_repeatCount = 0;
}
