// Runs GoogleTest inside a QCoreApplication: the graph posts its notifications
// to the event loop of the thread that owns it. `media_tests --make-clips DIR`
// makes the clips the tests share, once per test run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string_view>

#include "test_clips.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--make-clips") {
        return rw::test::MakeAllClips(argv[2]) ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
