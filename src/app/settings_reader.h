// The strict reader of settings.json.
#pragma once

#include <string_view>
#include "base/result.h"
#include "model/settings.h"

namespace app {

// Exactly one JSON object; unknown keys are skipped, a repeated key, a missing required key, a
// value of the wrong type or range, an unknown enumeration name or text after the object fail
// the read. A token that unseals is returned plain; any other token value is taken as the
// token itself.
Result<PellmoraConfig> settings_from_json(std::string_view text);

}
