// Orders and replies as values: the bytes of every order, and any 36 bytes decoded as the
// protocol's big-endian words say (checked against a plain word reader of the test's own).
#include "core/Frame.h"

#include <QRandomGenerator>
#include <QTest>

using namespace comm;

// Each private slot is one test; a slot ending in _data supplies the rows, and QTest runs the slot
// of the same name once per row.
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
        // Every order is 36 bytes: 0x0055, then the order as a big-endian word, then zeros; for
        // "order 50/1" that is 00 55 00 32 00 01 plus 30 zeros.
        QTest::newRow("order 5") << 5 << 0 << QByteArray::fromHex("00550005") + zeros32;
        QTest::newRow("order 7") << 7 << 0 << QByteArray::fromHex("00550007") + zeros32;
        QTest::newRow("order 50/1") << 50 << 1 << QByteArray::fromHex("005500320001") + zeros30;
        QTest::newRow("order 50/0") << 50 << 0 << QByteArray::fromHex("00550032") + zeros32;
        // The data word is written only for order 50, so 0x1234 leaves this row equal to "order
        // 5".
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
    }

    // Any 36 bytes decode to the words at their places: CH_REF is word 2, ... the trigger word 12.
    void decodingReadsTheWords()
    {
        // A fixed seed gives the same 2000 frames on every run, so any failure repeats.
        QRandomGenerator random(4711);
        for (int i = 0; i < 2000; ++i) {
            QByteArray frame(kFrameBytes, '\0');
            for (char& c : frame)
                c = char(random.bounded(256));
            // The first frame is all 0xFF, so every word holds 65535.
            if (i == 0)
                frame.fill(char(0xFF));
            // Word i is byte 2i high and byte 2i+1 low: bytes 0x12, 0x34 give 0x1234. Only words 2
            // to 12 are compared.
            auto word = [&frame](int i) {
                // The quint8 casts stop a byte such as 0xFF from being sign-extended when char is
                // signed.
                return uint16_t(uint16_t(quint8(frame[2 * i])) << 8 | quint8(frame[2 * i + 1]));
            };
            SensorReading e;
            e.dataChRef = word(2);
            e.dataChDir = word(3);
            e.dataChDif = word(4);
            e.dataNorm = word(5);
            e.dataInt = word(6);
            e.dataGf = word(7);
            e.dataVec = word(8);
            e.dataTemp = word(9);
            e.dataGfRaw = word(10);
            e.dataPP = word(11);
            e.dataTrigger = word(12);
            // The Gf and PP words are also read as tenths: a word of 100 gives 10.0.
            e.dataGfDouble = e.dataGf / 10.0;
            e.dataPPDouble = e.dataPP / 10.0;
            const SensorReading r = DecodeReading(frame);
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
        // 65535 / 10 = 6553.5, the largest value these fields can hold.
        QCOMPARE(DecodeReading(QByteArray(kFrameBytes, char(0xFF))).dataGfDouble, 6553.5);
    }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
