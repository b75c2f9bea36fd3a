#pragma once
// A container that paints itself in the theme's colours: a fill, and a 1 px
// line along the edges asked for. It takes no look from the style sheet, so a
// theme switch restyles nothing of it and only repaints it.
#include <QWidget>

#include "widgets/theme_tokens.h"

namespace norv {

class ThemePanel : public QWidget {
public:
    explicit ThemePanel(Token fill, Qt::Edges lines = {}, Token line = Token::Stroke1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Token fill_;
    Qt::Edges lines_;
    Token line_;
};

}  // namespace norv
