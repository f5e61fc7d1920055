// The coalescing of refresh requests.
#include "RefreshCoalescer.h"

#include "DbError.h"
#include "EngineConditions.h"

namespace kvl {

RefreshCoalescer::RefreshCoalescer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // With a single-shot timer of interval zero, the refresh waits for the event loop, so every
    // request made during the same pass of handlers ends in one run.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RefreshCoalescer::run);
}

void RefreshCoalescer::request(std::function<void()> refresh)
{
    // A newer request replaces the pending one, and a running timer is not restarted, so only the
    // latest refresh runs.
    m_pending = std::move(refresh);
    if (!m_timer.isActive())
        m_timer.start();
}

void RefreshCoalescer::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    run();
}

void RefreshCoalescer::cancel()
{
    m_timer.stop();
    m_pending = nullptr;
}

void RefreshCoalescer::run()
{
    // The pending refresh is taken out and reset first, so a request made from inside the refresh
    // is kept for a later run.
    const std::function<void()> refresh = std::move(m_pending);
    m_pending = nullptr;
    if (!refresh)
        return;
    try {
        refresh();
    } catch (const DbError &e) {
        emit failed(UserText(e));
    } catch (const std::exception &e) {
        emit failed(QString::fromUtf8(e.what()));
    }
}

} // namespace kvl
