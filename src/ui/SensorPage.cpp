/*
 * Builds a sensor page from the page form and four copies of the block form, records each block's
 * elements in a SensorBlock, and lays the blocks out on the page's grid. SensorPage is a QObject
 * child of its page widget, so it lives and dies with that widget.
 */
#include "ui/SensorPage.h"

#include "ui/ExactDoubleSpinBox.h"
#include "ui/Forms.h"
#include "ui/StripChart.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

// Object names of the pages as the rest of the program has always known them.
const char* PageName(int firstIndex)
{
    return firstIndex == 0 ? "sens1234panel" : "sens5678panel";
}

// Looks the elements up by the names the block form gives them, so it runs before NumberForSensor
// numbers the block for its sensor.
SensorBlock FindBlock(QFrame* frame)
{
    SensorBlock b;
    b.frame = frame;
    b.heading = Find<QLabel>(frame, QStringLiteral("headingSens"));
    b.name = Find<QLineEdit>(frame, QStringLiteral("nameSens"));
    b.noData = Find<QLineEdit>(frame, QStringLiteral("noDataSens"));
    b.reset = Find<QPushButton>(frame, QStringLiteral("resetSens"));
    b.setValue = Find<ExactDoubleSpinBox>(frame, QStringLiteral("setValueSens"));
    b.tolerance = Find<ExactDoubleSpinBox>(frame, QStringLiteral("tolSens"));
    b.gf = Find<QLineEdit>(frame, QStringLiteral("gfSens"));
    b.pp = Find<QLineEdit>(frame, QStringLiteral("ppSens"));
    b.mean = Find<QLineEdit>(frame, QStringLiteral("meanSens"));
    b.standardDeviation = Find<QLineEdit>(frame, QStringLiteral("sdSens"));
    b.outOfTolerance = Find<QLineEdit>(frame, QStringLiteral("outTolSens"));
    b.cp = Find<QLineEdit>(frame, QStringLiteral("cpSens"));
    b.cpk = Find<QLineEdit>(frame, QStringLiteral("cpkSens"));
    b.chart = Find<StripChart>(frame, QStringLiteral("chartSens"));
    b.comPort = Find<QLineEdit>(frame, QStringLiteral("comPortSens"));
    b.ipAddress = Find<QLineEdit>(frame, QStringLiteral("ipAddressSens"));
    b.status = Find<QLineEdit>(frame, QStringLiteral("statusSens"));
    return b;
}

} // namespace

SensorPage* SensorPage::load(QWidget* parent, int firstIndex)
{
    QWidget* page = LoadForm(parent, QLatin1String(kMainResources), QStringLiteral("sensorpage"));
    if (!page)
        return nullptr;
    auto* self = new SensorPage(page, firstIndex);
    if (!self->loadBlocks()) {
        // The page owns self as a QObject child, so deleting the page deletes both.
        delete page;
        return nullptr;
    }
    return self;
}

SensorPage::SensorPage(QWidget* page, int firstIndex) : QObject(page), m_page(page), m_firstIndex(firstIndex)
{
    page->setObjectName(QLatin1String(PageName(firstIndex)));
    // The form's title takes the first and last sensor numbers: firstIndex 4 gives 5 and 8.
    page->setWindowTitle(page->windowTitle().arg(firstIndex + 1).arg(firstIndex + kBlocks));
}

bool SensorPage::loadBlocks()
{
    auto* grid = Find<QGridLayout>(m_page, QStringLiteral("blockGrid"));
    for (int i = 0; i < kBlocks; ++i) {
        auto* frame = qobject_cast<QFrame*>(
            LoadForm(m_page, QLatin1String(kMainResources), QStringLiteral("sensorblock")));
        if (!frame)
            return false;
        m_blocks[size_t(i)] = FindBlock(frame);
        frame->setObjectName(QStringLiteral("groupSens"));
        NumberForSensor(frame, m_firstIndex + i + 1);
        // Two blocks per grid row: blocks 0 and 1 fill row 0, and blocks 2 and 3 fill row 1.
        grid->addWidget(frame, i / 2, i % 2);
    }
    return true;
}

SensorBlock& SensorPage::block(int index)
{
    // Any sensor outside firstIndex..firstIndex + 3 ends the program. Index 5 on the page starting
    // at 4 maps to slot 1.
    if (!holds(index))
        qFatal("Sensor %d is not on page %s", index + 1, qPrintable(m_page->objectName()));
    return m_blocks[size_t(index - m_firstIndex)];
}

} // namespace ui
