// A sensor reached over TCP, over QTcpSocket.
//
// Connecting runs in the background with our own 3000 ms limit (Qt's own is 30 s, and its host
// lookup knows no limit at all). Every connection gets a socket of its own; events of a socket we
// have let go are never taken for the current one, and our own close is never taken for the peer
// closing.
#pragma once

#include "io/SensorLink.h"

#include <QTimer>

class QTcpSocket;

namespace io {

class TcpLink : public SensorLink {
    Q_OBJECT
public:
    static constexpr int kConnectLimitMs = 3000;

    // `portText` follows the settings' rule (leading blanks, one sign, the digits); a port outside
    // 1 to 65535, or a number too big, fails every open without a connect being tried.
    TcpLink(QString host, QString portText, QObject* parent = nullptr);
    ~TcpLink() override;

    const QString& host() const { return m_host; }
    int port() const { return m_port; } // 0 when the text gives no usable port
    // True from open() until opened() or openFailed().
    bool isConnecting() const { return m_socket != nullptr && !m_open; }

    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool send(const QByteArray& order) override;
    bool waitForSent(int ms) override;
    qsizetype bytesAvailable() const override;
    core::Transport transport() const override { return core::Transport::Tcp; }
    QString describe() const override;

protected:
    void resumeReading() override;

private:
    void onConnected(unsigned generation);
    void onConnectTimeout();
    void onSocketError(unsigned generation);
    void onDisconnected(unsigned generation);
    void onReadyRead(unsigned generation);
    void dropSocket();

    const QString m_host;
    const QString m_portText;
    const int m_port;
    QTcpSocket* m_socket = nullptr;
    unsigned m_generation = 0; // one per socket, so late events of an earlier one are known
    bool m_open = false;
    bool m_sawFull = false; // the socket's buffer reached the bound: it stopped reading
    QTimer m_connectLimit;
};

} // namespace io
