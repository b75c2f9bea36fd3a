#pragma once
// The application's style sheet and palette, generated from the theme tokens.
#include "widgets/theme_tokens.h"

#include <QPalette>
#include <QString>

namespace norv {

QString buildStyleSheet(Theme theme);
QPalette buildPalette(Theme theme);

// The opacity of a control that cannot be used now.
inline constexpr double kFadedOpacity = 0.3;

}  // namespace norv
