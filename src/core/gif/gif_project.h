#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frames/range_series.h"
#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw {

class FrameStore;

// One position of the animation: its frame file's id and where the frame is
// drawn on the canvas.
struct GifFrame {
    int id = 0;
    int offsetX = 0;
    int offsetY = 0;
    friend bool operator==(const GifFrame&, const GifFrame&) = default;
};

inline constexpr int kGifDefaultFrameDelay = 500;
inline constexpr int kGifMaxGlobalSide = 9999;

// Called before item `index` of a long operation, so the caller can show
// progress and let window events run.
using BeforeItem = std::function<void(int index)>;

// The animation being built: an ordered list of frames, each a picture of its
// own size in a frame file "g<id>.zek" of the work folder, and the values
// every composed frame shares. Ids come from a counter that only grows, so a
// frame file name is never used twice in a run. Labels ("Image 1", ...) are
// positional and do not move with the frames.
class GifProject {
public:
    explicit GifProject(std::filesystem::path workFolder);
    ~GifProject();
    GifProject(const GifProject&) = delete;
    GifProject& operator=(const GifProject&) = delete;

    int count() const { return static_cast<int>(frames_.size()); }
    bool isEmpty() const { return frames_.empty(); }
    // Throws rw::Error for a position outside [0, count()).
    const GifFrame& frame(int position) const;
    const std::vector<GifFrame>& frames() const { return frames_; }
    std::filesystem::path frameFile(int position) const;
    std::filesystem::path frameFileOfId(int id) const;
    // "Image 1" for position 0.
    static std::string Label(int position);
    int GifIdCounter() const { return idCounter_; }

    int globalWidth() const { return globalWidth_; }
    int globalHeight() const { return globalHeight_; }
    void setGlobalSize(int width, int height);
    // Widens or heightens the global size to hold a width x height picture.
    void growGlobalSize(int width, int height);
    Rgb background() const { return background_; }
    void setBackground(Rgb colour) { background_ = colour; }
    int frameDelay() const { return frameDelay_; }
    // The delay field's text: a decimal integer, or the default when it is not one.
    void setFrameDelayText(std::string_view text);
    static int FrameDelayOfText(std::string_view text);
    bool backward() const { return backward_; }
    void setBackward(bool backward) { backward_ = backward; }
    const std::string& gifName() const { return gifName_; }

    // Writes `image` as the frame file of the next id and inserts the frame at
    // `position` (count() appends) with offsets 0. The file is complete before
    // the entry exists. Returns the id.
    int insertFrame(int position, const Image& image, int dpi);
    int appendFrame(const Image& image, int dpi) { return insertFrame(count(), image, dpi); }

    // "Adds an image": the first picture of an empty project sets the global
    // size; the frame goes before `position` (0 when nothing is selected).
    void addImage(int position, const Image& image, int dpi);
    // "Adds the empty image": a picture of the global size (100 x 100 for an
    // empty project) in the background colour, inserted at `position`.
    void addEmptyImage(int position, int dpi);
    // Replaces the picture of `position` when its file exists; offsets back to 0.
    // Returns whether it did.
    bool replaceImage(int position, const Image& image, int dpi);
    // Swap with the neighbour; return the moved frame's new position.
    int moveUp(int position);
    int moveDown(int position);
    void setOffset(int position, int offsetX, int offsetY);
    // Deletes the frame file (when it exists) and the entry.
    void remove(int position);
    // Deletes every frame and file and sets the global size to 0 x 0; the id
    // counter, delay, background, order and GIF name stay.
    void removeAll();

    // Copies each frame file of the store that exists into the project,
    // growing the global size to hold it. Returns the frames added.
    int loadCapturedFrames(const FrameStore& store, const BeforeItem& beforeItem);
    // Appends every frame of a GIF file, growing the global size to hold it;
    // remembers the file's name, and takes the last frame's delay when it is
    // 4 to 500 hundredths. Frames read before an error stay. Returns the frames added.
    // Before each frame file is written, `freeSpace` must show room in the work
    // folder for it and kMinFreeBytes besides; else it throws rw::Error saying so
    // (a long animation on a large screen makes many large frame files).
    int openGif(const std::filesystem::path& path, int dpi, const BeforeItem& beforeItem,
                const FreeSpaceSource& freeSpace = FreeBytes);
    // Appends every frame that has a file to the store, each at its own size,
    // captioned GIF name + "[" + six-digit position + "]"; the store's current
    // frame becomes 0. Returns the frames appended.
    int captureInto(FrameStore& store, int dpi, const BeforeItem& beforeItem) const;
    // 1 -> "000001"; numbers of seven digits and more are written in full.
    static std::string SixDigitNumber(int number);

    // Throws rw::Error telling the user to set the global size when a side of it is 0.
    void requireCanvas() const;

    // The frame's own picture, or an empty one when its file is missing.
    Image frameImage(int position) const;
    // The global canvas in the background colour.
    Image BlankCanvas() const;
    // The blank canvas with `picture` drawn unscaled at the offsets, clipped.
    Image ComposeCanvas(const Image& picture, int offsetX, int offsetY) const;
    // ComposeCanvas of the frame's picture at its offsets; just the background
    // when the frame file is missing.
    Image ComposeFrame(int position) const;

private:
    void checkPosition(int position) const;
    void deleteFrameFile(int id) const;

    std::filesystem::path workFolder_;
    std::vector<GifFrame> frames_;
    int idCounter_ = 0;
    int globalWidth_ = 0;
    int globalHeight_ = 0;
    Rgb background_{255, 255, 255};
    int frameDelay_ = kGifDefaultFrameDelay;
    bool backward_ = false;
    std::string gifName_;
};

}  // namespace rw
