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

namespace platform {

enum TcpEvent { TCP_CONNECT = 1, TCP_DISCONNECT = 2, TCP_DATAREADY = 3 };

using TcpCallback = std::function<int(unsigned handle, int event, int error)>;

class TcpRuntime : public QObject {
    Q_OBJECT
public:
    explicit TcpRuntime(QObject* parent = nullptr);
    ~TcpRuntime() override;

    // Connects within `timeoutMs` while events keep running; 0 and a valid handle on success,
    // negative when not connected.
    int ConnectToTCPServer(unsigned* handle, int port, const QString& host, TcpCallback callback,
                           int timeoutMs);
    int SetTCPDisconnectMode(unsigned handle, int mode);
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
    struct Conversation;
    Conversation* Find(unsigned handle) const;

    unsigned m_nextHandle = 1;
    std::map<unsigned, std::unique_ptr<Conversation>> m_conversations;
};

}  // namespace platform
