#include "editor/slice_list/slice_list_panel.h"

#include <QBoxLayout>
#include <QLabel>

#include "editor/slice_list/slice_entry.h"
#include "editor/slice_params.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {
constexpr int kEntrySpacing = 8;
}  // namespace

SliceListPanel::SliceListPanel() {
    setObjectName("rightColumn");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = makeContainer("editorRight", "sideColumn", false, 10);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(12, 16, 12, 12);
    column->addWidget(makeSectionTitle("Slices"));
    list_ = makeContainer("slicesList", nullptr, false, kEntrySpacing);
    column->addWidget(list_);
    column->addStretch(1);
    content->setAutoFillBackground(false);  // the content's own style paints it
    setWidget(content);

    followChanges(this, {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::SliceSettings},
                  [this](Change) { rebuild(); });
}

void SliceListPanel::rebuild() {
    auto* column = static_cast<QBoxLayout*>(list_->layout());
    const auto count = state.slices.size();
    while (entries_.size() > count) {
        // Possibly the entry whose Delete button is reporting its click.
        SliceEntry* gone = entries_.back();
        entries_.pop_back();
        column->removeWidget(gone);
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SliceEntryLook look = sliceEntryLook(state, static_cast<int>(i));
        if (i < entries_.size()) {
            entries_[i]->present(look);
            continue;
        }
        auto* entry = new SliceEntry(static_cast<int>(i), list_);
        entry->present(look);
        column->addWidget(entry);
        entry->show();
        entries_.push_back(entry);
    }
}

}  // namespace norv
