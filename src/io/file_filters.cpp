/*
 * Joins the extensions as patterns; an empty list becomes "*", so the filter matches every file.
 */
#include "io/file_filters.h"

namespace norv {

QString nameFilterText(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& ext : filter.extensions) patterns << "*." + ext;
    if (patterns.isEmpty()) patterns << "*";
    return filter.name + " (" + patterns.join(' ') + ")";
}

}  // namespace norv
