/*
 * Renders an error as one line, its location first when known.
 */
#include "base/result.h"

std::string Error::text() const
{
    return where.empty() ? message : where + ": " + message;
}
