/*
 * Keeps the menu bar in step with the recorder. The constructor takes the recorder's current state
 * and subscribes to its stateChanged signal, and onStateChanged compares each new state with the
 * last one seen. Leaving Idle saves the dimmed states of the File, Configuration, Password and
 * Print menus and then dims them; returning to Idle restores the saved states, so a menu dimmed
 * before the start stays dimmed afterwards.
 */
#include "app/RecordingMenus.h"

namespace app {

using station::RecorderState;

RecordingMenus::RecordingMenus(ui::MenuBar& menus, const station::Recorder& recorder, QObject* parent)
    : QObject(parent), m_menus(menus), m_state(recorder.state())
{
    connect(&recorder, &station::Recorder::stateChanged, this, &RecordingMenus::onStateChanged);
}

void RecordingMenus::ShowIdle()
{
    SetRecordingItems(true, false, false, false);
}

void RecordingMenus::SetRecordingItems(bool start, bool pause, bool cont, bool stop)
{
    m_menus.SetItemDimmed(ui::Item::Start, !start);
    m_menus.SetItemDimmed(ui::Item::Pause, !pause);
    m_menus.SetItemDimmed(ui::Item::Continue, !cont);
    m_menus.SetItemDimmed(ui::Item::Stop, !stop);
}

void RecordingMenus::onStateChanged(RecorderState state)
{
    const RecorderState before = m_state;
    m_state = state;
    // A repeated state changes nothing, so the saved menu states are only taken on a real move
    // away from Idle.
    if (state == before)
        return;

    if (before == RecorderState::Idle) {
        // The start: everything but the recording menu waits for its end.
        for (size_t i = 0; i < kSavedMenus.size(); ++i) {
            // Saving comes before dimming: a Password menu already dimmed at the start is saved as
            // true and comes back dimmed at Idle.
            m_saved[i] = m_menus.MenuDimmed(kSavedMenus[i]);
            m_menus.SetMenuDimmed(kSavedMenus[i], true);
        }
        SetRecordingItems(false, true, false, true);
    }
    switch (state) {
    case RecorderState::Idle:
        SetRecordingItems(true, false, false, false);
        for (size_t i = 0; i < kSavedMenus.size(); ++i)
            m_menus.SetMenuDimmed(kSavedMenus[i], m_saved[i]);
        break;
    case RecorderState::Paused:
        SetRecordingItems(false, false, true, true);
        // Paused releases Print even if it was saved dimmed; the return to Idle still restores the
        // saved value.
        m_menus.SetMenuDimmed(ui::Menu::Print, false);
        break;
    case RecorderState::Connecting:
    case RecorderState::Recording:
        // Coming from Idle, the block above has already set Pause and Stop; only a return from
        // Paused must take Continue and Print away again.
        if (before == RecorderState::Paused) {
            SetRecordingItems(false, true, false, true);
            m_menus.SetMenuDimmed(ui::Menu::Print, true);
        }
        break;
    case RecorderState::Stopping:
        break; // the menus stay until the recording has ended
    }
}

} // namespace app
