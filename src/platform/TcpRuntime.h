// TCP client conversations that report to an event handler, over QTcpSocket.
//
// Handlers run only inside event processing, on the GUI thread. Every conversation gets a fresh
// handle that is never reused, so an event of an old conversation can always be told apart.
// A close made here never reports event 2; only the peer closing does.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpSocket;

namespace platform {

enum TcpEvent { TCP_CONNECT = 1, TCP_DISCONNECT = 2, TCP_DATAREADY = 3 };

// Negative results of the TCP operations.
inline constexpr int kTcpInvalidHandle = -1; // no such conversation (never opened, or closed)
inline constexpr int kTcpInvalidPort = -2;   // port number outside 1 to 65535: nothing is tried
inline constexpr int kTcpConnectFailed = -3; // refused, unknown host, unreachable
inline constexpr int kTcpTimeOut = -4;       // no connection within the time-out
inline constexpr int kTcpNotConnected = -5;  // the peer has closed the conversation
inline constexpr int kTcpWriteFailed = -6;

using TcpCallback = std::function<int(unsigned handle, int event, int error)>;

class TcpRuntime : public QObject {
    Q_OBJECT
public:
    explicit TcpRuntime(QObject* parent = nullptr);
    ~TcpRuntime() override;

    // Connects within `timeoutMs` while events keep running; 0 and a valid handle on success,
    // negative when not connected (the handle is then left as it was). Event 1 is not reported:
    // a result of 0 says the same.
    int ConnectToTCPServer(unsigned* handle, int port, const QString& host, TcpCallback callback,
                           int timeoutMs);
    // 0: when the peer closes, the conversation ends here by itself (after event 2 was reported);
    // any other value: it stays until DisconnectFromTCPServer (bytes left in it can still be read).
    int SetTCPDisconnectMode(unsigned handle, int mode);
    // Queues the bytes and starts sending them without blocking; returns count.
    int ClientTCPWrite(unsigned handle, const char* bytes, int count, int timeoutMs);
    // Moves at most `count` buffered bytes; returns the count moved (0 when none), negative on error.
    int ClientTCPRead(unsigned handle, char* buffer, int count, int timeoutMs);
    int DisconnectFromTCPServer(unsigned handle);

    // Bytes received and not yet read on `handle` (0 for an unknown handle).
    qint64 BytesBuffered(unsigned handle) const;
    // When bytes are already buffered, report data ready once more (queued, from the event loop):
    // arrivals are reported once, so a reader that re-arms must ask for what is left.
    void RequestDataReadyIfBuffered(unsigned handle);

private:
    struct Conversation {
        std::unique_ptr<QTcpSocket> socket;
        TcpCallback callback;
        int disconnectMode = 1;
        bool connecting = true;        // events wait until ConnectToTCPServer has returned
        bool dataReadyPending = false; // a queued event 3 is on its way
    };

    Conversation* Find(unsigned handle) const;
    void Report(unsigned handle, int event);
    void OnPeerClosed(unsigned handle);
    void End(unsigned handle);
    void Bury(std::unique_ptr<QTcpSocket> socket);
    void PostClearGraveyard();

    unsigned m_nextHandle = 1;
    std::map<unsigned, std::unique_ptr<Conversation>> m_conversations;
    // Sockets of ended conversations, inert (no signals reach us). They may still be on the call
    // stack (a conversation ended from inside its own event), so they are deleted only when no
    // event of ours is being delivered.
    std::vector<std::unique_ptr<QTcpSocket>> m_graveyard;
    int m_reportDepth = 0;
    bool m_clearPosted = false;
};

} // namespace platform
