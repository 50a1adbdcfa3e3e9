// A station that only publishes: connects to the broker at 127.0.0.1:PORT under PREFIX, says
// "connected" on stdout once the broker accepted it, then publishes a reading every 20 ms until it
// is killed (or after 60 s, so it never outlives a broken test).
//   publish_helper PORT PREFIX
#include "station/MqttPublisher.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    core::PublishingSettings s = core::DefaultPublishingSettings(QStringLiteral("helper"));
    s.enabled = true;
    s.brokerHost = QStringLiteral("127.0.0.1");
    s.brokerPort = QByteArray(argv[1]).toInt();
    s.topicPrefix = QString::fromUtf8(argv[2]);
    s.clientId = QStringLiteral("publish-helper");

    station::MqttPublisher publisher;
    QObject::connect(&publisher, &station::MqttPublisher::stateChanged,
                     [](station::MqttPublisher::State state) {
                         if (state == station::MqttPublisher::State::Connected) {
                             std::puts("connected");
                             std::fflush(stdout);
                         }
                     });
    publisher.configure(s);

    int n = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        comm::SensorReading r;
        r.dataGfDouble = ++n;
        publisher.publishReading(1, QStringLiteral("helper"), r, recording::Evaluation(),
                                 QDateTime::currentDateTime());
    });
    tick.start(20);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
