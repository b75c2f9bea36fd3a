/*
 * Cuts at the first dot: "kick.v2.wav" gives "kick".
 */
#include "io/export_name.h"

namespace norv {

QString exportBaseName(const QString& shownName) {
    const qsizetype dot = shownName.indexOf('.');
    return dot < 0 ? shownName : shownName.left(dot);
}

}  // namespace norv
