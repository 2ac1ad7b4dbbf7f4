// Reading translation resources in the Fluent syntax.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "base/result.h"
#include "fluent/ast.h"

namespace fluent {

struct SyntaxError {
    int line = 0; // 1-based
    int column = 0; // 1-based, in characters
    std::string message;

    // "line 3, column 7: expected '}' to close the placeable"
    std::string text() const;
};

struct ParseOutcome {
    Resource resource; // the entries that parsed; broken ones are left out
    std::vector<SyntaxError> errors;
};

// Reads every entry and reports every broken one, each by where its first fault lies.
ParseOutcome parse(std::string_view text);

// Refuses the whole resource when any entry is broken; the error lists every fault, one a line.
Result<Resource> parse_resource(std::string_view text);

}
