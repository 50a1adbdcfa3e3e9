#include "platform/TcpRuntime.h"

#include "platform/Timer.h"

#include <QTcpSocket>
#include <algorithm>

namespace platform {

TcpRuntime::TcpRuntime(QObject* parent) : QObject(parent)
{
}

TcpRuntime::~TcpRuntime()
{
    for (auto& [handle, c] : m_conversations) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
    m_conversations.clear();
    m_graveyard.clear();
}

int TcpRuntime::ConnectToTCPServer(unsigned* handle, int port, const QString& host, TcpCallback callback,
                                   int timeoutMs)
{
    if (!handle)
        return kTcpInvalidHandle;
    if (port < 1 || port > 65535)
        return kTcpInvalidPort;

    const unsigned h = m_nextHandle++;
    if (m_nextHandle == 0)
        m_nextHandle = 1; // 0 is never a handle
    auto conversation = std::make_unique<Conversation>();
    // A child of ours as well (so it can be found by name); the conversation or the graveyard
    // owns it and deletes it.
    conversation->socket = std::make_unique<QTcpSocket>(this);
    conversation->socket->setObjectName(QStringLiteral("TCP conversation %1").arg(h));
    conversation->callback = std::move(callback);
    QTcpSocket* socket = conversation->socket.get();
    m_conversations.emplace(h, std::move(conversation));

    connect(socket, &QTcpSocket::readyRead, this, [this, h] {
        const Conversation* c = Find(h);
        if (c && !c->connecting)
            Report(h, TCP_DATAREADY);
    });
    // Queued: a failed write closes the socket inside our own call, and handlers run only from
    // event processing. A conversation ended here before the event is delivered reports nothing.
    connect(
        socket, &QTcpSocket::disconnected, this, [this, h] { OnPeerClosed(h); }, Qt::QueuedConnection);

    // Qt's waitForConnected() would block the window, and its host lookup knows no time-out: keep
    // events running and give up at our own deadline.
    socket->connectToHost(host, quint16(port));
    const double deadline = Timer() + std::max(timeoutMs, 0) / 1000.0;
    int result = 0;
    for (;;) {
        const Conversation* c = Find(h);
        if (!c)
            return kTcpConnectFailed;
        const auto state = c->socket->state();
        if (state == QAbstractSocket::ConnectedState)
            break;
        if (state == QAbstractSocket::UnconnectedState) {
            result = kTcpConnectFailed;
            break;
        }
        if (Timer() >= deadline) {
            result = kTcpTimeOut;
            break;
        }
        WaitForEventsUntil(deadline);
    }
    if (result < 0) {
        End(h);
        return result;
    }
    Find(h)->connecting = false;
    *handle = h;
    // Bytes that came with the connection were not reported while we waited.
    RequestDataReadyIfBuffered(h);
    return 0;
}

int TcpRuntime::SetTCPDisconnectMode(unsigned handle, int mode)
{
    Conversation* c = Find(handle);
    if (!c)
        return kTcpInvalidHandle;
    c->disconnectMode = mode;
    return 0;
}

int TcpRuntime::ClientTCPWrite(unsigned handle, const char* bytes, int count, int /*timeoutMs*/)
{
    // The bytes go to the system's socket buffer at once (flush never blocks); what does not fit
    // leaves during event processing, so no write holds up the window.
    Conversation* c = Find(handle);
    if (!c)
        return kTcpInvalidHandle;
    if (c->socket->state() != QAbstractSocket::ConnectedState)
        return kTcpNotConnected;
    if (count < 1 || !bytes)
        return 0;
    const qint64 queued = c->socket->write(bytes, count);
    if (queued < 0)
        return kTcpWriteFailed;
    c->socket->flush();
    return int(queued);
}

int TcpRuntime::ClientTCPRead(unsigned handle, char* buffer, int count, int /*timeoutMs*/)
{
    // Only bytes already received are moved: the handlers read on data ready, so nothing waits.
    Conversation* c = Find(handle);
    if (!c)
        return kTcpInvalidHandle;
    if (count < 1 || !buffer)
        return 0;
    const qint64 moved = c->socket->read(buffer, std::min<qint64>(count, c->socket->bytesAvailable()));
    return moved < 0 ? kTcpNotConnected : int(moved);
}

int TcpRuntime::DisconnectFromTCPServer(unsigned handle)
{
    if (!Find(handle))
        return kTcpInvalidHandle;
    End(handle);
    return 0;
}

qint64 TcpRuntime::BytesBuffered(unsigned handle) const
{
    const Conversation* c = Find(handle);
    return c ? c->socket->bytesAvailable() : 0;
}

void TcpRuntime::RequestDataReadyIfBuffered(unsigned handle)
{
    Conversation* c = Find(handle);
    if (!c || c->connecting || c->dataReadyPending || c->socket->bytesAvailable() <= 0)
        return;
    c->dataReadyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, handle] {
            Conversation* c = Find(handle);
            if (!c)
                return;
            c->dataReadyPending = false;
            if (c->socket->bytesAvailable() > 0)
                Report(handle, TCP_DATAREADY);
        },
        Qt::QueuedConnection);
}

TcpRuntime::Conversation* TcpRuntime::Find(unsigned handle) const
{
    const auto it = m_conversations.find(handle);
    return it == m_conversations.end() ? nullptr : it->second.get();
}

void TcpRuntime::Report(unsigned handle, int event)
{
    const Conversation* c = Find(handle);
    if (!c || !c->callback)
        return;
    // A copy: the handler may end its own conversation, which destroys the stored one.
    const TcpCallback callback = c->callback;
    ++m_reportDepth;
    callback(handle, event, 0);
    --m_reportDepth;
    if (m_reportDepth == 0 && !m_graveyard.empty())
        PostClearGraveyard(); // not now: we may be inside the signal of a socket just buried
}

void TcpRuntime::OnPeerClosed(unsigned handle)
{
    const Conversation* c = Find(handle);
    if (!c || c->connecting)
        return;
    Report(handle, TCP_DISCONNECT);
    c = Find(handle);
    if (c && c->disconnectMode == 0)
        End(handle);
}

void TcpRuntime::End(unsigned handle)
{
    const auto it = m_conversations.find(handle);
    if (it == m_conversations.end())
        return;
    std::unique_ptr<QTcpSocket> socket = std::move(it->second->socket);
    m_conversations.erase(it);
    Bury(std::move(socket));
}

// Silences a socket and keeps it until no event of ours is being delivered: it may be the very
// socket whose signal we are inside, and deleteLater() would wait for the outermost event loop
// while a recording pumps events in a nested one.
void TcpRuntime::Bury(std::unique_ptr<QTcpSocket> socket)
{
    socket->disconnect(this); // first, so our own close is never taken for the peer's
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    m_graveyard.push_back(std::move(socket));
    PostClearGraveyard();
}

// Runs from event processing, where no socket is inside its own signal unless one of our handlers
// is still running; then Report() posts again when the outermost handler has returned.
void TcpRuntime::PostClearGraveyard()
{
    if (m_clearPosted)
        return;
    m_clearPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_clearPosted = false;
            if (m_reportDepth == 0)
                m_graveyard.clear();
        },
        Qt::QueuedConnection);
}

} // namespace platform
