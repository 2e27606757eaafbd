// The reload channel: the Manager asks the running note program, over a per-user Unix-domain socket, to re-read its notes.
//
// GIO carries it: the socket service accepts from the default GLib main context,
// which GTK iterates in its main loop and in every nested loop (modal dialogs,
// menus), so requests are handled on the GUI thread at all those moments.
// A reload is one byte each way: the request, then the answer once the reload
// has run. An action is two bytes, a kind of its own and the action's code
// (common/program_action.h), answered the same way once it has run.
#include "reload/reload_channel.h"

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include "common/user_data_dir.h"

namespace {

constexpr char SOCKET_NAME[] = "CorvelVellumoUPDATE";
constexpr char REQUEST_RELOAD = 'R';
static_assert(ACTION_MESSAGE_KIND != REQUEST_RELOAD, "an action is never taken for a reload");
constexpr char ANSWER_DONE = 'D';
// A peer that connects and then says nothing is dropped after this long.
constexpr guint RECEIVER_TIMEOUT_SECONDS = 5;
// Connections waiting to be accepted, e.g. while the note program is stopped or
// still starting; the default of 10 makes a burst of requests fail.
constexpr int RECEIVER_BACKLOG = 128;
// How often a sender tries again while the receiver's backlog is full.
constexpr guint RETRY_INTERVAL_MS = 50;

/// A directory of the effective user that no one else can enter.
bool IsPrivateDirectory(const std::string& path, bool followLink)
{
    struct stat st {};
    if (path.empty() || path[0] != '/')
        return false;
    if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool FitsSocketAddress(const std::string& path)
{
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

std::string PrivateDirectoryIn(const std::string& userDataDir)
{
    if (userDataDir.empty() || userDataDir[0] != '/')
        return std::string();
    MakePrivateDirectories(userDataDir);
    const std::string dir = userDataDir + "/runtime";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st {};
    // A link or somebody else's directory in its place is not trusted, and not repaired either.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return std::string();
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return std::string();
    return dir;
}

}  // namespace

std::string ReloadChannelPath(const std::string& userDataDir)
{
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateDirectory(runtime, true))
        dir = runtime;
    else
        dir = PrivateDirectoryIn(userDataDir);
    if (dir.empty())
        return std::string();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string path = dir + "/" + SOCKET_NAME;
    return FitsSocketAddress(path) ? path : std::string();
}

bool PeerHasUid(int fd, uid_t uid)
{
    ucred cred {};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == uid;
}

// ---------------------------------------------------------------------------
// Receiver

namespace {

/// One accepted connection, from its acceptance until it is answered or dropped.
struct Request {
    ReloadReceiver::Impl* receiver;  ///< null once the receiver is gone
    GSocketConnection* connection;
    char byte = 0;
    char code = 0;  ///< an action's code, after its kind byte
};

}  // namespace

struct ReloadReceiver::Impl {
    std::function<void()> onReload;
    std::function<void(ProgramAction)> onAction;
    uid_t allowedUid;
    GSocketService* service = nullptr;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<Request*> live;     ///< every request not yet finished
    std::vector<Request*> waiting;  ///< read, waiting for the reload to run
    bool reloading = false;

    static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self);
    static void OnRequestRead(GObject* stream, GAsyncResult* result, gpointer data);
    static void OnActionRead(GObject* stream, GAsyncResult* result, gpointer data);
    static void Finish(Request* request, bool answer);
    void Serve(Request* request);
};

void ReloadReceiver::Impl::Finish(Request* request, bool answer)
{
    if (answer) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(request->connection));
        const char byte = ANSWER_DONE;
        // The sender may have given up already; that is its business.
        g_output_stream_write_all(out, &byte, 1, nullptr, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(request->connection), nullptr, nullptr);
    g_object_unref(request->connection);
    if (request->receiver) {
        auto& list = request->receiver->live;
        list.erase(std::remove(list.begin(), list.end(), request), list.end());
    }
    delete request;
}

void ReloadReceiver::Impl::Serve(Request* request)
{
    waiting.push_back(request);
    // A request that arrives while a reload runs (in a nested main loop) is
    // answered after one more reload, so its answer still means "done since".
    if (reloading)
        return;
    reloading = true;
    while (!waiting.empty()) {
        std::vector<Request*> batch;
        batch.swap(waiting);
        if (onReload)
            onReload();
        for (Request* r : batch)
            Finish(r, true);
    }
    reloading = false;
}

gboolean ReloadReceiver::Impl::OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self)
{
    auto* impl = static_cast<Impl*>(self);
    GSocket* socket = g_socket_connection_get_socket(connection);
    if (!PeerHasUid(g_socket_get_fd(socket), impl->allowedUid)) {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
    }
    g_socket_set_timeout(socket, RECEIVER_TIMEOUT_SECONDS);
    auto* request = new Request{impl, G_SOCKET_CONNECTION(g_object_ref(connection))};
    impl->live.push_back(request);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    g_input_stream_read_async(in, &request->byte, 1, G_PRIORITY_DEFAULT, nullptr, OnRequestRead, request);
    return TRUE;
}

void ReloadReceiver::Impl::OnRequestRead(GObject* stream, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<Request*>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (request->receiver && n == 1 && request->byte == ACTION_MESSAGE_KIND && request->receiver->onAction) {
        g_input_stream_read_async(G_INPUT_STREAM(stream), &request->code, 1, G_PRIORITY_DEFAULT, nullptr,
                                  OnActionRead, request);
        return;
    }
    if (!request->receiver || n != 1 || request->byte != REQUEST_RELOAD) {
        Impl::Finish(request, false);
        return;
    }
    request->receiver->Serve(request);
}

void ReloadReceiver::Impl::OnActionRead(GObject* stream, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<Request*>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    const std::optional<ProgramAction> action = n == 1 ? ActionFromCode(request->code) : std::nullopt;
    if (!request->receiver || !action) {
        Impl::Finish(request, false);
        return;
    }
    // A copy: the action may run a nested main loop, in which the receiver could go.
    const std::function<void(ProgramAction)> onAction = request->receiver->onAction;
    onAction(*action);
    Impl::Finish(request, true);
}

ReloadReceiver::ReloadReceiver(std::function<void()> onReload, uid_t allowedUid)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->onReload = std::move(onReload);
    m_impl->allowedUid = allowedUid;
}

ReloadReceiver::~ReloadReceiver()
{
    for (Request* r : m_impl->live)
        r->receiver = nullptr;
    if (m_impl->service) {
        g_signal_handlers_disconnect_by_data(m_impl->service, m_impl.get());
        g_socket_service_stop(m_impl->service);
        g_socket_listener_close(G_SOCKET_LISTENER(m_impl->service));
        g_object_unref(m_impl->service);
        // Remove the socket only if it is still ours: a later run may have replaced it.
        struct stat st {};
        if (lstat(m_impl->path.c_str(), &st) == 0 && st.st_dev == m_impl->device && st.st_ino == m_impl->inode)
            unlink(m_impl->path.c_str());
    }
}

void ReloadReceiver::SetActionHandler(std::function<void(ProgramAction)> onAction)
{
    m_impl->onAction = std::move(onAction);
}

bool ReloadReceiver::Listen(const std::string& path)
{
    if (m_impl->service || !FitsSocketAddress(path))
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || unlink(path.c_str()) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    GSocketService* service = g_socket_service_new();
    g_socket_listener_set_backlog(G_SOCKET_LISTENER(service), RECEIVER_BACKLOG);
    GSocketAddress* address = g_unix_socket_address_new(path.c_str());
    const gboolean added = g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                                         G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    g_object_unref(address);
    // The sticky bit keeps a runtime-directory cleaner away from a socket in use.
    if (!added || chmod(path.c_str(), S_ISVTX | 0600) != 0 || lstat(path.c_str(), &st) != 0) {
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(service);
        return false;
    }
    m_impl->service = service;
    m_impl->path = path;
    m_impl->device = st.st_dev;
    m_impl->inode = st.st_ino;
    g_signal_connect(service, "incoming", G_CALLBACK(Impl::OnIncoming), m_impl.get());
    g_socket_service_start(service);
    return true;
}

// ---------------------------------------------------------------------------
// Sender

namespace {

/// Connects a new socket to path. A Unix-domain connect fails at once (would
/// block) while the listener's backlog is full; that is reported as TimedOut.
ReloadSendResult Connect(const std::string& path, unsigned timeoutSeconds, GSocket*& out)
{
    out = nullptr;
    if (!FitsSocketAddress(path))
        return ReloadSendResult::NoReceiver;
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr);
    if (!socket)
        return ReloadSendResult::NoReceiver;
    g_socket_set_timeout(socket, timeoutSeconds);
    GError* error = nullptr;
    GSocketAddress* address = g_unix_socket_address_new(path.c_str());
    const gboolean connected = g_socket_connect(socket, address, nullptr, &error);
    g_object_unref(address);
    ReloadSendResult result = ReloadSendResult::Done;
    if (!connected) {
        const bool full = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                          g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
        result = full ? ReloadSendResult::TimedOut : ReloadSendResult::NoReceiver;
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
    } else {
        out = socket;
    }
    g_clear_error(&error);
    return result;
}

void CloseSocket(GSocket* socket)
{
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
}

}  // namespace

namespace {

/// Sends message and waits for the answer that it has been carried out.
ReloadSendResult SendAndAwaitAnswer(const std::string& path, const std::string& message, unsigned timeoutSeconds)
{
    GSocket* socket = nullptr;
    ReloadSendResult result = Connect(path, timeoutSeconds, socket);
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutSeconds} * G_USEC_PER_SEC;
    while (result == ReloadSendResult::TimedOut && g_get_monotonic_time() < deadline) {
        g_usleep(RETRY_INTERVAL_MS * 1000);
        result = Connect(path, timeoutSeconds, socket);
    }
    if (!socket)
        return result;

    result = ReloadSendResult::Refused;
    GError* error = nullptr;
    char answer = 0;
    const auto size = static_cast<gssize>(message.size());
    if (g_socket_send(socket, message.data(), message.size(), nullptr, &error) == size) {
        const gssize n = g_socket_receive(socket, &answer, 1, nullptr, &error);
        if (n == 1 && answer == ANSWER_DONE)
            result = ReloadSendResult::Done;
        else if (n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            result = ReloadSendResult::TimedOut;
    }
    g_clear_error(&error);
    CloseSocket(socket);
    return result;
}

}  // namespace

ReloadSendResult SendReloadRequest(const std::string& path, unsigned timeoutSeconds)
{
    return SendAndAwaitAnswer(path, std::string(1, REQUEST_RELOAD), timeoutSeconds);
}

ReloadSendResult SendAction(const std::string& path, ProgramAction action, unsigned timeoutSeconds)
{
    return SendAndAwaitAnswer(path, ActionMessage(action), timeoutSeconds);
}

// ---------------------------------------------------------------------------
// Poster

struct ReloadPoster::Impl {
    Outcome onOutcome;
    unsigned retrySeconds;
    std::string path;
    guint retrySource = 0;
    gint64 deadline = 0;

    /// One attempt; true when it is settled (delivered or given up).
    bool Attempt();
    static gboolean OnRetry(gpointer self);
};

bool ReloadPoster::Impl::Attempt()
{
    GSocket* socket = nullptr;
    ReloadSendResult result = Connect(path, 1, socket);
    if (result == ReloadSendResult::TimedOut && g_get_monotonic_time() < deadline)
        return false;
    if (socket) {
        // The request waits in the connection until the receiver reads it,
        // also after this end has closed; the receiver's answer is not awaited.
        const char request = REQUEST_RELOAD;
        result = g_socket_send(socket, &request, 1, nullptr, nullptr) == 1 ? ReloadSendResult::Done
                                                                            : ReloadSendResult::Refused;
        CloseSocket(socket);
    }
    if (onOutcome)
        onOutcome(result);
    return true;
}

gboolean ReloadPoster::Impl::OnRetry(gpointer self)
{
    auto* impl = static_cast<Impl*>(self);
    if (!impl->Attempt())
        return G_SOURCE_CONTINUE;
    impl->retrySource = 0;
    return G_SOURCE_REMOVE;
}

ReloadPoster::ReloadPoster(Outcome onOutcome, unsigned retrySeconds) : m_impl(std::make_unique<Impl>())
{
    m_impl->onOutcome = std::move(onOutcome);
    m_impl->retrySeconds = retrySeconds;
}

ReloadPoster::~ReloadPoster()
{
    if (m_impl->retrySource)
        g_source_remove(m_impl->retrySource);
}

void ReloadPoster::Post(const std::string& path)
{
    if (m_impl->retrySource && path == m_impl->path)
        return;  // the waiting request will ask for the same reload
    if (m_impl->retrySource) {
        g_source_remove(m_impl->retrySource);
        m_impl->retrySource = 0;
    }
    m_impl->path = path;
    m_impl->deadline = g_get_monotonic_time() + gint64{m_impl->retrySeconds} * G_USEC_PER_SEC;
    if (!m_impl->Attempt())
        m_impl->retrySource = g_timeout_add(RETRY_INTERVAL_MS, Impl::OnRetry, m_impl.get());
}

bool ReloadPoster::IsPending() const
{
    return m_impl->retrySource != 0;
}
