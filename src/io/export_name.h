#pragma once
// The base of every exported file's name.
#include <QString>

namespace norv {

// The shown sample name up to its first "." (all of it when it has none).
QString exportBaseName(const QString& shownName);

}  // namespace norv
