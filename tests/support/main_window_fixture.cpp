/*
 * Reads the enabled state of the frame panel's four buttons into a StoreButtons value, in the
 * struct's field order, for tests to compare.
 */
#include "main_window_fixture.h"

#include <QToolButton>

#include "store/frame_panel.h"

namespace rw::test {

StoreButtons storeButtons(const ui::MainWindow& window) {
    const ui::FramePanel* p = window.framePanel();
    return {p->removeMarkedButton()->isEnabled(), p->removeAllButton()->isEnabled(),
            p->printButton()->isEnabled(), p->saveAllButton()->isEnabled()};
}

}  // namespace rw::test
