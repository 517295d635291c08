#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"

namespace rw::media {

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The sizes a device offers for one pixel format: either a list, or every size
// from `min` to `max` in steps of `step` (a continuous range has step 1).
struct FrameSizeRange {
    FrameSize min;
    FrameSize max;
    FrameSize step;
    friend bool operator==(const FrameSizeRange&, const FrameSizeRange&) = default;
};
struct FrameSizes {
    std::vector<FrameSize> discrete;
    std::optional<FrameSizeRange> range;  // set only when `discrete` is empty
    friend bool operator==(const FrameSizes&, const FrameSizes&) = default;
};

struct CaptureFormat {
    std::uint32_t fourcc = 0;
    std::string name;         // the FourCC as text, e.g. "YUYV"
    std::string description;  // as the driver words it
    FrameSizes sizes;
};

// One of the device's picture settings (brightness, contrast, ...), for the
// source dialog.
struct CaptureControl {
    enum class Kind { Integer, Boolean, Menu };
    std::uint32_t id = 0;
    std::string name;
    Kind kind = Kind::Integer;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t step = 1;
    std::int64_t defaultValue = 0;
    std::int64_t value = 0;
    // Menu controls: the value and the text of each entry.
    std::vector<std::pair<std::int64_t, std::string>> menu;
};

// A live picture source. A device is opened stopped; start() runs a thread of
// its own that hands over each picture, 24-bit, to the frame callback, until
// stop(). When the device stops delivering (unplugged, an I/O error, no picture
// for several seconds), the stream ends and the error callback is called once,
// on the device's thread, with the text the user sees; stop() is then still to
// be called and returns at once. Both callbacks run on the device's thread and
// must not call stop() or destroy the device.
//
// The settings (input, size, controls) are for the thread that owns the device,
// and the size only while the device is stopped.
class CaptureDevice {
public:
    using FrameCallback = std::function<void(Image&& frame)>;
    using ErrorCallback = std::function<void(const std::string& message)>;

    virtual ~CaptureDevice() = default;

    // As the device list shows it: "name version".
    virtual std::string name() const = 0;

    virtual std::vector<CaptureFormat> formats() const = 0;

    // The names of the video inputs (a TV card's tuner and composite, ...); at
    // least one.
    virtual std::vector<std::string> inputs() const = 0;
    virtual int currentInput() const = 0;
    // Throws rw::Error when the device refuses.
    virtual void selectInput(int index) = 0;

    virtual FrameSize size() const = 0;
    // Asks for `wanted`; the device grants the nearest size it offers, which is
    // returned and becomes size(). Throws rw::Error when the device refuses
    // everything, or while it runs.
    virtual FrameSize setSize(FrameSize wanted) = 0;

    virtual std::vector<CaptureControl> controls() const = 0;
    // Throws rw::Error when the device refuses the value.
    virtual void setControl(std::uint32_t id, std::int64_t value) = 0;

    // Throws rw::Error when the stream cannot start (then nothing runs).
    virtual void start(FrameCallback onFrame, ErrorCallback onError) = 0;
    // Ends the stream and joins the device's thread; nothing is called after
    // it returns. Does nothing when stopped.
    virtual void stop() = 0;
};

// One entry of the device list.
struct CaptureDeviceEntry {
    enum class Kind { V4l2, TestPattern, VideoFile };
    Kind kind = Kind::V4l2;
    std::string text;  // as the user sees it: "name version"
    std::string path;  // the device node, or the video file of a file source
};

// Set to `1` for the test pattern source, or to a video file's path for that
// file played as a camera; unset, the list holds only real devices.
inline constexpr const char* kTestDevicesVariable = "REELWRIGHT_TEST_DEVICES";

// The devices that capture video, /dev/video0 first, then the test source when
// the variable above asks for it.
std::vector<CaptureDeviceEntry> ListCaptureDevices();

// Opens the entry's device, stopped. Throws rw::Error "Cannot open the capture
// device NAME: reason".
std::unique_ptr<CaptureDevice> OpenCaptureDevice(const CaptureDeviceEntry& entry);

}  // namespace rw::media
