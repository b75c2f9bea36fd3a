#pragma once
// Files dropped anywhere on the window open as files named on the command
// line do (see file_opening.h). While a drag that carries at least one local
// file hovers over the window, the drop is offered and the waveform area is
// highlighted; a drag of anything else (a folder, a web address, text) is
// refused and a drop of it does nothing. No control inside the window takes
// drops itself, so every drag over the window reaches the window.
#include <QObject>
#include <QStringList>

class QMimeData;

namespace norv {

class WaveformSection;

// The local files among what is dragged, in order; folders are left out.
QStringList droppableFiles(const QMimeData* data);

class FileDropTarget : public QObject {
public:
    // Takes the drags over `window` (made to accept drops); `waveform` shows the highlight.
    FileDropTarget(QWidget* window, WaveformSection* waveform);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    WaveformSection* waveform_;
};

}  // namespace norv
