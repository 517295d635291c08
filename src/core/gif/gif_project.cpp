/*
 * Keeps the animation's frame list in memory while each frame's picture lives in its own
 * work-folder file named from an id. insertFrame writes that file atomically before the list entry
 * appears, and remove deletes both. Every position-taking method checks the range first. The
 * global size and background feed BlankCanvas, on which ComposeFrame draws a frame's picture at
 * its offsets.
 */
#include "core/gif/gif_project.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "core/codecs/frame_file.h"
#include "core/frames/frame_store.h"
#include "core/image/copy_rect.h"

namespace rw {

GifProject::GifProject(std::filesystem::path workFolder) : workFolder_(std::move(workFolder)) {}

GifProject::~GifProject() = default;

void GifProject::checkPosition(int position) const {
    if (position < 0 || position >= count()) {
        throw Error("There is no image " + std::to_string(position + 1) + " in the GIF project.");
    }
}

const GifFrame& GifProject::frame(int position) const {
    checkPosition(position);
    return frames_[static_cast<std::size_t>(position)];
}

std::filesystem::path GifProject::frameFileOfId(int id) const {
    return workFolder_ / ("g" + std::to_string(id) + ".zek");
}

std::filesystem::path GifProject::frameFile(int position) const {
    return frameFileOfId(frame(position).id);
}

std::string GifProject::Label(int position) {
    return "Image " + std::to_string(position + 1);
}

// Each side is clamped to 0..9999: 12000 becomes 9999 and -3 becomes 0.
void GifProject::setGlobalSize(int width, int height) {
    globalWidth_ = std::clamp(width, 0, kGifMaxGlobalSide);
    globalHeight_ = std::clamp(height, 0, kGifMaxGlobalSide);
}

// Never shrinks: a 100 x 50 size and an 80 x 120 picture give 100 x 120.
void GifProject::growGlobalSize(int width, int height) {
    setGlobalSize(std::max(globalWidth_, width), std::max(globalHeight_, height));
}

int GifProject::FrameDelayOfText(std::string_view text) {
    return ParseWholeNumber(text).value_or(kGifDefaultFrameDelay);
}

void GifProject::setFrameDelayText(std::string_view text) {
    frameDelay_ = FrameDelayOfText(text);
}

// An out-of-range position is clamped, so -1 inserts first and a large one appends. If the write
// throws, the counter and list are unchanged and the same id is tried next time.
int GifProject::insertFrame(int position, const Image& image, int dpi) {
    position = std::clamp(position, 0, count());
    const int id = idCounter_;
    WriteFileAtomically(frameFileOfId(id), [&](const std::filesystem::path& temporary) {
        WriteFrameFile(temporary, image, dpi);
    });
    ++idCounter_;
    frames_.insert(frames_.begin() + position, GifFrame{id, 0, 0});
    return id;
}

void GifProject::addImage(int position, const Image& image, int dpi) {
    // Only the first picture sets the global size; later ones keep it whatever their size.
    if (isEmpty()) {
        setGlobalSize(image.width(), image.height());
    }
    insertFrame(position, image, dpi);
}

void GifProject::requireCanvas() const {
    if (globalWidth_ == 0 || globalHeight_ == 0) {
        throw Error("The global size is " + std::to_string(globalWidth_) + " x " +
                    std::to_string(globalHeight_) +
                    ": set the width and height of the animation first.");
    }
}

void GifProject::addEmptyImage(int position, int dpi) {
    // When frames exist but a side of the global size was set to 0, requireCanvas throws before
    // any file is written.
    if (isEmpty()) {
        setGlobalSize(100, 100);
    }
    requireCanvas();
    insertFrame(position, BlankCanvas(), dpi);
}

bool GifProject::replaceImage(int position, const Image& image, int dpi) {
    // frameFile throws for a position out of range; a missing file returns false without writing
    // anything.
    const std::filesystem::path file = frameFile(position);
    if (!std::filesystem::exists(file)) {
        return false;
    }
    WriteFileAtomically(file, [&](const std::filesystem::path& temporary) {
        WriteFrameFile(temporary, image, dpi);
    });
    // The old offsets do not carry over: the new picture is drawn at 0, 0.
    setOffset(position, 0, 0);
    return true;
}

int GifProject::moveUp(int position) {
    checkPosition(position);
    if (position == 0) {
        return position;
    }
    // The whole entry moves, so the id and offsets travel with the picture while labels stay by
    // position.
    std::swap(frames_[static_cast<std::size_t>(position)],
              frames_[static_cast<std::size_t>(position - 1)]);
    return position - 1;
}

int GifProject::moveDown(int position) {
    checkPosition(position);
    if (position == count() - 1) {
        return position;
    }
    std::swap(frames_[static_cast<std::size_t>(position)],
              frames_[static_cast<std::size_t>(position + 1)]);
    return position + 1;
}

void GifProject::setOffset(int position, int offsetX, int offsetY) {
    checkPosition(position);
    frames_[static_cast<std::size_t>(position)].offsetX = offsetX;
    frames_[static_cast<std::size_t>(position)].offsetY = offsetY;
}

void GifProject::deleteFrameFile(int id) const {
    // Removal errors, such as a file already gone, are ignored, so the entry is still erased.
    std::error_code ignored;
    std::filesystem::remove(frameFileOfId(id), ignored);
}

void GifProject::remove(int position) {
    checkPosition(position);
    deleteFrameFile(frames_[static_cast<std::size_t>(position)].id);
    frames_.erase(frames_.begin() + position);
}

void GifProject::removeAll() {
    for (const GifFrame& f : frames_) {
        deleteFrameFile(f.id);
    }
    frames_.clear();
    setGlobalSize(0, 0);
}

int GifProject::loadCapturedFrames(const FrameStore& store, const BeforeItem& beforeItem) {
    int added = 0;
    for (int i = 0; i < store.count(); ++i) {
        // Called for every store index, including ones whose file is missing and skipped.
        if (beforeItem) {
            beforeItem(i);
        }
        const std::filesystem::path source = store.frameFile(i);
        if (!std::filesystem::exists(source)) {
            continue;
        }
        const int id = idCounter_;
        const std::filesystem::path copy = frameFileOfId(id);
        std::error_code error;
        // With skip_existing, copy_file returns false without an error when the target name
        // exists; that file is kept and read below. Only a real failure throws.
        if (!std::filesystem::copy_file(source, copy, std::filesystem::copy_options::skip_existing,
                                        error) &&
            error) {
            throw Error("Cannot copy the frame file " + source.string() + " to " + copy.string() +
                        ": " + error.message());
        }
        // The copy is decoded only for its size, which may grow the global size.
        const Image image = ReadFrameFile(copy).image;
        growGlobalSize(image.width(), image.height());
        frames_.push_back(GifFrame{id, 0, 0});
        ++idCounter_;
        ++added;
    }
    return added;
}

std::string GifProject::SixDigitNumber(int number) {
    std::string digits = std::to_string(number);
    // Shorter numbers are padded with leading zeros: 42 becomes 000042; 1234567 is kept whole.
    if (digits.size() < 6) {
        digits.insert(0, 6 - digits.size(), '0');
    }
    return digits;
}

int GifProject::captureInto(FrameStore& store, int dpi, const BeforeItem& beforeItem) const {
    int appended = 0;
    for (int k = 0; k < count(); ++k) {
        if (beforeItem) {
            beforeItem(k);
        }
        const std::filesystem::path file = frameFile(k);
        if (!std::filesystem::exists(file)) {
            continue;
        }
        const FrameFileData picture = ReadFrameFile(file);
        // A frame file without a positive dpi takes the caller's dpi. The caption number is k + 1,
        // so the first frame is [000001].
        store.AppendFrame(picture.image, picture.dpi > 0 ? picture.dpi : dpi,
                          gifName_ + "[" + SixDigitNumber(k + 1) + "]");
        ++appended;
    }
    store.setCurrentFrameIndex(0);
    return appended;
}

Image GifProject::frameImage(int position) const {
    const std::filesystem::path file = frameFile(position);
    if (!std::filesystem::exists(file)) {
        return {};
    }
    return ReadFrameFile(file).image;
}

Image GifProject::BlankCanvas() const {
    Image canvas(globalWidth_, globalHeight_);
    canvas.fill(background_.blue, background_.green, background_.red);
    return canvas;
}

Image GifProject::ComposeCanvas(const Image& picture, int offsetX, int offsetY) const {
    Image canvas = BlankCanvas();
    CopyRect(picture, 0, 0, picture.width(), picture.height(), canvas, offsetX, offsetY);
    return canvas;
}

Image GifProject::ComposeFrame(int position) const {
    const GifFrame& f = frame(position);
    // frameImage yields an empty picture for a missing file, leaving just the background.
    return ComposeCanvas(frameImage(position), f.offsetX, f.offsetY);
}

}  // namespace rw
