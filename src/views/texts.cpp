#include "views/texts.h"

namespace views {

std::vector<std::string> fixed_texts()
{
    return {
        // Player bars and the move-class badge.
        "\U0001F916 \U0001F4D6 \U0001F30D \U0001F464 \u2605 \u2713 \u2717 ?? ?! !!",
        // Update page and report dashboard.
        "\U0001F680 Update Available! Download Update Now Later",
        "\U0001F4CA Master Chess Analytics Dashboard \u274C Close Dashboard",
        "\U0001F4BE Save IDs \U0001F680 Generate Master Report \u23F3 Analyzing Data...",
    };
}

}
