// Runs GoogleTest inside the program's own application object, offscreen.
#include <gtest/gtest.h>

#include "app/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    rw::ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
