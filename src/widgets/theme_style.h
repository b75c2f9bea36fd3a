#pragma once
// The application's style sheet and palette, generated from the theme tokens.
#include "widgets/theme_tokens.h"

#include <QPalette>
#include <QString>

namespace norv {

QString buildStyleSheet(Theme theme);
QPalette buildPalette(Theme theme);

// The opacity of a control that cannot be used now. Besides the tokens, the
// palette holds the stroke (Midlight) and the brand (Shadow) at this opacity,
// so that a widget's own sheet can name every stroke colour it may take by
// palette role: such a sheet holds in both themes, and the widget takes the
// new colours as the switch re-polishes it, with no sheet of its own to set.
inline constexpr double kFadedOpacity = 0.3;

}  // namespace norv
