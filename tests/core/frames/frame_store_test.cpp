/*
 * Tests FrameStore, which keeps an ordered list of frames in a work folder. Each frame has an id,
 * a caption and a thumbnail, and its picture is kept in a file named after its id with ".zek". Ids
 * only grow and are never reused. A RecordingObserver logs each change notification together with
 * the store's count at that moment, showing whether the list had already changed when the observer
 * was called. The tests run sequences of appends, removals and selections; they check bad indexes
 * and failing writes, which must change nothing, and restoring frames that a crashed run left
 * behind.
 */
#include "core/frames/frame_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/ops/thumbnail.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Logs each observer callback with the store's count at the time, so a test can tell "about to"
// calls, which come before the list changes, from the calls that come after.
class RecordingObserver : public FrameStoreObserver {
public:
    // Holds a reference, so the store must outlive the observer.
    explicit RecordingObserver(const FrameStore& store) : store_(store) {}

    // Each event with the store's count at the time, which a view model relies on.
    Strings events;

    void framesAboutToBeInserted(int first, int last) override {
        record("aboutToInsert " + std::to_string(first) + "-" + std::to_string(last));
    }
    void framesInserted() override { record("inserted"); }
    void framesAboutToBeRemoved(int first, int last) override {
        record("aboutToRemove " + std::to_string(first) + "-" + std::to_string(last));
    }
    void framesRemoved() override { record("removed"); }
    void thumbnailChanged(int index) override { record("thumbnail " + std::to_string(index)); }

private:
    void record(const std::string& event) {
        events.push_back(event + " (count " + std::to_string(store_.count()) + ")");
    }
    const FrameStore& store_;
};

// dir_ is declared before store_, so the folder exists when store_ is built and is still there
// when store_ is destroyed.
class FrameStoreTest : public testing::Test {
protected:
    fs::path folder() const { return dir_.path(); }

    test::TempDir dir_;
    FrameStore store_{dir_.path()};
};

TEST_F(FrameStoreTest, AppendWritesTheFrameFileAndKeepsAThumbnail) {
    const Image picture = test::PatternImage(400, 300);
    // Appends return the new frame's index, and ids start at 0.
    EXPECT_EQ(store_.AppendFrame(picture, 96, "first"), 0);
    EXPECT_EQ(store_.AppendFrame(test::PatternImage(2, 2), 72, "second"), 1);

    EXPECT_EQ(store_.frameFile(0), folder() / "0.zek");
    // frameFileOfId only builds a path; no frame with id 7 has to exist.
    EXPECT_EQ(store_.frameFileOfId("7"), folder() / "7.zek");
    const FrameFileData read = ReadFrameFile(folder() / "0.zek");
    EXPECT_EQ(read.image, picture);
    EXPECT_EQ(read.dpi, 96);
    EXPECT_EQ(ReadFrameFile(folder() / "1.zek").dpi, 72);

    // A 400 x 300 picture shrinks by the same factor on both sides into 128 x 96.
    EXPECT_EQ(store_.thumbnail(0).width(), 128);
    EXPECT_EQ(store_.thumbnail(0).height(), 96);
    EXPECT_EQ(store_.thumbnail(0), MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight));
    // A picture smaller than the box is kept as its own thumbnail.
    EXPECT_EQ(store_.thumbnail(1), test::PatternImage(2, 2));
    EXPECT_EQ(store_.caption(1), "second");
    // The folder holds exactly the frame files and nothing else, such as temporary files.
    EXPECT_EQ(test::EntryNames(folder()), (std::set<std::string>{"0.zek", "1.zek"}));
}

// One step of a sequence. index and editorShowing are used only by the kinds that take them.
struct Op {
    // DeleteFileBehindTheStore removes a frame file without telling the store, standing for a file
    // that disappeared on its own.
    enum Kind { Append, Remove, RemoveAll, Select, DeleteFileBehindTheStore } kind;
    int index = 0;
    bool editorShowing = false;
};

Op Append() {
    return {Op::Append};
}
Op Remove(int index, bool editorShowing) {
    return {Op::Remove, index, editorShowing};
}
Op RemoveAllFrames() {
    return {Op::RemoveAll};
}
Op Select(int index, bool editorShowing) {
    return {Op::Select, index, editorShowing};
}
Op DeleteFileOf(int index) {
    return {Op::DeleteFileBehindTheStore, index};
}

// The state expected after running ops on an empty store.
struct SequenceCase {
    const char* name;
    std::vector<Op> ops;
    Strings ids;
    Strings captions;
    // The id the next append will get; it stays above every id ever given out.
    int nextFrameId;
    // -1 means no current frame.
    int currentFrameIndex;
    Strings absentFiles;  // besides these, exactly the files of `ids` exist
};

// Appends are captioned "a", "b", "c", ... in order, so a caption tells which
// append made the frame.
TEST_F(FrameStoreTest, SequencesOfOperations) {
    // Worked: three appends give ids 0, 1 and 2; removing index 1 deletes 1.zek; the next append
    // gets id 3 and caption d, leaving ids 0, 2, 3 and a next id of 4.
    const SequenceCase cases[] = {
        {"nothing yet", {}, {}, {}, 0, -1, {}},
        {"removing the middle frame leaves a gap in the ids",
         {Append(), Append(), Append(), Remove(1, false), Append()},
         {"0", "2", "3"},
         {"a", "c", "d"},
         4,
         0,
         {"1.zek"}},
        {"ids go on after removing everything",
         {Append(), Append(), RemoveAllFrames(), Append()},
         {"2"},
         {"c"},
         3,
         0,
         {"0.zek", "1.zek"}},
        {"removing everything",
         {Append(), Append(), RemoveAllFrames()},
         {},
         {},
         2,
         -1,
         {"0.zek", "1.zek"}},
        {"removing everything from an empty store", {RemoveAllFrames()}, {}, {}, 0, -1, {}},
        {"an append moves the editor to the first frame",
         {Append(), Append(), Append(), Append(), Select(3, true), Append()},
         {"0", "1", "2", "3", "4"},
         {"a", "b", "c", "d", "e"},
         5,
         0,
         {}},
        {"a click moves the editor only while it shows",
         {Append(), Append(), Append(), Append(), Select(2, true), Select(3, false)},
         {"0", "1", "2", "3"},
         {"a", "b", "c", "d"},
         4,
         2,
         {}},
        {"removing the only frame leaves no current frame",
         {Append(), Remove(0, true)},
         {},
         {},
         1,
         -1,
         {"0.zek"}},
        {"removing the last of several with the editor hidden",
         {Append(), Append(), Remove(1, false), Remove(0, false)},
         {},
         {},
         2,
         -1,
         {"0.zek", "1.zek"}},
        {"removal with the editor hidden keeps the current frame",
         {Append(), Append(), Append(), Select(1, true), Remove(2, false)},
         {"0", "1"},
         {"a", "b"},
         3,
         1,
         {"2.zek"}},
        {"removal with the editor showing moves it to the first frame",
         {Append(), Append(), Append(), Select(2, true), Remove(1, true)},
         {"0", "2"},
         {"a", "c"},
         3,
         0,
         {"1.zek"}},
        {"a frame whose file is already gone can still be removed",
         {Append(), Append(), Append(), DeleteFileOf(1), Remove(1, true)},
         {"0", "2"},
         {"a", "c"},
         3,
         0,
         {"1.zek"}},
        {"removing everything copes with a missing file",
         {Append(), Append(), DeleteFileOf(0), RemoveAllFrames()},
         {},
         {},
         2,
         -1,
         {"0.zek", "1.zek"}},
    };
    // Each case uses its own TempDir and store, not the fixture's, so the cases stay independent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FrameStore store(dir.path());
        // The caption letter also seeds the pattern, so each appended frame has a different
        // picture.
        char caption = 'a';
        for (const Op& op : c.ops) {
            switch (op.kind) {
                case Op::Append:
                    store.AppendFrame(test::PatternImage(5, 3, caption), 96,
                                      std::string(1, caption));
                    ++caption;
                    break;
                case Op::Remove:
                    store.RemoveFrame(op.index, op.editorShowing);
                    break;
                case Op::RemoveAll:
                    store.RemoveAll();
                    break;
                case Op::Select:
                    store.SelectThumbnail(op.index, op.editorShowing);
                    break;
                case Op::DeleteFileBehindTheStore:
                    // frameFile takes an index into the current list, not an id. A failed ASSERT
                    // here ends the whole test.
                    ASSERT_TRUE(fs::remove(store.frameFile(op.index)));
                    break;
            }
        }
        EXPECT_EQ(store.FrameIds(), c.ids);
        EXPECT_EQ(store.FrameCaptions(), c.captions);
        EXPECT_EQ(store.count(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(store.isEmpty(), c.ids.empty());
        EXPECT_EQ(store.NextFrameId(), c.nextFrameId);
        EXPECT_EQ(store.CurrentFrameIndex(), c.currentFrameIndex);

        std::set<std::string> expectedFiles;
        for (int i = 0; i < store.count(); ++i) {
            EXPECT_EQ(store.frameId(i), c.ids[i]);
            EXPECT_EQ(store.caption(i), c.captions[i]);
            // The thumbnail still belongs to the frame's own picture.
            EXPECT_EQ(store.thumbnail(i), ReadFrameFile(store.frameFile(i)).image) << i;
            expectedFiles.insert(c.ids[i] + ".zek");
        }
        // The folder must hold exactly the files of the frames still listed, so every removal
        // deleted its file.
        EXPECT_EQ(test::EntryNames(dir.path()), expectedFiles);
        for (const auto& absent : c.absentFiles) {
            EXPECT_FALSE(fs::exists(dir / absent)) << absent;
        }
    }
}

// Removing index 1 of three reports the range 1-1; the later thumbnail update at index 1 refers to
// what was frame 2. The second RemoveAll, on an empty store, adds no events.
TEST_F(FrameStoreTest, ObserverSeesEachChangeBeforeAndAfter) {
    RecordingObserver observer(store_);
    store_.setObserver(&observer);
    for (int i = 0; i < 3; ++i) {
        store_.AppendFrame(test::PatternImage(3, 3, i), 96, "frame");
    }
    store_.RemoveFrame(1, true);
    store_.updateThumbnail(1, test::PatternImage(300, 300));
    store_.RemoveAll();
    store_.RemoveAll();

    const Strings expected = {
        "aboutToInsert 0-0 (count 0)", "inserted (count 1)",          "aboutToInsert 1-1 (count 1)",
        "inserted (count 2)",          "aboutToInsert 2-2 (count 2)", "inserted (count 3)",
        "aboutToRemove 1-1 (count 3)", "removed (count 2)",           "thumbnail 1 (count 2)",
        "aboutToRemove 0-1 (count 2)", "removed (count 0)",
    };
    EXPECT_EQ(observer.events, expected);
}

// A 960 x 960 picture is square, so the 96-pixel box height limits it and it ends up 96 x 96.
TEST_F(FrameStoreTest, UpdatedThumbnailIsShrunkToTheBox) {
    store_.AppendFrame(test::PatternImage(4, 4), 96, "x");
    const Image picture = test::PatternImage(960, 960);
    store_.updateThumbnail(0, picture);
    EXPECT_EQ(store_.thumbnail(0), MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight));
    EXPECT_EQ(store_.thumbnail(0).height(), 96);
}

// At close the work folder is deleted first; the list is then only forgotten,
// since by now another instance may use the same file names.
TEST_F(FrameStoreTest, ForgetAllEmptiesTheListAndDeletesNoFile) {
    for (int i = 0; i < 3; ++i) {
        store_.AppendFrame(test::PatternImage(3, 3, i), 96, "frame");
    }
    store_.SelectThumbnail(2, true);
    RecordingObserver observer(store_);
    store_.setObserver(&observer);

    // A second ForgetAll on the empty list sends no events.
    store_.ForgetAll();
    store_.ForgetAll();
    EXPECT_TRUE(store_.isEmpty());
    EXPECT_EQ(store_.CurrentFrameIndex(), -1);
    // The next id stays at 3, so ids are not reused after forgetting.
    EXPECT_EQ(store_.NextFrameId(), 3);
    EXPECT_EQ(observer.events, (Strings{"aboutToRemove 0-2 (count 3)", "removed (count 0)"}));
    // All three frame files are still on disk.
    EXPECT_EQ(test::EntryNames(folder()), (std::set<std::string>{"0.zek", "1.zek", "2.zek"}));
}

// A bad index reaches the user as a sentence, and nothing changes.
TEST_F(FrameStoreTest, ABadIndexIsAnErrorThatChangesNothing) {
    // Each entry pairs an operation's name with a call that passes it the index under test.
    const Image picture = test::PatternImage(3, 3);
    const std::pair<const char*, std::function<void(FrameStore&, int)>> operations[] = {
        {"frameId", [](FrameStore& s, int i) { s.frameId(i); }},
        {"caption", [](FrameStore& s, int i) { s.caption(i); }},
        {"thumbnail", [](FrameStore& s, int i) { s.thumbnail(i); }},
        {"frameFile", [](FrameStore& s, int i) { s.frameFile(i); }},
        {"RemoveFrame", [](FrameStore& s, int i) { s.RemoveFrame(i, true); }},
        {"updateThumbnail", [&](FrameStore& s, int i) { s.updateThumbnail(i, picture); }},
    };
    const struct {
        int frames;
        int index;
        const char* message;
    } cases[] = {
        {2, -1, "There is no frame -1 in the list of 2 frames."},
        {2, 2, "There is no frame 2 in the list of 2 frames."},
        {1, 1, "There is no frame 1 in the list of 1 frame."},
        {0, 0, "There is no frame 0 in the list of 0 frames."},
        {2, INT_MAX, "There is no frame 2147483647 in the list of 2 frames."},
    };
    // Every operation is run against every bad index, each time with a fresh store.
    for (const auto& [operation, run] : operations) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << operation << " " << c.index << " of " << c.frames);
            test::TempDir dir;
            FrameStore store(dir.path());
            for (int i = 0; i < c.frames; ++i) {
                store.AppendFrame(test::PatternImage(2, 2, i), 96, "frame");
            }
            RecordingObserver observer(store);
            store.setObserver(&observer);
            try {
                run(store, c.index);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            EXPECT_EQ(store.count(), c.frames);
            // After appends the current frame is the first, or -1 when there is none, and a failed
            // call must not move it.
            EXPECT_EQ(store.CurrentFrameIndex(), c.frames > 0 ? 0 : -1);
            EXPECT_TRUE(observer.events.empty());
            EXPECT_EQ(test::EntryNames(dir.path()).size(), static_cast<std::size_t>(c.frames));
            for (int i = 0; i < c.frames; ++i) {
                // Thumbnails match the seeded pictures, so no thumbnail was changed or moved.
                EXPECT_EQ(store.thumbnail(i), test::PatternImage(2, 2, i));
            }
        }
    }
}

// Each case starts with frame "0" stored, then breaks the work folder so that
// writing frame "1" fails.
TEST_F(FrameStoreTest, FailedAppendChangesNothing) {
    // Each breakFolder gets the work folder after frame 0 is in it and makes writing a new frame
    // file fail in its own way.
    const struct {
        const char* name;
        bool needsNonRoot;
        std::function<void(const fs::path& folder)> breakFolder;
    } cases[] = {
        {"work folder gone", false, [](const fs::path& f) { fs::remove_all(f); }},
        {"work folder replaced by a file", false,
         [](const fs::path& f) {
             fs::remove_all(f);
             test::WriteTextFile(f, "not a folder");
         }},
        // The picture is written completely; only putting it in place fails.
        {"frame file name taken by a folder", false,
         [](const fs::path& f) {
             fs::create_directory(f / "1.zek");
             test::WriteTextFile(f / "1.zek" / "keep", "x");
         }},
        {"work folder read-only", true, [](const fs::path& f) { ::chmod(f.c_str(), 0500); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root can write into a folder without write permission, so that case proves nothing when
        // run as root.
        if (c.needsNonRoot && test::RunningAsRoot()) {
            continue;  // root writes into read-only folders
        }
        test::TempDir dir;
        const fs::path folder = dir / "zek";
        fs::create_directory(folder);
        // The store works in a sub-folder, so breaking or removing it leaves the TempDir itself in
        // place.
        FrameStore store(folder);
        store.AppendFrame(test::PatternImage(3, 2), 96, "first");
        // Selecting frame 0 gives a current frame whose change the test could detect.
        store.SelectThumbnail(0, true);
        RecordingObserver observer(store);
        store.setObserver(&observer);
        c.breakFolder(folder);

        try {
            store.AppendFrame(test::PatternImage(4, 4), 96, "second");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            const std::string message = e.what();
            // The message names the work folder and the final frame file, never the temporary
            // ".part" name.
            EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
            EXPECT_NE(message.find((folder / "1.zek").string()), std::string::npos) << message;
            EXPECT_EQ(message.find(".part"), std::string::npos)
                << "names the temporary file: " << message;
        }
        EXPECT_EQ(store.FrameIds(), Strings{"0"});
        EXPECT_EQ(store.FrameCaptions(), Strings{"first"});
        EXPECT_EQ(store.NextFrameId(), 1);
        EXPECT_EQ(store.CurrentFrameIndex(), 0);
        EXPECT_TRUE(observer.events.empty());
        // In the first two cases the folder no longer exists or is a file, so only then are its
        // entries checked.
        if (fs::is_directory(folder)) {
            for (const auto& name : test::EntryNames(folder)) {
                EXPECT_EQ(name.find(".part"), std::string::npos) << name;
            }
            // In the folder case, 1.zek is still the folder put there and not a frame file.
            EXPECT_FALSE(fs::is_regular_file(folder / "1.zek"));
        }
    }
}

// A crashed run left frames 0, 2 and 10 (1 was removed), a frame file cut
// short and one that is no picture at all; a new run's store takes back the
// readable ones in order and numbers its new frames after all of them.
TEST_F(FrameStoreTest, RestoredFramesComeBackInOrderAndNewOnesDoNotOverwriteThem) {
    // pictures is indexed by frame id, since the crashed store numbered its appends 0 to 10.
    std::vector<Image> pictures;
    {
        // The crashed store goes out of scope at the closing brace; its files stay on disk for the
        // new store to restore.
        FrameStore crashed(folder());
        for (int i = 0; i < 11; ++i) {
            pictures.push_back(test::PatternImage(40 + i, 30, i));
            crashed.AppendFrame(pictures.back(), 96, "lost caption");
        }
        for (const char* gone : {"1.zek", "3.zek", "4.zek", "5.zek", "6.zek", "8.zek", "9.zek"}) {
            fs::remove(folder() / gone);
        }
    }
    // Frame 7's file is cut to 100 bytes, so it can no longer be read as a picture.
    fs::resize_file(folder() / "7.zek", 100);
    test::WriteTextFile(folder() / "12.zek", "not a bitmap");

    FrameStore store(folder());
    RecordingObserver observer(store);
    store.setObserver(&observer);
    // Of the ids passed, 7 and 12 cannot be read, so 3 frames come back, reported to the observer
    // as a single insertion.
    EXPECT_EQ(store.RestoreFrames({"0", "2", "7", "10", "12"}), 3);
    EXPECT_EQ(observer.events, (Strings{"aboutToInsert 0-2 (count 0)", "inserted (count 3)"}));
    EXPECT_EQ(store.FrameIds(), (Strings{"0", "2", "10"}));
    // Restored frames are captioned by their position in the restored list, not by their id.
    EXPECT_EQ(store.FrameCaptions(), (Strings{"Restored 1", "Restored 2", "Restored 3"}));
    for (const int i : {0, 1, 2}) {
        // The id is turned back into a number to index pictures, since each id matches the index
        // of its append.
        const Image& original = pictures[std::stoul(store.frameId(i))];
        EXPECT_EQ(store.thumbnail(i), MakeThumbnail(original, kThumbnailWidth, kThumbnailHeight))
            << i;
    }
    EXPECT_EQ(store.CurrentFrameIndex(), 0);
    // What cannot be read is gone; the ids of those files are used up all the same.
    EXPECT_EQ(test::EntryNames(folder()), (std::set<std::string>{"0.zek", "10.zek", "2.zek"}));
    // 13 is one past 12, the largest id passed, even though 12 could not be read.
    EXPECT_EQ(store.NextFrameId(), 13);

    store.AppendFrame(test::PatternImage(8, 8), 96, "new");
    EXPECT_EQ(store.frameId(3), "13");
    for (const int i : {0, 2, 10}) {
        EXPECT_EQ(ReadFrameFile(store.frameFileOfId(std::to_string(i))).image, pictures[i]) << i;
    }
    // Restoring no ids adds nothing and returns 0.
    EXPECT_EQ(FrameStore(folder()).RestoreFrames({}), 0);
}

// No images gives an empty hint; one gives the singular "Image".
TEST(FrameStoreHintTest, CountsImages) {
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {1, "1 Image"}, {2, "2 Images"}, {12, "12 Images"}, {1000, "1000 Images"},
    };
    for (const auto& [count, hint] : cases) {
        EXPECT_EQ(FrameStore::HintText(count), hint) << count;
    }
}

}  // namespace
}  // namespace rw
