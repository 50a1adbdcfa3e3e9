#include "station/Identification.h"

#include "core/Frame.h"
#include "io/SensorLink.h"

namespace station {

Identification::Identification(io::SensorLink& link, bool mayWrite, QObject* parent)
    : QObject(parent), m_link(link), m_mayWrite(mayWrite || link.transport() == core::Transport::Serial)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_link, &io::SensorLink::frameReady, this, &Identification::OnFrameReady);
}

bool Identification::Serial() const
{
    return m_link.transport() == core::Transport::Serial;
}

void Identification::start()
{
    if (m_running)
        return;
    m_running = true;
    m_awaiting = false;
    m_answer.clear();
    m_text.reset();
    // Stop the sensor sending on its own, and give it time to stop.
    if (m_mayWrite && (Serial() || m_link.isOpen())) {
        m_link.discardInput();
        m_link.discardOutput();
        m_link.send(comm::OrderFrame(comm::ORDER_AUTOSEND, 0));
    }
    m_timer.disconnect(this);
    connect(&m_timer, &QTimer::timeout, this, &Identification::SendIdentify);
    m_timer.start(kStopPauseMs);
}

void Identification::SendIdentify()
{
    m_timer.disconnect(this);
    // A TCP link that may not be written is not asked, and nothing is awaited.
    if (!Serial() && !(m_mayWrite && m_link.isOpen())) {
        Finish();
        return;
    }
    // Bytes from before the request (frames sent on the sensor's own, a late answer) are not the
    // answer.
    m_link.discardInput();
    m_link.discardOutput();
    connect(&m_timer, &QTimer::timeout, this, &Identification::Finish);
    m_timer.start(kAnswerWaitMs);
    m_awaiting = true;
    m_link.send(comm::OrderFrame(comm::ORDER_IDENTIFY));
}

void Identification::OnFrameReady()
{
    if (m_awaiting)
        Finish();
}

void Identification::Finish()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_timer.disconnect(this);
    const bool awaited = m_awaiting;
    m_awaiting = false;
    m_running = false;
    if (awaited) {
        if (Serial()) {
            // Whatever the queue holds is taken; only exactly 36 bytes make an answer.
            m_answer = m_link.takeAll();
            if (m_answer.size() == comm::kFrameBytes) {
                m_text = comm::IdentificationText(m_answer.constData());
                m_link.countFrameTaken(); // as a TCP answer counts
            }
        } else if (auto frame = m_link.takeFrame()) {
            m_answer = *frame;
            m_text = comm::IdentificationText(m_answer.constData());
        } else {
            m_answer = m_link.takeAll(); // the part that came
        }
        if (!m_text) {
            m_link.countTimeout();
            m_link.countDiscarded(m_answer.size()); // a piece of an answer, or more than one
        }
    }
    emit finished(m_text);
}

} // namespace station
