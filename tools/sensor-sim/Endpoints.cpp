#include "sensor-sim/Endpoints.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

// ---- TCP --------------------------------------------------------------------------------------

TcpEndpoint::TcpEndpoint(quint16 port, QObject* parent) : Endpoint(parent), port_(port)
{
}

TcpEndpoint::~TcpEndpoint()
{
    if (client_)
        drop(client_);
}

bool TcpEndpoint::open(bool refuse, QString* error)
{
    if (refuse) {
        // Nothing listens, so a connect is refused. For port 0 find a port that is free now.
        if (port_ == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                *error = probe.errorString();
                return false;
            }
            port_ = probe.serverPort();
        }
        return true;
    }
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port_)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port_).arg(server_->errorString());
        return false;
    }
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, &TcpEndpoint::accept);
    return true;
}

// One client at a time: a newcomer replaces the client before it, so a station that reconnects
// before its old connection has gone away is served at once.
void TcpEndpoint::accept()
{
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        if (client_) {
            drop(client_);
            client_ = nullptr;
            emit attachedChanged(false);
        }
        client_ = s;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { emit received(s->readAll()); });
        connect(s, &QTcpSocket::bytesWritten, this, &Endpoint::drained);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (s != client_)
                return;
            client_ = nullptr;
            drop(s);
            emit attachedChanged(false);
        });
        emit attachedChanged(true);
        if (client_ == s && s->bytesAvailable() > 0)
            emit received(s->readAll());
    }
}

void TcpEndpoint::drop(QTcpSocket* socket)
{
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void TcpEndpoint::write(const QByteArray& bytes)
{
    if (client_)
        client_->write(bytes);
}

qint64 TcpEndpoint::backlog() const
{
    return client_ ? client_->bytesToWrite() : 0;
}

void TcpEndpoint::hangUp()
{
    if (!client_)
        return;
    QTcpSocket* s = client_;
    client_ = nullptr;
    disconnect(s, nullptr, this, nullptr);
    // Closes after what is queued has gone out, so the frames before the hang-up arrive.
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    s->disconnectFromHost();
    if (s->state() == QAbstractSocket::UnconnectedState)
        s->deleteLater();
    emit attachedChanged(false);
}

QString TcpEndpoint::describe() const
{
    return QStringLiteral("tcp 127.0.0.1:%1").arg(port_);
}

// ---- pseudo-terminal --------------------------------------------------------------------------

PtyEndpoint::PtyEndpoint(QObject* parent) : Endpoint(parent)
{
    reopenPoll_.setInterval(20);
    connect(&reopenPoll_, &QTimer::timeout, this, &PtyEndpoint::checkReopened);
}

PtyEndpoint::~PtyEndpoint()
{
    closeMaster();
}

bool PtyEndpoint::open(bool refuse, QString* error)
{
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(qt_error_string(errno));
        return false;
    }
    path_ = QString::fromLocal8Bit(::ttyname(slave));
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    // The station opens the device itself; without an open slave the master reads EIO, which is
    // how a close at the far end shows.
    ::close(slave);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    if (refuse) {
        int lock = 1; // a locked slave cannot be opened (EIO)
        ::ioctl(master_, TIOCSPTLCK, &lock);
        return true;
    }
    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    readNotifier_->setEnabled(false);
    connect(readNotifier_, &QSocketNotifier::activated, this, &PtyEndpoint::readMaster);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
        const bool wrote = flush();
        if (hangingUp_ && out_.isEmpty())
            QTimer::singleShot(kHangUpGraceMs, this, &PtyEndpoint::closeMaster);
        else if (wrote)
            emit drained();
    });
    reopenPoll_.start();
    return true;
}

void PtyEndpoint::readMaster()
{
    char buf[4096];
    while (master_ >= 0 && slaveOpen_) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            emit received(QByteArray(buf, int(n)));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN)
                farEndClosed();
            return;
        }
    }
}

bool PtyEndpoint::flush()
{
    qsizetype done = 0;
    bool closed = false;
    while (done < out_.size()) {
        const ssize_t n = ::write(master_, out_.constData() + done, size_t(out_.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            closed = n < 0 && errno != EAGAIN;
            break;
        }
    }
    out_.remove(0, done);
    if (closed) {
        farEndClosed();
        return false;
    }
    writeNotifier_->setEnabled(!out_.isEmpty());
    return done > 0;
}

void PtyEndpoint::write(const QByteArray& bytes)
{
    if (master_ < 0 || !slaveOpen_)
        return; // nobody would read it; it would greet the next opener as stale data
    out_ += bytes;
    flush();
}

void PtyEndpoint::farEndClosed()
{
    if (hangingUp_) {
        closeMaster();
        return;
    }
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    out_.clear();
    const bool was = slaveOpen_;
    slaveOpen_ = false;
    // The master keeps reporting the hang-up until someone opens the device again: look for that
    // with a timer instead of spinning on the notifier.
    reopenPoll_.start();
    if (was)
        emit attachedChanged(false);
}

void PtyEndpoint::checkReopened()
{
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLHUP))
        return;
    reopenPoll_.stop();
    slaveOpen_ = true;
    readNotifier_->setEnabled(true);
    emit attachedChanged(true);
}

// Closing the master hangs the device up for good: its reader gets an error and the path goes
// away. What is still queued goes out first, and the reader gets a moment to take it.
void PtyEndpoint::hangUp()
{
    if (master_ < 0 || hangingUp_)
        return;
    const bool was = slaveOpen_;
    slaveOpen_ = false;
    hangingUp_ = true;
    reopenPoll_.stop();
    if (readNotifier_)
        readNotifier_->setEnabled(false);
    if (out_.isEmpty())
        QTimer::singleShot(kHangUpGraceMs, this, &PtyEndpoint::closeMaster);
    if (was)
        emit attachedChanged(false);
}

void PtyEndpoint::closeMaster()
{
    reopenPoll_.stop();
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    slaveOpen_ = false;
    out_.clear();
}

} // namespace sim
