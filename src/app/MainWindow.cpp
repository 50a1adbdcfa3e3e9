#include "app/MainWindow.h"

#include "app/Password.h"
#include "app/Printing.h"
#include "app/Station.h"
#include "comm/SensorLinks.h"
#include "config/ConfigMenu.h"
#include "platform/Panels.h"
#include "recording/RecordingControl.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>

namespace app {

namespace {
// Runs a callback when a watched window receives its close event.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QObject* watched, std::function<void(QCloseEvent*)> onClose)
        : QObject(watched), m_onClose(std::move(onClose))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_onClose(static_cast<QCloseEvent*>(event));
        return false;
    }

private:
    std::function<void(QCloseEvent*)> m_onClose;
};

// The close box and Esc both end in reject(); our own removal uses accept(), so only the
// operator's close reaches the dialog's close callback. The callback runs while the dialog is still
// up (its reminder shows over it); the dialog goes when it returns.
void OnOperatorClose(QDialog* dialog, std::function<void()> callback)
{
    auto* panel = qobject_cast<platform::PanelDialog*>(dialog);
    if (!panel)
        qFatal("Dialog %s is not a panel dialog", qPrintable(dialog->objectName()));
    QObject::connect(panel, &platform::PanelDialog::closeRequested, panel, std::move(callback));
}

void ShowReminder(Station& st)
{
    st.popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kSaveReminder));
}
} // namespace

void InstallPopup(QDialog* panel)
{
    panel->setWindowModality(Qt::ApplicationModal);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void RemovePopup(QDialog* panel)
{
    if (panel->isVisible())
        panel->accept();
}

void WireMainWindow(Station& st)
{
    MenuBar& menus = *st.menus;
    auto on = [&](Item item, std::function<void(Station&, Item)> callback) {
        QObject::connect(menus.Action(item), &QAction::triggered, menus.Action(item), [&st, item, callback] {
            // A dimmed item cannot be chosen, whatever path the trigger took.
            if (st.menus->Usable(item))
                callback(st, item);
        });
    };
    for (Item item : {Item::LoadConfiguration, Item::SaveConfiguration, Item::SaveAsStartupFile})
        on(item, config::CBF_MenuBarFile);
    for (Item item : {Item::SensorSettings, Item::ProductParameters, Item::OutputFile, Item::RecordMode})
        on(item, CBF_MenuBarConfigure);
    for (Item item : {Item::Lock, Item::Unlock, Item::ChangePassword})
        on(item, CBF_MenuBarPassword);
    for (Item item : {Item::Start, Item::Pause, Item::Continue, Item::Stop})
        on(item, recording::CBF_MenuBarRunDataRec);
    for (Item item : {Item::PrintConfigurationFile, Item::PrintMonitoringData})
        on(item, CBF_MenuBarPrintData);
    for (Item item : {Item::ViewSensors1to4, Item::ViewSensors5to8, Item::ViewNoSensorPage})
        on(item, CBF_MenuBarViewData);

    new CloseWatcher(st.panels.mainpanel, [&st](QCloseEvent*) { CBF_P(st); });
    OnOperatorClose(st.panels.sensconfpanel, [&st] { CBF_SENSCONFP(st); });
    OnOperatorClose(st.panels.prodparaconfpanel, [&st] { CBF_PRODPARAP(st); });
    OnOperatorClose(st.panels.outputpathconfpanel, [&st] { CBF_OUTPUTP(st); });
    OnOperatorClose(st.panels.recordconfpanel, [&st] { CBF_RECCONFP(st); });
    OnOperatorClose(st.panels.comconfpanel, [&st] { CBF_COMCONFP(st); });
    OnOperatorClose(st.panels.passwordpanel, [&st] { CBF_PASSWORDP(st); });
    OnOperatorClose(st.panels.changepwpanel, [&st] { CBF_CHANGEPWP(st); });
}

void CBF_MenuBarConfigure(Station& st, Item item)
{
    switch (item) {
    case Item::SensorSettings:
        InstallPopup(st.panels.sensconfpanel);
        break;
    case Item::ProductParameters:
        InstallPopup(st.panels.prodparaconfpanel);
        break;
    case Item::OutputFile:
        InstallPopup(st.panels.outputpathconfpanel);
        break;
    case Item::RecordMode:
        InstallPopup(st.panels.recordconfpanel);
        break;
    default:
        break;
    }
}

void CBF_MenuBarPrintData(Station& st, Item item)
{
    if (item == Item::PrintConfigurationFile)
        PrintConfFile(st);
    else if (item == Item::PrintMonitoringData)
        PrintData(st);
}

void CBF_MenuBarViewData(Station& st, Item item)
{
    // The pages lie on top of each other: at most one is visible.
    st.panels.sens1234panel->setVisible(item == Item::ViewSensors1to4);
    st.panels.sens5678panel->setVisible(item == Item::ViewSensors5to8);
}

void CBF_P(Station& st)
{
    st.rec.recordPoll = 0;
    comm::DisconnectTcpIp(st);
    // While Start runs its loop, quit() would only take effect after it returned and would make
    // every later message box return at once: the Start command quits when it is done.
    if (st.rec.startRunning)
        st.rec.quitWhenStartReturns = true;
    else
        QCoreApplication::quit();
}

void CBF_SENSCONFP(Station& st)
{
    ShowReminder(st);
}

void CBF_PRODPARAP(Station& st)
{
    comm::DisconnectTcpIp(st);
    ShowReminder(st);
}

void CBF_OUTPUTP(Station& st)
{
    ShowReminder(st);
}
void CBF_RECCONFP(Station& st)
{
    ShowReminder(st);
}
void CBF_COMCONFP(Station&)
{
}
void CBF_PASSWORDP(Station&)
{
}
void CBF_CHANGEPWP(Station&)
{
}

} // namespace app
