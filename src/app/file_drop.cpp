/*
 * Lets files be dragged onto the window by filtering its events, and hands dropped ones to
 * openFiles(). The waveform is highlighted while a usable drag is over the window, and a leave or
 * a drop ends that.
 */
#include "app/file_drop.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "app/file_opening.h"
#include "editor/waveform/waveform_section.h"

namespace norv {

// Skips web addresses, folders and paths that do not exist, and keeps the order of the rest; null
// data gives an empty list.
QStringList droppableFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile()) files << path;
    }
    return files;
}

FileDropTarget::FileDropTarget(QWidget* window, WaveformSection* waveform)
    : QObject(window), window_(window), waveform_(waveform) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return false;
    if (watched != window_) return false;
    // Handled before the cast below, since a leave event is not a QDropEvent and carries no data.
    if (type == QEvent::DragLeave) {
        waveform_->setDropHighlight(false);
        return false;
    }
    // Enter and move events derive from QDropEvent, so one cast serves all three.
    auto* drag = static_cast<QDropEvent*>(event);
    const QStringList files = droppableFiles(drag->mimeData());
    if (files.isEmpty()) {
        // Nothing here can be opened: refused over the whole window.
        drag->ignore();
        if (type == QEvent::Drop) waveform_->setDropHighlight(false);
        return true;
    }
    drag->acceptProposedAction();
    if (type == QEvent::Drop) {
        waveform_->setDropHighlight(false);
        openFiles(files, window_->width());
    } else {
        waveform_->setDropHighlight(true);
    }
    return true;
}

}  // namespace norv
