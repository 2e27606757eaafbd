// The reload channel: the Manager asks the running note program, over a per-user Unix-domain socket, to re-read its notes; a second start hands its command-line action over the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "common/program_action.h"

/// Where the socket lives: $XDG_RUNTIME_DIR when that is a directory of ours that
/// nobody else may enter, otherwise the directory "runtime" (mode 0700, made when
/// missing) inside userDataDir. Empty when neither is usable or the path is too
/// long for a socket address.
std::string ReloadChannelPath(const std::string& userDataDir);

/// True when the process at the other end of the connected Unix-domain socket fd
/// runs as uid (kernel-supplied peer credentials).
bool PeerHasUid(int fd, uid_t uid);

/// The note program's end: accepts reload requests on the GUI thread, from the
/// default GLib main context, so also while a modal dialog or a menu runs its own
/// loop. Each request runs onReload once and is then answered.
class ReloadReceiver {
public:
    /// Only peers running as allowedUid are served; others are disconnected unanswered.
    explicit ReloadReceiver(std::function<void()> onReload, uid_t allowedUid = geteuid());
    ~ReloadReceiver();
    ReloadReceiver(const ReloadReceiver&) = delete;
    ReloadReceiver& operator=(const ReloadReceiver&) = delete;

    /// Also serves actions (ActionMessage): each runs onAction once and is then
    /// answered. Without a handler an action is refused (hung up unanswered).
    void SetActionHandler(std::function<void(ProgramAction)> onAction);

    /// Starts listening at path, replacing whatever non-directory is there (a socket
    /// left by a crashed run; a symbolic link is removed, never followed).
    bool Listen(const std::string& path);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

enum class ReloadSendResult {
    Done,        ///< the receiver reloaded and answered
    NoReceiver,  ///< nothing listens there: no note program runs
    Refused,     ///< the receiver hung up without an answer
    TimedOut,    ///< no answer within the time allowed
};

/// Asks for a reload and waits for the answer, at most timeoutSeconds for the
/// connection (also while the receiver's backlog is full) and as long again for
/// the answer.
ReloadSendResult SendReloadRequest(const std::string& path, unsigned timeoutSeconds = 5);

/// Hands an action over to the running note program and waits, as
/// SendReloadRequest does, until it has been carried out.
ReloadSendResult SendAction(const std::string& path, ProgramAction action, unsigned timeoutSeconds = 5);

/// The Manager's end: hands reload requests over without waiting for the
/// reload, so a note program that is stopped or busy never holds up the caller.
/// A request the receiver cannot take yet (its backlog is full) is retried from
/// the default GLib main context; requests posted meanwhile ride along with it,
/// since one reload covers every change made before it.
class ReloadPoster {
public:
    using Outcome = std::function<void(ReloadSendResult)>;

    /// onOutcome hears how each delivery ended: Done once the request is
    /// written, NoReceiver, or TimedOut after retrying for retrySeconds.
    explicit ReloadPoster(Outcome onOutcome = {}, unsigned retrySeconds = 30);
    ~ReloadPoster();
    ReloadPoster(const ReloadPoster&) = delete;
    ReloadPoster& operator=(const ReloadPoster&) = delete;

    void Post(const std::string& path);
    /// True while a request waits for room at the receiver.
    bool IsPending() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
