// The two ways a simulated sensor is reached: a TCP listener on 127.0.0.1 that serves one
// client at a time, and the master side of a pseudo-terminal.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace sim {

class Endpoint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Opens the link; `refuse` makes it unreachable on purpose (see Fault::Refuse).
    virtual bool open(bool refuse, QString* error) = 0;
    virtual bool attached() const = 0; // a far end is there to talk to
    virtual void write(const QByteArray& bytes) = 0;
    virtual qint64 backlog() const = 0; // bytes written but not yet handed to the system
    virtual void hangUp() = 0;          // ends the conversation from our side
    virtual QString describe() const = 0;

signals:
    void received(const QByteArray& bytes);
    void attachedChanged(bool attached);
    void drained(); // some of the backlog left
};

class TcpEndpoint : public Endpoint {
    Q_OBJECT
public:
    TcpEndpoint(quint16 port, QObject* parent);
    ~TcpEndpoint() override;
    bool open(bool refuse, QString* error) override;
    bool attached() const override { return client_ != nullptr; }
    void write(const QByteArray& bytes) override;
    qint64 backlog() const override;
    void hangUp() override;
    QString describe() const override;
    quint16 port() const { return port_; }

private:
    void accept();
    void drop(QTcpSocket* socket);

    quint16 port_;
    QTcpServer* server_ = nullptr;
    QTcpSocket* client_ = nullptr;
};

class PtyEndpoint : public Endpoint {
    Q_OBJECT
public:
    explicit PtyEndpoint(QObject* parent);
    ~PtyEndpoint() override;
    bool open(bool refuse, QString* error) override;
    bool attached() const override { return slaveOpen_; }
    void write(const QByteArray& bytes) override;
    qint64 backlog() const override { return out_.size(); }
    void hangUp() override;
    QString describe() const override { return QStringLiteral("pty ") + path_; }
    QString path() const { return path_; }

private:
    void readMaster();
    bool flush(); // true if bytes left
    void farEndClosed();
    void checkReopened();
    void closeMaster();

    int master_ = -1;
    QString path_;
    static constexpr int kHangUpGraceMs = 100;
    bool slaveOpen_ = false;
    bool hangingUp_ = false;
    QByteArray out_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer reopenPoll_; // while nobody has the device open, looks for the next open
};

} // namespace sim
