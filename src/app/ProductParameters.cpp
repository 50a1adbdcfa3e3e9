#include "app/ProductParameters.h"

#include "app/ControlNames.h"
#include "core/ProductParameterRules.h"
#include "app/Station.h"
#include "platform/Panels.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

namespace app {

namespace {

const QString kAttention = QStringLiteral("ATTENTION!");

QCheckBox* EnableBox(const Station& st, int n)
{
    return platform::Ctrl<QCheckBox>(st.panels.prodparaconfpanel, names::N(names::ppEnableParam, n));
}

QLineEdit* TextField(const Station& st, int n)
{
    return platform::Ctrl<QLineEdit>(st.panels.prodparaconfpanel, names::N(names::ppTextParam, n));
}

// Stop or the main window's close during the start: no further questions or messages.
bool StartStopped(const Station& st)
{
    return st.rec.startRunning && st.rec.recordPoll == 0;
}

} // namespace

int InitProductParameters(Station& st)
{
    auto& values = st.rec.prodParaBuf;
    for (int n = 1; n <= 5; ++n) {
        if (!EnableBox(st, n)->isChecked()) {
            values[n].clear();
            continue;
        }
        values[n] = CutParameterValue(TextField(st, n)->text());
        if (HasRefusedCharacter(values[n])) {
            if (!StartStopped(st))
                st.popups.MessagePopup(kAttention, ParameterRefusedMessage(n));
            return 0;
        }
    }
    for (int n = 6; n <= 10; ++n) {
        if (!EnableBox(st, n)->isChecked()) {
            values[n].clear();
            continue;
        }
        const QString question = CutParameterValue(TextField(st, n)->text());
        for (;;) {
            if (StartStopped(st))
                return 0;
            // Cancel or Esc leaves the answer empty, which is accepted.
            QString answer;
            st.popups.PromptPopup(QStringLiteral("Insert Product Parameter"), question, answer,
                                  kParameterValueBytes);
            values[n] = CutParameterValue(answer);
            if (!HasRefusedCharacter(values[n]))
                break;
            if (StartStopped(st))
                return 0;
            st.popups.MessagePopup(kAttention, ParameterRefusedMessage(n));
        }
    }
    return 1;
}

int CBF_StringProdPara(Station& st, int n)
{
    QLineEdit* field = TextField(st, n);
    // editingFinished comes again when the message box below takes the focus, and on a later focus
    // loss: only a text the operator has changed since the last commit is handled.
    if (!field->isModified())
        return 0;
    field->setModified(false);

    const QString text = CutParameterValue(field->text());
    if (text != field->text())
        field->setText(text);
    st.config.parameters[n - 1].parameter = text;
    if (HasRefusedCharacter(text))
        st.popups.MessagePopup(kAttention, RefusedSignsMessage());
    return 0;
}

void WireProductParameters(Station& st)
{
    for (int n = 1; n <= config::kParameters; ++n)
        QObject::connect(TextField(st, n), &QLineEdit::editingFinished, st.panels.prodparaconfpanel,
                         [&st, n] { CBF_StringProdPara(st, n); });
}

} // namespace app
