#include "main_window_fixture.h"

#include <QToolButton>

#include "store/frame_panel.h"

namespace rw::test {

StoreButtons storeButtons(const ui::MainWindow& window) {
    const ui::FramePanel* p = window.framePanel();
    return {p->SpeedButton1()->isEnabled(), p->SpeedButton114()->isEnabled(),
            p->SpeedButton5()->isEnabled(), p->SpeedButton115()->isEnabled()};
}

}  // namespace rw::test
