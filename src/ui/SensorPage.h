// A sensor page: four sensor blocks from the one sensor-block form, each given its sensor's object
// names ("gfSens3") and accessible names ("Sensor 3 GF").
#pragma once

#include <QObject>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

class ExactDoubleSpinBox;
class StripChart;

// One sensor's group of elements on its page.
struct SensorBlock {
    QFrame* frame = nullptr;
    QLabel* heading = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* noData = nullptr;
    QPushButton* reset = nullptr;
    ExactDoubleSpinBox* setValue = nullptr;
    ExactDoubleSpinBox* tolerance = nullptr;
    QLineEdit* gf = nullptr;
    QLineEdit* pp = nullptr;
    QLineEdit* mean = nullptr;
    QLineEdit* standardDeviation = nullptr;
    QLineEdit* outOfTolerance = nullptr;
    QLineEdit* cp = nullptr;
    QLineEdit* cpk = nullptr;
    StripChart* chart = nullptr;
    QLineEdit* comPort = nullptr;
    QLineEdit* ipAddress = nullptr;
    QLineEdit* status = nullptr;
};

class SensorPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlocks = 4;

    // The page of sensors `firstIndex` to `firstIndex` + 3 (index 0 or 4), from the page and block
    // forms of the main resource file; nullptr when a form is missing. The page is a child of
    // `parent` and takes this object with it.
    static SensorPage* load(QWidget* parent, int firstIndex);

    QWidget* widget() const { return m_page; }
    int firstIndex() const { return m_firstIndex; }
    bool holds(int index) const { return index >= m_firstIndex && index < m_firstIndex + kBlocks; }
    // The block of sensor `index` (0..7), which this page must hold.
    SensorBlock& block(int index);

private:
    SensorPage(QWidget* page, int firstIndex);
    bool loadBlocks();

    QWidget* m_page;
    int m_firstIndex;
    std::array<SensorBlock, kBlocks> m_blocks;
};

} // namespace ui
