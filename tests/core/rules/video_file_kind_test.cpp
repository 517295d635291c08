/*
 * Checks that video files are recognised by the final extension of the path, in any letter case.
 * It also checks that every pattern in the first entry of the open-video dialog's filter passes
 * that same check, in lower and in upper case.
 */
#include "core/rules/video_file_kind.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace rw {
namespace {

TEST(VideoFileKindTest, VideosAreTheFilesTheOpenVideoDialogLists) {
    // A dot in a folder name does not count as an extension. A name that is only ".avi" does not
    // count as a video, and neither does an extension followed by another one.
    const struct {
        const char* path;
        bool video;
    } cases[] = {
        {"/v/clip.avi", true},       {"/v/CLIP.MP4", true},    {"/v/a.b/talk.wmv", true},
        {"/v/dvd.VOB", true},        {"/v/stream.m2ts", true}, {"/v/photo.png", false},
        {"/v/anim.gif", false},      {"/v/notes.txt", false},  {"/v/no-extension", false},
        {"/v/clip.avi.part", false}, {"/v/.avi", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasVideoExtension(c.path), c.video) << c.path;
    }

    // Every pattern of the dialog's "Video files" entry, in either case.
    const std::string filter = VideoOpenFilter();
    const std::string first = filter.substr(0, filter.find(";;"));
    ASSERT_TRUE(first.starts_with("Video files (") && first.ends_with(")")) << first;
    // "Video files (" is 13 characters, so this cuts that prefix and the closing parenthesis. For
    // example, "Video files (*.avi *.mp4)" gives "*.avi *.mp4".
    std::istringstream patterns(first.substr(13, first.size() - 14));
    int count = 0;
    for (std::string pattern; patterns >> pattern; ++count) {
        ASSERT_TRUE(pattern.starts_with("*.")) << pattern;
        // Keeps the dot, so "*.avi" becomes ".avi" and the path tested is "/v/clip.avi".
        const std::string extension = pattern.substr(1);
        EXPECT_TRUE(HasVideoExtension("/v/clip" + extension)) << pattern;
        std::string upper = extension;
        for (char& ch : upper) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        EXPECT_TRUE(HasVideoExtension("/v/CLIP" + upper)) << pattern;
    }
    // Stops an empty pattern list from passing the loop above without checking anything.
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace rw
