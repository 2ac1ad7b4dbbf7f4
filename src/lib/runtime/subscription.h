// Subscriptions: the long-running sources of messages that the current state asks for, and the
// tracker that starts and stops them as that list changes.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
#include "runtime/channel.h"
#include "runtime/clock.h"
#include "runtime/executor.h"
#include "runtime/task.h"
#include "runtime/window.h"

namespace runtime {

namespace detail {
    constexpr std::uint64_t fnv_offset = 14695981039346656037ull;
    constexpr std::uint64_t fnv_prime = 1099511628211ull;

    inline void hash_bytes(std::uint64_t& hash, const void* data, std::size_t size)
    {
        auto bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= fnv_prime;
        }
    }

    // Each key is hashed with its length (or width), so ("ab", "c") and ("a", "bc") differ.
    template <typename K> void hash_key(std::uint64_t& hash, const K& key)
    {
        if constexpr (std::is_convertible_v<const K&, std::string_view>) {
            std::string_view text(key);
            std::uint64_t size = text.size();
            hash_bytes(hash, &size, sizeof size);
            hash_bytes(hash, text.data(), text.size());
        } else if constexpr (std::is_enum_v<K>) {
            auto value = static_cast<std::int64_t>(key);
            hash_bytes(hash, &value, sizeof value);
        } else if constexpr (std::is_integral_v<K>) {
            auto value = static_cast<std::int64_t>(key);
            hash_bytes(hash, &value, sizeof value);
        } else if constexpr (std::is_floating_point_v<K>) {
            double value = key == 0 ? 0.0 : static_cast<double>(key);
            hash_bytes(hash, &value, sizeof value);
        } else {
            static_assert(sizeof(K) == 0, "identity() takes strings, numbers and enums");
        }
    }
}

// A hash of the keys (strings, numbers, enums), the same for equal keys; it does not depend on
// the run, though only equality within a run matters.
std::uint64_t identity(const auto&... keys)
{
    std::uint64_t hash = detail::fnv_offset;
    (detail::hash_key(hash, keys), ...);
    return hash;
}

// Given to the toolkit with each stream message. The stream counts the message as undelivered
// until the receipt is destroyed, which the toolkit does when it hands the message to update; so
// a stream of capacity N never has more than N messages waiting in the toolkit's queue, and a
// full stream makes its body wait, never the loop. Move-only.
class Receipt {
public:
    Receipt() = default;
    explicit Receipt(std::function<void()> release, std::function<bool()> stale)
        : m_release(std::move(release))
        , m_stale(std::move(stale))
    {
    }
    Receipt(Receipt&& other) noexcept
        : m_release(std::exchange(other.m_release, nullptr))
        , m_stale(std::exchange(other.m_stale, nullptr))
    {
    }
    Receipt& operator=(Receipt&& other) noexcept
    {
        if (this != &other) {
            release();
            m_release = std::exchange(other.m_release, nullptr);
            m_stale = std::exchange(other.m_stale, nullptr);
        }
        return *this;
    }
    ~Receipt() { release(); }

    // True when the stream that sent the message has since been stopped; the toolkit drops
    // such messages, since update no longer asked for their source.
    bool stale() const { return m_stale && m_stale(); }

    void release()
    {
        if (auto release = std::exchange(m_release, nullptr))
            release();
        m_stale = nullptr;
    }

private:
    std::function<void()> m_release;
    std::function<bool()> m_stale;
};

template <typename M> class Subscription {
public:
    using Message = M;
    using Body = std::function<void(Sender<M> out, std::stop_token stop)>;
    using Filter = std::function<std::optional<M>(const Event&)>;

    // A body on a worker; at most `capacity` of its messages are undelivered at a time.
    struct StreamRecipe {
        std::uint64_t identity;
        std::size_t capacity;
        Body body;
    };
    // Window events, turned into messages by `filter` on the main thread.
    struct EventRecipe {
        std::uint64_t identity;
        EventScope scope;
        Filter filter;
    };
    using Recipe = std::variant<StreamRecipe, EventRecipe>;

    Subscription() = default;

    static Subscription none() { return Subscription(); }

    static Subscription batch(std::vector<Subscription> items)
    {
        Subscription joined;
        for (Subscription& item : items)
            for (Recipe& recipe : item.m_recipes)
                joined.m_recipes.push_back(std::move(recipe));
        return joined;
    }

    // The body owns its resources and must end promptly once `stop` is requested: its blocking
    // waits have time-outs or take the token, and out.send() fails once stopped.
    static Subscription stream(std::uint64_t identity, std::size_t capacity, Body body)
    {
        return from_recipes({ StreamRecipe { identity, capacity, std::move(body) } });
    }

    static Subscription events(std::uint64_t identity, EventScope scope, Filter filter)
    {
        return from_recipes({ EventRecipe { identity, scope, std::move(filter) } });
    }

    // A timer: message() every `period` (at least 1 ms) on `clock`, which must outlive the
    // stream; the first tick comes one period after the start. A tick waits while the previous
    // one is undelivered, and the ticks missed meanwhile are skipped, not sent in a burst.
    static Subscription every(std::uint64_t identity, std::chrono::milliseconds period,
        std::function<M()> message, const Clock& clock = Clock::system())
    {
        return stream(identity, 1,
            [period = std::max(period, std::chrono::milliseconds(1)), message = std::move(message),
                &clock](Sender<M> out, std::stop_token stop) {
                auto next = clock.now() + period;
                while (clock.sleep_until(next, stop)) {
                    if (!out.send(message()))
                        return;
                    next += period;
                    while (next <= clock.now()) // ticks missed while waiting are skipped
                        next += period;
                }
            });
    }

    // Wraps every message with f; identities stay as they are.
    template <typename G> auto map(G f) && -> Subscription<std::invoke_result_t<G, M>>
    {
        using N = std::invoke_result_t<G, M>;
        using Target = Subscription<N>;
        auto shared = std::make_shared<G>(std::move(f));
        std::vector<typename Target::Recipe> recipes;
        recipes.reserve(m_recipes.size());
        for (Recipe& recipe : m_recipes) {
            if (auto* stream = std::get_if<StreamRecipe>(&recipe)) {
                recipes.push_back(typename Target::StreamRecipe { stream->identity,
                    stream->capacity,
                    [body = std::move(stream->body), shared](Sender<N> out, std::stop_token stop) {
                        body(map_sender<M>(std::move(out),
                                 [shared](M message) { return (*shared)(std::move(message)); }),
                            std::move(stop));
                    } });
            } else {
                auto& events = std::get<EventRecipe>(recipe);
                recipes.push_back(typename Target::EventRecipe { events.identity, events.scope,
                    [filter = std::move(events.filter), shared](
                        const Event& event) -> std::optional<N> {
                        std::optional<M> message = filter(event);
                        if (!message)
                            return std::nullopt;
                        return (*shared)(std::move(*message));
                    } });
            }
        }
        m_recipes.clear();
        return Target::from_recipes(std::move(recipes));
    }

    const std::vector<Recipe>& recipes() const { return m_recipes; }
    std::vector<Recipe> take_recipes() && { return std::move(m_recipes); }
    bool is_none() const { return m_recipes.empty(); }

    static Subscription from_recipes(std::vector<Recipe> recipes)
    {
        Subscription subscription;
        subscription.m_recipes = std::move(recipes);
        return subscription;
    }

private:
    std::vector<Recipe> m_recipes;
};

namespace detail {
    // What a running stream and its tracker share.
    template <typename M> struct StreamState {
        using Deliver = std::function<void(M, Receipt)>;

        std::mutex mutex;
        std::condition_variable_any changed;
        std::size_t capacity = 1;
        std::size_t undelivered = 0;
        std::stop_source stop;
        std::mutex delivering; // keeps one stream's messages in order when several threads send
        Deliver deliver;
        std::atomic<bool> finished = false;
    };

    template <typename M> class StreamSendCore final : public SendCore<M> {
    public:
        explicit StreamSendCore(std::shared_ptr<StreamState<M>> state)
            : m_state(std::move(state))
        {
        }
        bool send(M message) override { return put(std::move(message), Wait::Yes); }
        bool try_send(M message) override { return put(std::move(message), Wait::No); }
        bool is_closed() const override { return m_state->stop.stop_requested(); }

    private:
        enum class Wait { No, Yes };

        bool put(M message, Wait wait)
        {
            auto& state = *m_state;
            std::lock_guard order(state.delivering);
            {
                std::unique_lock lock(state.mutex);
                auto room = [&] { return state.undelivered < state.capacity; };
                if (wait == Wait::Yes)
                    state.changed.wait(lock, state.stop.get_token(), room);
                // Once stopped nothing more goes out, even where there would be room.
                if (state.stop.stop_requested() || !room())
                    return false;
                ++state.undelivered;
            }
            std::weak_ptr<StreamState<M>> weak = m_state;
            Receipt receipt(
                [weak] {
                    if (auto state = weak.lock()) {
                        {
                            std::lock_guard lock(state->mutex);
                            --state->undelivered;
                        }
                        state->changed.notify_all();
                    }
                },
                [weak] {
                    auto state = weak.lock();
                    return !state || state->stop.stop_requested();
                });
            state.deliver(std::move(message), std::move(receipt));
            return true;
        }

        std::shared_ptr<StreamState<M>> m_state;
    };

    // Counts the bodies still running, so that the tracker's destructor can wait for them.
    struct BodyCount {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t running = 0;
    };
}

// The toolkit owns one tracker and calls sync() after every update. New identities start their
// body on the executor; vanished ones are asked to stop and forgotten (the tracker does not wait
// for them); unchanged ones keep running, also when their body has ended by itself, so a stream
// is never restarted while its identity stays in the list. Event recipes are replaced on each
// sync and queried with dispatch(). sync() and dispatch() belong to the main thread.
//
// Back-pressure: deliver is called on the body's thread and must not block. With the
// (M, Receipt) form a message counts as undelivered until its receipt is destroyed; with the
// plain (M) form, until deliver returns.
template <typename M> class SubscriptionTracker {
public:
    SubscriptionTracker(Executor& executor, std::function<void(M, Receipt)> deliver)
        : m_executor(executor)
        , m_deliver(std::move(deliver))
        , m_bodies(std::make_shared<detail::BodyCount>())
    {
    }
    SubscriptionTracker(Executor& executor, std::function<void(M)> deliver)
        : SubscriptionTracker(executor,
            [deliver = std::move(deliver)](M message, Receipt) { deliver(std::move(message)); })
    {
    }
    SubscriptionTracker(const SubscriptionTracker&) = delete;
    SubscriptionTracker& operator=(const SubscriptionTracker&) = delete;

    // Stops every stream and waits for the bodies to end.
    ~SubscriptionTracker()
    {
        for (auto& [id, state] : m_streams)
            state->stop.request_stop();
        for (auto& state : m_stopping)
            state->stop.request_stop();
        std::unique_lock lock(m_bodies->mutex);
        m_bodies->changed.wait(lock, [&] { return m_bodies->running == 0; });
    }

    void sync(Subscription<M> wanted)
    {
        std::unordered_map<std::uint64_t, std::shared_ptr<detail::StreamState<M>>> kept;
        m_events.clear();
        for (auto& recipe : std::move(wanted).take_recipes()) {
            if (auto* events = std::get_if<typename Subscription<M>::EventRecipe>(&recipe)) {
                m_events.push_back(std::move(*events));
                continue;
            }
            auto& stream = std::get<typename Subscription<M>::StreamRecipe>(recipe);
            if (kept.contains(stream.identity))
                continue; // the same source twice in one list runs once
            if (auto running = m_streams.find(stream.identity); running != m_streams.end()) {
                kept.emplace(stream.identity, std::move(running->second));
                m_streams.erase(running);
            } else {
                kept.emplace(stream.identity, start(std::move(stream)));
            }
        }
        for (auto& [id, state] : m_streams) {
            state->stop.request_stop();
            m_stopping.push_back(std::move(state));
        }
        m_streams = std::move(kept);
        std::erase_if(m_stopping, [](const auto& state) { return state->finished.load(); });
    }

    // The messages of the event listeners for one event, in the order of the list; a captured
    // event reaches only the listeners of EventScope::All.
    std::vector<M> dispatch(const Event& event, bool captured) const
    {
        std::vector<M> messages;
        for (const auto& listener : m_events) {
            if (captured && listener.scope == EventScope::Uncaptured)
                continue;
            if (auto message = listener.filter(event))
                messages.push_back(std::move(*message));
        }
        return messages;
    }

    // Streams in the current list whose body has not ended.
    std::size_t running() const
    {
        std::size_t count = 0;
        for (const auto& [id, state] : m_streams)
            count += state->finished.load() ? 0 : 1;
        return count;
    }
    bool is_running(std::uint64_t identity) const
    {
        auto found = m_streams.find(identity);
        return found != m_streams.end() && !found->second->finished.load();
    }
    // Identities of the streams in the current list, ended or not.
    bool has_stream(std::uint64_t identity) const { return m_streams.contains(identity); }
    std::size_t event_listeners() const { return m_events.size(); }

private:
    std::shared_ptr<detail::StreamState<M>> start(typename Subscription<M>::StreamRecipe recipe)
    {
        auto state = std::make_shared<detail::StreamState<M>>();
        state->capacity = std::max<std::size_t>(recipe.capacity, 1);
        state->deliver = m_deliver;
        {
            std::lock_guard lock(m_bodies->mutex);
            ++m_bodies->running;
        }
        m_executor.post([state, body = std::move(recipe.body), bodies = m_bodies]() {
            try {
                body(Sender<M>(std::make_shared<detail::StreamSendCore<M>>(state)),
                    state->stop.get_token());
            } catch (const std::exception& error) {
                std::fprintf(stderr, "A stream ended with an error: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "A stream ended with an unknown error\n");
            }
            state->finished = true;
            std::lock_guard lock(bodies->mutex);
            --bodies->running;
            bodies->changed.notify_all();
        });
        return state;
    }

    Executor& m_executor;
    std::function<void(M, Receipt)> m_deliver;
    std::shared_ptr<detail::BodyCount> m_bodies;
    std::unordered_map<std::uint64_t, std::shared_ptr<detail::StreamState<M>>> m_streams;
    std::vector<std::shared_ptr<detail::StreamState<M>>> m_stopping;
    std::vector<typename Subscription<M>::EventRecipe> m_events;
};

}
