// Orders and replies as values: the frame functions the links' users build and decode with agree
// byte for byte with the protocol buffers they replace.
#include "core/Frame.h"

#include <QRandomGenerator>
#include <QTest>

using namespace comm;

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("data");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray zeros30(30, '\0');
        const QByteArray zeros32(32, '\0');
        QTest::newRow("order 5") << 5 << 0 << QByteArray::fromHex("00550005") + zeros32;
        QTest::newRow("order 7") << 7 << 0 << QByteArray::fromHex("00550007") + zeros32;
        QTest::newRow("order 50/1") << 50 << 1 << QByteArray::fromHex("005500320001") + zeros30;
        QTest::newRow("order 50/0") << 50 << 0 << QByteArray::fromHex("00550032") + zeros32;
        QTest::newRow("order 5 ignores data") << 5 << 0x1234 << QByteArray::fromHex("00550005") + zeros32;
        QTest::newRow("order 50 data high byte")
            << 50 << 0xA501 << QByteArray::fromHex("00550032A501") + zeros30;
    }
    void orders()
    {
        QFETCH(int, order);
        QFETCH(int, data);
        QFETCH(QByteArray, bytes);
        QCOMPARE(OrderFrame(uint16_t(order), uint16_t(data)), bytes);
        Protocol p;
        FillTxBuf(p, uint16_t(order), uint16_t(data));
        QCOMPARE(QByteArray(p.szWriteBuf, kFrameBytes), bytes);
    }

    // Any 36 bytes decode to the reading the protocol buffers gave.
    void decodingAgreesWithTheBuffers()
    {
        QRandomGenerator random(4711);
        for (int i = 0; i < 2000; ++i) {
            QByteArray frame(kFrameBytes, '\0');
            for (char& c : frame)
                c = char(random.bounded(256));
            if (i == 0)
                frame.fill(char(0xFF));
            Protocol p;
            std::memcpy(p.szReadBuf, frame.constData(), kFrameBytes);
            GetRxBufData(p);
            CopyDatatoVars(p);
            const SensorReading r = DecodeReading(frame);
            const SensorReading& e = p.reading;
            QCOMPARE(r.dataChRef, e.dataChRef);
            QCOMPARE(r.dataChDir, e.dataChDir);
            QCOMPARE(r.dataChDif, e.dataChDif);
            QCOMPARE(r.dataNorm, e.dataNorm);
            QCOMPARE(r.dataInt, e.dataInt);
            QCOMPARE(r.dataGf, e.dataGf);
            QCOMPARE(r.dataVec, e.dataVec);
            QCOMPARE(r.dataTemp, e.dataTemp);
            QCOMPARE(r.dataGfRaw, e.dataGfRaw);
            QCOMPARE(r.dataPP, e.dataPP);
            QCOMPARE(r.dataTrigger, e.dataTrigger);
            QCOMPARE(r.dataGfDouble, e.dataGfDouble);
            QCOMPARE(r.dataPPDouble, e.dataPPDouble);
        }
        QCOMPARE(DecodeReading(QByteArray(kFrameBytes, char(0xFF))).dataGfDouble, 6553.5);
    }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
