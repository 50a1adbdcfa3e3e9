// The product parameters of a recording: parameters 1-5 are the configured texts, parameters 6-10
// are asked at every start (the configured text is the question). Their values become parts of
// the data file names and stand in the file headers and the monitoring report; they keep their
// contents until the next start.
#pragma once

#include "core/ConfigModel.h"

#include <QString>
#include <array>
#include <functional>

namespace core {
class Popups;
}

namespace station {

class ProductParameters {
public:
    // `settings` is the settings model's part; both outlive this object.
    ProductParameters(const std::array<config::ProductParameter, config::kParameters>& settings,
                      core::Popups& popups);

    // Sets the ten values of this recording from the settings, asking parameters 6-10. False when a
    // fixed parameter holds a refused sign (the operator has been told; values before it are new,
    // it holds its refused text, those after it keep their old values), or when `stopped` says the
    // start was stopped before a question was due (then nothing more is asked or said).
    bool InitProductParameters(const std::function<bool()>& stopped = {});

    // Value of parameter n (1-10).
    const QString& value(int n) const { return m_values.at(size_t(n)); }
    // All ten, [1..10] ([0] unused), as the file naming and headers take them.
    const std::array<QString, config::kParameters + 1>& values() const { return m_values; }
    void setValue(int n, const QString& text) { m_values.at(size_t(n)) = text; }

private:
    const std::array<config::ProductParameter, config::kParameters>& m_settings;
    core::Popups& m_popups;
    std::array<QString, config::kParameters + 1> m_values;
};

} // namespace station
