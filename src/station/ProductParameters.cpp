/*
 * Sets the ten values for one recording, indexed from 1, while the settings array is indexed from
 * 0. Parameters 1-5 take their configured text, and 6-10 prompt the operator with that text as the
 * question. Each value is cut by CutParameterValue and checked with HasRefusedCharacter.
 */
#include "station/ProductParameters.h"

#include "core/Popups.h"
#include "core/ProductParameterRules.h"

namespace station {

namespace {
const QString kAttention = QStringLiteral("ATTENTION!");
} // namespace

ProductParameters::ProductParameters(
    const std::array<config::ProductParameter, config::kParameters>& settings, core::Popups& popups)
    : m_settings(settings), m_popups(popups)
{
}

bool ProductParameters::InitProductParameters(const std::function<bool()>& stopped)
{
    auto isStopped = [&stopped] { return stopped && stopped(); };
    // A refused fixed value returns false at once, because there is nothing to ask again.
    for (int n = 1; n <= 5; ++n) {
        const config::ProductParameter& p = m_settings[size_t(n - 1)];
        if (p.enableParameter == 0) {
            m_values[size_t(n)].clear();
            continue;
        }
        m_values[size_t(n)] = app::CutParameterValue(p.parameter);
        if (app::HasRefusedCharacter(m_values[size_t(n)])) {
            if (!isStopped())
                m_popups.MessagePopup(kAttention, app::ParameterRefusedMessage(n));
            return false;
        }
    }
    for (int n = 6; n <= config::kParameters; ++n) {
        const config::ProductParameter& p = m_settings[size_t(n - 1)];
        if (p.enableParameter == 0) {
            m_values[size_t(n)].clear();
            continue;
        }
        const QString question = app::CutParameterValue(p.parameter);
        // The loop prompts again after each refused answer and ends on an accepted answer or a
        // stop.
        for (;;) {
            if (isStopped())
                return false;
            // Cancel or Esc leaves the answer empty, which is accepted.
            QString answer;
            m_popups.PromptPopup(QStringLiteral("Insert Product Parameter"), question, answer,
                                 app::kParameterValueBytes);
            // The answer is cut like the fixed values, so both kinds are checked alike.
            m_values[size_t(n)] = app::CutParameterValue(answer);
            if (!app::HasRefusedCharacter(m_values[size_t(n)]))
                break;
            if (isStopped())
                return false;
            m_popups.MessagePopup(kAttention, app::ParameterRefusedMessage(n));
        }
    }
    return true;
}

} // namespace station
