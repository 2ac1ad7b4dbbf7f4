// The right column of the main screen: the page picker, the engine box while the engine has an
// evaluation, and the chosen page; in the Course mode the trainer panel alone.
#pragma once

#include <string>
#include "model/message.h"
#include "model/state.h"
#include "toolkit/element.h"
#include "views/main_view.h"

namespace views {

// The evaluation as the engine box shows it, and whether it is shown in the winning colour.
struct ShownEvaluation {
    std::string text;
    bool good = false;
};
ShownEvaluation shown_evaluation(const std::string& eval_text);

toolkit::Element<app::Message> page_picker(views::PanelTab selected);
toolkit::Element<app::Message> engine_box(const app::AppState&);

}
