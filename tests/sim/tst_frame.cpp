// The 36-byte frames: orders built byte for byte, replies decoded word by word.
#include "core/Frame.h"

#include <QTest>
#include <cstring>
#include <memory>

using namespace comm;

class TstFrame : public QObject {
    Q_OBJECT
private slots:
    void orderBytes_data();
    void orderBytes();
    void decodesEveryChannel();
    void gfAndPpInTenths_data();
    void gfAndPpInTenths();
    void encodeDecodeRoundTrip();
    void identificationText_data();
    void identificationText();
};

namespace {
// Turns hex digits into the raw bytes they spell, so each expected frame below reads as the bytes
// on the wire, high byte of every word first.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// `before` is an order built just before: nothing of it may leak into the next frame.
void TstFrame::orderBytes_data()
{
    // A zero `beforeOrder` means no frame is built before the one under test.
    QTest::addColumn<int>("beforeOrder");
    QTest::addColumn<int>("beforeData");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("data");
    QTest::addColumn<QByteArray>("bytes");

    // A frame is 36 bytes: the sync and order words take 4, so 32 zero bytes follow when the data
    // word is zero (the zero data word is counted among them), and 30 follow once the data word is
    // written out.
    const QByteArray zeros30(30, '\0');
    const QByteArray zeros32(32, '\0');
    QTest::newRow("order 5") << 0 << 0 << 5 << 0 << Hex("00550005") + zeros32;
    QTest::newRow("order 7") << 0 << 0 << 7 << 0 << Hex("00550007") + zeros32;
    QTest::newRow("order 50/1") << 0 << 0 << 50 << 1 << Hex("005500320001") + zeros30;
    QTest::newRow("order 50/0") << 0 << 0 << 50 << 0 << Hex("00550032") + zeros32;
    // Order 5 is expected to carry a zero data word even when 0x1234 is passed in.
    QTest::newRow("order 5 ignores data") << 0 << 0 << 5 << 0x1234 << Hex("00550005") + zeros32;
    QTest::newRow("order 5 after 50/1") << 50 << 1 << 5 << 0 << Hex("00550005") + zeros32;
    QTest::newRow("order 50/0 after 50/1") << 50 << 1 << 50 << 0 << Hex("00550032") + zeros32;
    // 0xA501 must appear as A5 01: the high byte goes first, as with the sync word 00 55 and the
    // order word 00 32.
    QTest::newRow("order 50 data high byte") << 7 << 0 << 50 << 0xA501 << Hex("00550032A501") + zeros30;
}

void TstFrame::orderBytes()
{
    QFETCH(int, beforeOrder);
    QFETCH(int, beforeData);
    QFETCH(int, order);
    QFETCH(int, data);
    QFETCH(QByteArray, bytes);

    // The earlier frame's size is checked so it is really built; the next frame must then match
    // exactly, so a leftover 00 01 from order 50/1 would show up in its data word.
    if (beforeOrder)
        QCOMPARE(OrderFrame(uint16_t(beforeOrder), uint16_t(beforeData)).size(), kFrameBytes);
    QCOMPARE(OrderFrame(uint16_t(order), uint16_t(data)).toHex(' '), bytes.toHex(' '));
}

void TstFrame::decodesEveryChannel()
{
    // Word i holds 0x0101 * i, except the first two words, which hold anything at all.
    for (const char* head : {"00000000", "FFFFFFFF", "8055A5C3"}) {
        // The four head bytes fill words 0 and 1; each pass then adds word i as two bytes of value
        // i, e.g. i = 7 gives 07 07 = 0x0707, for 36 bytes in all.
        QByteArray frame = Hex(head);
        for (int i = 2; i < 18; ++i)
            frame += QByteArray(2, char(i));
        const SensorReading r = DecodeReading(frame);
        // The eleven fields, in this order, take words 2 to 12, so field i must hold word i + 2.
        const uint16_t got[] = {r.dataChRef, r.dataChDir, r.dataChDif, r.dataNorm, r.dataInt,    r.dataGf,
                                r.dataVec,   r.dataTemp,  r.dataGfRaw, r.dataPP,   r.dataTrigger};
        for (int i = 0; i < 11; ++i)
            QCOMPARE(got[i], uint16_t(0x0101 * (i + 2)));
        // GF is word 7, 0x0707 = 1799, read as 179.9; PP is word 11, 0x0B0B = 2827, read as 282.7.
        QCOMPARE(r.dataGfDouble, 0x0707 / 10.0);
        QCOMPARE(r.dataPPDouble, 0x0B0B / 10.0);
        // Words 13 to 17 carry nothing the reading takes.
        QByteArray tail = frame;
        // Bytes 26 to 35 are words 13 to 17; the trigger (word 12, bytes 24-25) and the
        // temperature (word 9) must come out unchanged.
        tail.replace(26, 10, QByteArray(10, char(0x5A)));
        const SensorReading same = DecodeReading(tail);
        QCOMPARE(same.dataTrigger, r.dataTrigger);
        QCOMPARE(same.dataTemp, r.dataTemp);
    }
}

void TstFrame::gfAndPpInTenths_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<double>("value");
    QTest::newRow("0x01F4") << Hex("01F4") << 50.0;
    // 0xFFFF = 65535 is read as unsigned and gives 6553.5, not -0.1.
    QTest::newRow("0xFFFF is never negative") << Hex("FFFF") << 6553.5;
    QTest::newRow("0x8000") << Hex("8000") << 3276.8;
    QTest::newRow("0x0000") << Hex("0000") << 0.0;
    QTest::newRow("0x0001") << Hex("0001") << 0.1;
}

void TstFrame::gfAndPpInTenths()
{
    QFETCH(QByteArray, word);
    QFETCH(double, value);
    // An all-zero frame, so only the two words placed below are set.
    QByteArray frame(kFrameBytes, '\0');
    frame.replace(14, 2, word); // word 7: GF
    frame.replace(22, 2, word); // word 11: PP
    const SensorReading r = DecodeReading(frame);
    QCOMPARE(r.dataGfDouble, value);
    QCOMPARE(r.dataPPDouble, value);
}

void TstFrame::encodeDecodeRoundTrip()
{
    // The values include 65535, a set top bit (0x8001) and a low byte of zero (0xFF00), so a byte
    // swap or a sign extension would change them.
    SensorReading in;
    in.dataChRef = 65535;
    in.dataChDir = 1;
    in.dataChDif = 0x8001;
    in.dataNorm = 1000;
    in.dataInt = 30000;
    in.dataGf = 500;
    in.dataVec = 0x00FF;
    in.dataTemp = 300;
    in.dataGfRaw = 0xFF00;
    in.dataPP = 17;
    in.dataTrigger = 1;
    QByteArray frame(kFrameBytes, '\0');
    EncodeReading(in, frame.data());
    const SensorReading out = DecodeReading(frame);
    QCOMPARE(out.dataChRef, in.dataChRef);
    QCOMPARE(out.dataChDir, in.dataChDir);
    QCOMPARE(out.dataChDif, in.dataChDif);
    QCOMPARE(out.dataNorm, in.dataNorm);
    QCOMPARE(out.dataInt, in.dataInt);
    QCOMPARE(out.dataGf, in.dataGf);
    QCOMPARE(out.dataVec, in.dataVec);
    QCOMPARE(out.dataTemp, in.dataTemp);
    QCOMPARE(out.dataGfRaw, in.dataGfRaw);
    QCOMPARE(out.dataPP, in.dataPP);
    QCOMPARE(out.dataTrigger, in.dataTrigger);
    // The raw GF of 500 reads as 50.0 and the raw PP of 17 as 1.7.
    QCOMPARE(out.dataGfDouble, 50.0);
    QCOMPARE(out.dataPPDouble, 1.7);
    // Words 0, 1 and 13 to 17 of an encoded reply are zero.
    for (int i : {0, 1, 13, 14, 15, 16, 17})
        QCOMPARE(frame.mid(2 * i, 2), QByteArray(2, '\0'));
}

void TstFrame::identificationText_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text");

    // Exactly 36 characters, none of them zero.
    const QByteArray full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QTest::newRow("36 non-zero bytes") << full << QString::fromLatin1(full);
    QByteArray eleventhZero = full;
    eleventhZero[10] = '\0';
    QTest::newRow("eleventh byte zero") << eleventhZero << QStringLiteral("ABCDEFGHIJ");
    // A zero first byte gives an empty text, whatever follows it.
    QTest::newRow("first byte zero") << QByteArray(1, '\0') + full.left(35) << QString();
    QTest::newRow("text then zeros") << QByteArray("SENSOR V4.7").leftJustified(36, '\0')
                                     << QStringLiteral("SENSOR V4.7");
    // 0xB5 and 0xFF each become the one character with that code, as in Latin-1, not a multi-byte
    // sequence.
    QByteArray high = QByteArray("T\xB5M\xFF").leftJustified(36, '\0');
    QTest::newRow("bytes above 127, one character each") << high << QStringLiteral(u"T\u00B5M\u00FF");
}

void TstFrame::identificationText()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    // Every row must be exactly one frame long.
    QCOMPARE(answer.size(), kFrameBytes);
    // Bytes after the 36 are never looked at.
    QByteArray buf = answer + QByteArray(64, 'X');
    QCOMPARE(IdentificationText(buf.constData()), text);
}

QTEST_APPLESS_MAIN(TstFrame)
#include "tst_frame.moc"
