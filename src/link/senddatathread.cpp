#include "link/senddatathread.h"

#include "link/transfer.h"

#include <chrono>
#include <thread>

namespace talvex {

namespace {

#ifdef Q_OS_WIN
// A timed wait there ends about 2.5 ms late, which over a download's pauses
// adds up to a twentieth of its time: the end of each pause is watched on
// the clock instead.
constexpr std::chrono::milliseconds kPauseByClock{4};
#else
constexpr std::chrono::milliseconds kPauseByClock{0};
#endif

} // namespace

TSendDataThread::TSendDataThread(ByteLink& link, std::string data, QObject* parent)
    : QThread(parent), m_link(link), m_data(std::move(data))
{
}

TSendDataThread::~TSendDataThread()
{
    Stop();
    wait();
    // Pairs with the worker's last lock in run().
    std::lock_guard<std::mutex> lock(m_mutex);
}

void TSendDataThread::Stop()
{
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
        running = !m_finished && isRunning();
    }
    m_stopped.notify_all();
    if (running)
        m_link.Interrupt();
}

std::deque<std::pair<int, int>> TSendDataThread::TakeProgress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_progress, {});
}

bool TSendDataThread::Succeeded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished && m_success;
}

bool TSendDataThread::Pause(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopped.wait_until(lock, deadline - kPauseByClock, [this] { return m_stopRequested; }))
        return false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_stopRequested)
            return false;
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    return !m_stopRequested;
}

void TSendDataThread::run()
{
    TransferHooks hooks;
    hooks.progress = [this](int sent, int total) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_progress.emplace_back(sent, total);
        }
        emit Progress();
    };
    hooks.pause = [this](int milliseconds) { return Pause(milliseconds); };
    bool stopRequested = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stopRequested = m_stopRequested;
    }
    const bool success = !stopRequested && RunTransfer(m_link, m_data, hooks);
    m_data.clear();
    m_data.shrink_to_fit();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_success = success;
    }
    emit Completed();
    // The destructor takes this lock after the thread has ended: everything
    // above, the signal included, is ordered before the object goes.
    std::lock_guard<std::mutex> lock(m_mutex);
}

} // namespace talvex
