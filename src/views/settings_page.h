// The settings page of the right panel: paths, token, board appearance, language, the two
// number boxes and Save with its status line.
#pragma once

#include "model/message.h"
#include "model/settings_tab.h"
#include "toolkit/element.h"

namespace views {

inline constexpr toolkit::Color status_success_color = toolkit::Color::rgb(0.12f, 0.58f, 0.23f);
inline constexpr toolkit::Color status_error_color = toolkit::Color::rgb(0.80f, 0.16f, 0.12f);

toolkit::Element<app::Message> settings_page(const app::SettingsTab&);

}
