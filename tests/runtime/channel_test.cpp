/*
 * Exercises a bounded channel from both ends: sends that wait for room, receives that wait for a
 * value, and the ways either side learns that the other is gone. Tests that need a blocked call
 * run it on a second thread with its own copy of the sender. The outcome does not depend on
 * whether that thread is already waiting when the test thread acts.
 */
#include "runtime/channel.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace std::chrono_literals;

TEST(Channel, FullChannelMakesTheSenderWaitUntilOneIsTaken)
{
    auto [sender, receiver] = runtime::channel<int>(2);
    EXPECT_TRUE(sender.send(1));
    EXPECT_TRUE(sender.send(2));
    EXPECT_FALSE(sender.try_send(3)); // full: the value does not fit

    std::promise<void> third_sent;
    std::thread producer([&, sender = sender]() mutable {
        EXPECT_TRUE(sender.send(3));
        third_sent.set_value();
    });
    auto sent = third_sent.get_future();
    // Taking 1 frees one of the two slots and lets the third send through. The wait that follows
    // makes sure that 3 is queued before the calls below, which do not wait for a value.
    EXPECT_EQ(receiver.try_receive(), 1);
    sent.wait();
    producer.join();
    EXPECT_EQ(receiver.try_receive(), 2);
    EXPECT_EQ(receiver.try_receive(), 3);
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(Channel, StopWakesAWaitingSender)
{
    std::stop_source stop;
    auto [sender, receiver] = runtime::channel<int>(1, stop.get_token());
    ASSERT_TRUE(sender.send(1));
    auto blocked
        = std::async(std::launch::async, [sender = sender]() mutable { return sender.send(2); });
    stop.request_stop();
    // The stop may come before or during the send. The channel is full in both cases, so the
    // result is false.
    EXPECT_FALSE(blocked.get());
    EXPECT_TRUE(sender.is_closed());
    EXPECT_EQ(receiver.try_receive(), 1); // room again, but the stop holds
    EXPECT_FALSE(sender.send(3));
    EXPECT_FALSE(sender.try_send(4));
    EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST(Channel, DroppedReceiverFailsWaitingAndLaterSends)
{
    auto [sender, receiver] = runtime::channel<std::string>(1);
    ASSERT_TRUE(sender.send("a"));
    auto blocked
        = std::async(std::launch::async, [sender = sender]() mutable { return sender.send("b"); });
    {
        // The local takes over the receiver and destroys it at the closing brace, while the
        // channel is still full.
        auto gone = std::move(receiver);
    }
    EXPECT_FALSE(blocked.get());
    EXPECT_FALSE(sender.send("c"));
    EXPECT_TRUE(sender.is_closed());
}

TEST(Channel, ReceiverSeesTheEndOnlyAfterTheLastValue)
{
    auto [sender, receiver] = runtime::channel<int>(4);
    auto copy = sender;
    ASSERT_TRUE(sender.send(1));
    ASSERT_TRUE(copy.send(2));
    {
        auto gone = std::move(sender);
    }
    EXPECT_FALSE(receiver.is_closed()); // a copy still lives
    {
        auto gone = std::move(copy);
    }
    EXPECT_FALSE(receiver.is_closed()); // values are left
    EXPECT_EQ(receiver.receive_for(1s), 1);
    EXPECT_EQ(receiver.receive(), 2);
    EXPECT_TRUE(receiver.is_closed());
    // Closed: no wait at all, whatever the time-out.
    EXPECT_EQ(receiver.receive_for(std::chrono::hours(1)), std::nullopt);
    EXPECT_EQ(receiver.receive(), std::nullopt);
}

TEST(Channel, ReceiveWaitsForAValueFromAnotherThread)
{
    auto [sender, receiver] = runtime::channel<int>(1);
    std::thread producer([sender = sender]() mutable { sender.send(42); });
    EXPECT_EQ(receiver.receive(), 42);
    producer.join();
    // The outer sender is still alive, so this empty result is a time-out and not the end of the
    // channel.
    EXPECT_EQ(receiver.receive_for(0ms), std::nullopt);
}

TEST(Channel, MappedSenderConvertsIntoItsTarget)
{
    auto [sender, receiver] = runtime::channel<std::string>(1);
    auto numbers
        = runtime::map_sender<int>(sender, [](int value) { return std::to_string(value); });
    EXPECT_TRUE(numbers.send(7));
    EXPECT_FALSE(numbers.try_send(8)); // the target is full
    EXPECT_EQ(receiver.try_receive(), "7");
    {
        auto gone = std::move(receiver);
    }
    // The mapped sender reports the state of its target, here one whose receiver is gone.
    EXPECT_TRUE(numbers.is_closed());
    EXPECT_FALSE(numbers.send(9));
}

TEST(Channel, DefaultSenderSendsNothing)
{
    runtime::Sender<int> nobody;
    // A sender without a channel acts as a closed one, so the call returns at once.
    EXPECT_FALSE(nobody.send(1));
    EXPECT_TRUE(nobody.is_closed());
}
