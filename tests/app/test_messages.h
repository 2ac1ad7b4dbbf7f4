// One message of each kind, in kind order, for tests that go through every kind.
#pragma once

#include <utility>
#include <vector>
#include "model/message.h"

namespace app_test {
template <std::size_t... I> std::vector<app::Message> messages_of_kinds(std::index_sequence<I...>)
{
    return { app::Message(std::variant_alternative_t<I, app::Message::Kind> {})... };
}

inline std::vector<app::Message> one_message_of_each_kind()
{
    return messages_of_kinds(std::make_index_sequence<app::message_kind_count>());
}
}
