// Results of fallible steps: a value, or an error that says what went wrong and where.
#pragma once

#include <string>
#include <tl/expected.hpp>

struct Error {
    std::string message;
    std::string where; // a file, a line, a field: whatever locates the fault; may be empty

    // "where: message", or the message alone.
    std::string text() const;
    bool operator==(const Error&) const = default;
};

template <typename T> using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> fail(std::string message, std::string where = {})
{
    return tl::unexpected<Error>(Error { std::move(message), std::move(where) });
}
