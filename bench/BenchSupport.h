// Measuring helpers shared by the benchmark programs: CPU time, resident memory, medians, waiting
// with events running, the plain append loop the station's data files are compared with, and a
// peer that floods a link.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// CPU seconds (user + system) another process of ours has used so far; 0 when it is gone.
inline double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return 0.0;
    return double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of this process in MB: now, and the peak since the last ResetPeakRss().
inline double RssMb(const char* field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}
inline double PeakRssMb()
{
    return RssMb("VmHWM:");
}
inline void ResetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop until `done` or `ms` have passed; whether `done` holds.
template <class F> bool WaitFor(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    poll.start(10);
    if (!done())
        loop.exec();
    return done();
}

// Lines per second of a plain loop that opens, appends one line of `lineBytes` and closes, as
// the station does per reading: the ceiling the station's own figure is compared with.
inline double RawAppendLinesPerSecond(const QByteArray& path, int lineBytes, double seconds)
{
    QByteArray line(lineBytes, 'x');
    line[lineBytes - 2] = '\r';
    line[lineBytes - 1] = '\n';
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    long lines = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 256; ++i) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            if (fd < 0)
                return 0.0;
            const bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size();
            ::close(fd);
            if (!ok)
                return 0.0;
            ++lines;
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::unlink(path.constData());
    return double(lines) / elapsed;
}

// A peer that sends junk as fast as its connection takes it: a wrong device on a sensor's port.
class FloodPeer : public QObject {
public:
    bool Listen()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets << s;
                QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { Fill(s); });
                Fill(s);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_server.serverPort(); }
    qint64 BytesSent() const { return m_sent; }

private:
    void Fill(QTcpSocket* s)
    {
        static const QByteArray junk(64 * 1024, '\x5A');
        // Keep about one chunk queued in user space; the kernel's buffers take the rest.
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < junk.size()) {
            s->write(junk);
            m_sent += junk.size();
        }
    }
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_sent = 0;
};

} // namespace bench
