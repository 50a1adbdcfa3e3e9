// Debian's mosquitto for the publishing benchmarks: started on a free 127.0.0.1 port with a
// configuration file of its own, stopped with the object.
#pragma once

#include "BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// Whether something accepts TCP connections on 127.0.0.1:port (a loopback connect answers at once).
inline bool Accepts(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

struct Broker {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    // False when mosquitto is not installed or does not come up.
    bool Start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty()
                                    ? QStringLiteral("/usr/sbin/mosquitto")
                                    : QStringLiteral("mosquitto");
        if (program.startsWith(u'/') && !QFile::exists(program))
            return false;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        const QString conf = dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("listener " + QByteArray::number(port) +
                   " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n");
        file.close();
        process.start(program, {QStringLiteral("-c"), conf});
        return process.waitForStarted(5000) &&
               WaitFor([this] { return Accepts(port) || process.state() != QProcess::Running; }, 10000) &&
               process.state() == QProcess::Running;
    }
    ~Broker()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

} // namespace bench
