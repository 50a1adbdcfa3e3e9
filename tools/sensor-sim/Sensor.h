// One emulated sensor: reads 36-byte orders from its link and answers them as a sensor would,
// with the misbehaviour its fault mode asks for.
#pragma once

#include "sensor-sim/SensorSimulator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <random>

namespace sim {

class Endpoint;

class Sensor : public QObject {
    Q_OBJECT
public:
    Sensor(int number, const SensorConfig& config, QObject* parent = nullptr);
    bool start(QString* error);

    const SensorConfig& config() const { return cfg_; }
    int number() const { return number_; }
    QString ptyPath() const;
    quint16 tcpPort() const;
    int comNumber() const { return cfg_.com > 0 ? cfg_.com : number_; }
    QString describe() const;
    quint64 framesSent() const { return framesSent_; }
    quint64 ordersReceived() const { return ordersReceived_; }
    bool attached() const;
    QByteArray identification() const; // the 36 bytes answered to order 7

private:
    void onAttached(bool attached);
    void onReceived(const QByteArray& bytes);
    void act(quint16 order, quint16 data);
    void sendDataFrames(int wanted, bool onOwn);
    QByteArray nextDataFrame(bool onOwn);
    void fillDataFrame(char* out, bool onOwn); // 36 bytes at `out`
    double gauss();                            // the next standard normal value of the table
    QByteArray shape(const QByteArray& frame);
    void send(const QByteArray& reply);
    void sendNextPiece();
    qint64 backlog() const;
    void startStreaming();
    void stopStreaming();
    void streamTick();
    void resumeIfDrained();

    const int number_;
    const SensorConfig cfg_;
    Endpoint* link_ = nullptr;

    quint32 conversation_ = 0; // a new id for every far end; late work for an old one is dropped
    QByteArray in_;            // part of an order not yet complete
    quint64 framesSent_ = 0;   // data frames produced; its low 16 bits go out as CH_REF
    quint64 ordersReceived_ = 0;
    int framesThisConversation_ = 0;

    bool streaming_ = false;
    bool backedOff_ = false; // the link holds too much unsent data: produce nothing for now
    QTimer streamTimer_;
    QElapsedTimer streamClock_;
    quint64 streamedSinceBase_ = 0;

    QList<QByteArray> pieces_; // split replies waiting for their turn
    qint64 pieceBytes_ = 0;
    QTimer pieceTimer_;

    std::mt19937 rng_;
    quint32 noiseAt_;
    quint32 noiseStride_;
    QByteArray batch_;  // frames of one streaming tick, reused
    double walk_ = 0.0; // GF's offset from the set value
    double temp_ = 300.0;
};

} // namespace sim
