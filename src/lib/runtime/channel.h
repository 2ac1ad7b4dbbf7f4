// Bounded channels between threads: many senders, one receiver.
//
// A sender waits while the channel is full, so a producer can never run ahead of its consumer by
// more than the capacity. Senders are cheap to copy and share one channel; the channel closes
// for the receiver once every sender is gone and the queue is empty, and for the senders once
// the receiver is gone or the channel's stop token is requested.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace runtime {

namespace detail {
    // Where a sender's values go: a channel, a subscription's delivery, or another sender
    // through a conversion.
    template <typename T> class SendCore {
    public:
        virtual ~SendCore() = default;
        virtual bool send(T value) = 0;
        virtual bool try_send(T value) = 0;
        virtual bool is_closed() const = 0;
    };

    template <typename T> struct ChannelState {
        std::mutex mutex;
        std::condition_variable_any changed;
        std::deque<T> queue;
        std::size_t capacity = 1;
        bool senders_gone = false;
        bool receiver_gone = false;
        std::stop_token stop;
    };

    // One per channel, shared by every copy of its senders: when the last copy goes, the
    // receiver learns that nothing more will come.
    template <typename T> class ChannelSendCore final : public SendCore<T> {
    public:
        explicit ChannelSendCore(std::shared_ptr<ChannelState<T>> state)
            : m_state(std::move(state))
        {
        }
        ~ChannelSendCore() override
        {
            {
                std::lock_guard lock(m_state->mutex);
                m_state->senders_gone = true;
            }
            m_state->changed.notify_all();
        }
        bool send(T value) override
        {
            std::unique_lock lock(m_state->mutex);
            auto& state = *m_state;
            state.changed.wait(lock, state.stop,
                [&] { return state.receiver_gone || state.queue.size() < state.capacity; });
            // Once stopped nothing more goes in, even where there would be room.
            if (state.receiver_gone || state.stop.stop_requested()
                || state.queue.size() >= state.capacity)
                return false;
            state.queue.push_back(std::move(value));
            lock.unlock();
            state.changed.notify_all();
            return true;
        }
        bool try_send(T value) override
        {
            std::unique_lock lock(m_state->mutex);
            auto& state = *m_state;
            if (state.receiver_gone || state.stop.stop_requested()
                || state.queue.size() >= state.capacity)
                return false;
            state.queue.push_back(std::move(value));
            lock.unlock();
            state.changed.notify_all();
            return true;
        }
        bool is_closed() const override
        {
            std::lock_guard lock(m_state->mutex);
            return m_state->receiver_gone || m_state->stop.stop_requested();
        }

    private:
        std::shared_ptr<ChannelState<T>> m_state;
    };
}

template <typename T> class Sender {
public:
    using Value = T;

    Sender() = default; // sends nothing: every send fails
    explicit Sender(std::shared_ptr<detail::SendCore<T>> core)
        : m_core(std::move(core))
    {
    }

    // Waits while the channel is full; false once the receiver is gone or the stop was
    // requested (the value is then dropped).
    bool send(T value) { return m_core && m_core->send(std::move(value)); }
    // Never waits: false when the channel is full or closed.
    bool try_send(T value) { return m_core && m_core->try_send(std::move(value)); }
    // True once no send can succeed any more.
    bool is_closed() const { return !m_core || m_core->is_closed(); }

private:
    std::shared_ptr<detail::SendCore<T>> m_core;
};

namespace detail {
    template <typename T, typename U, typename F> class MappedSendCore final : public SendCore<T> {
    public:
        MappedSendCore(Sender<U> target, F convert)
            : m_target(std::move(target))
            , m_convert(std::move(convert))
        {
        }
        bool send(T value) override { return m_target.send(U(m_convert(std::move(value)))); }
        bool try_send(T value) override
        {
            return m_target.try_send(U(m_convert(std::move(value))));
        }
        bool is_closed() const override { return m_target.is_closed(); }

    private:
        Sender<U> m_target;
        F m_convert;
    };
}

// A sender of T whose values reach `target` as convert(value).
template <typename T, typename U, typename F> Sender<T> map_sender(Sender<U> target, F convert)
{
    return Sender<T>(
        std::make_shared<detail::MappedSendCore<T, U, F>>(std::move(target), std::move(convert)));
}

template <typename T> class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state)
        : m_state(std::move(state))
    {
    }
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept
    {
        close();
        m_state = std::move(other.m_state);
        return *this;
    }
    ~Receiver() { close(); }

    // Never waits.
    std::optional<T> try_receive()
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        return pop(lock);
    }

    // Waits up to `timeout` for a value; nullopt on time-out or once the channel is closed.
    std::optional<T> receive_for(std::chrono::milliseconds timeout)
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        auto& state = *m_state;
        state.changed.wait_for(
            lock, timeout, [&] { return !state.queue.empty() || state.senders_gone; });
        return pop(lock);
    }

    // Waits for a value until the channel is closed or `stop` is requested.
    std::optional<T> receive(std::stop_token stop = {})
    {
        if (!m_state)
            return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        auto& state = *m_state;
        state.changed.wait(lock, stop, [&] { return !state.queue.empty() || state.senders_gone; });
        return pop(lock);
    }

    // True once every sender is gone and nothing is left to take.
    bool is_closed() const
    {
        if (!m_state)
            return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->senders_gone && m_state->queue.empty();
    }

    std::size_t size() const
    {
        if (!m_state)
            return 0;
        std::lock_guard lock(m_state->mutex);
        return m_state->queue.size();
    }

private:
    std::optional<T> pop(std::unique_lock<std::mutex>& lock)
    {
        auto& state = *m_state;
        if (state.queue.empty())
            return std::nullopt;
        std::optional<T> value(std::move(state.queue.front()));
        state.queue.pop_front();
        lock.unlock();
        state.changed.notify_all();
        return value;
    }

    void close()
    {
        if (!m_state)
            return;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->receiver_gone = true;
            m_state->queue.clear();
        }
        m_state->changed.notify_all();
        m_state.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> m_state;
};

// A channel holding at most `capacity` values (at least one). Requesting `stop` fails the
// senders' pending and later sends, so a producer waiting on a full channel ends promptly.
template <typename T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity, std::stop_token stop = {})
{
    auto state = std::make_shared<detail::ChannelState<T>>();
    state->capacity = std::max<std::size_t>(capacity, 1);
    state->stop = std::move(stop);
    return { Sender<T>(std::make_shared<detail::ChannelSendCore<T>>(state)),
        Receiver<T>(std::move(state)) };
}

}
