// The alarm sound: plays a sound file once, in the background, through the desktop's sound service.
#include "platform/alarm_sound.h"

#include <cstdint>
#include <utility>

#include <canberra.h>

namespace {

// Every alarm plays under this id, so a new one can cut off the last.
constexpr std::uint32_t ALARM_SOUND_ID = 1;

std::function<void(const wxString&)>& PlayerHook()
{
    static std::function<void(const wxString&)> player;
    return player;
}

/// The connection to the sound service, made on first use and kept while it
/// works; a failed attempt is tried again at the next alarm.
class SoundService {
public:
    ~SoundService() { Close(); }

    void Play(const wxString& path)
    {
        if (!Open())
            return;
        ca_context_cancel(m_context, ALARM_SOUND_ID);
        const int result = ca_context_play(m_context, ALARM_SOUND_ID, CA_PROP_MEDIA_FILENAME,
                                           static_cast<const char*>(path.utf8_str()), CA_PROP_MEDIA_ROLE, "alarm",
                                           nullptr);
        // Lost the service since: start afresh next time.
        if (result == CA_ERROR_DISCONNECTED || result == CA_ERROR_STATE)
            Close();
    }

private:
    bool Open()
    {
        if (m_context)
            return true;
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        // Only the desktop's sound service: the raw ALSA driver writes its own
        // complaints to stderr on machines without a sound card.
        if (ca_context_set_driver(m_context, "pulse") != CA_SUCCESS ||
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Vellumo", nullptr) != CA_SUCCESS ||
            ca_context_open(m_context) != CA_SUCCESS) {
            Close();
            return false;
        }
        return true;
    }

    void Close()
    {
        if (m_context)
            ca_context_destroy(m_context);
        m_context = nullptr;
    }

    ca_context* m_context = nullptr;
};

} // namespace

void PlayAlarmSound(const wxString& path)
{
    if (const auto& player = PlayerHook()) {
        player(path);
        return;
    }
    static SoundService service;
    service.Play(path);
}

void SetAlarmSoundPlayer(std::function<void(const wxString& path)> player)
{
    PlayerHook() = std::move(player);
}
