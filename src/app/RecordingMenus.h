// The menus follow the recording: what the operator may choose in each state of the recorder.
//
// Start dims Start and the File, Configuration, Password and Print menus (their dimmed states
// before the start are kept and come back when the recording ends, so a lock set before the start
// still holds after it); Pause leaves Continue and Stop, and makes printing possible; Continue
// takes printing away again; back to idle only Start is left.
#pragma once

#include "station/Recorder.h"
#include "ui/MainPanel.h"

#include <QObject>
#include <array>

namespace app {

class RecordingMenus : public QObject {
    Q_OBJECT
public:
    RecordingMenus(ui::MenuBar& menus, const station::Recorder& recorder, QObject* parent = nullptr);

    // The idle recording menu: Start usable; Pause, Continue and Stop dimmed.
    void ShowIdle();

private:
    void onStateChanged(station::RecorderState state);
    void SetRecordingItems(bool start, bool pause, bool cont, bool stop);

    static constexpr std::array kSavedMenus = {ui::Menu::File, ui::Menu::Configuration, ui::Menu::Password,
                                               ui::Menu::Print};
    ui::MenuBar& m_menus;
    station::RecorderState m_state = station::RecorderState::Idle;
    std::array<bool, kSavedMenus.size()> m_saved{};
};

} // namespace app
