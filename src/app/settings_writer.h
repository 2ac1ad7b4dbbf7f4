// The writer of settings.json, in its one exact pretty form.
#pragma once

#include <string>
#include "model/settings.h"

namespace app {

// Two-space indentation, one field a line in file order, the token sealed.
std::string settings_to_json(const PellmoraConfig&);

}
