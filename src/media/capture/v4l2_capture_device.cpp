/*
 * Finds and drives Video4Linux2 capture devices. ProbeV4l2Node opens a node with plain open and
 * ioctl to check that it captures video and to build its list name. OpenV4l2Device then reopens
 * the node through libv4l2 and wraps the descriptor in V4l2CaptureDevice. start() negotiates
 * 24-bit pictures, maps the driver's buffers and starts a thread. That thread's run loop dequeues,
 * converts and requeues buffers until stop() sets stopRequested_ or the device fails. The thread
 * then unmaps the buffers and reports any failure through the error callback.
 */
#include "media/capture/v4l2_capture_device.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "core/base/error.h"
#include "core/base/unique_fd.h"
#include "media/capture/capture_rules.h"

namespace rw::media {
namespace {

// A picture that does not come for this long means the device has gone.
constexpr int kSilenceSeconds = 5;
// The number of buffers asked of the driver; it may grant another count, which startStream uses
// instead.
constexpr unsigned kBufferCount = 4;

// strnlen bounds the copy because the driver may fill card to its last byte without a terminating
// zero.
std::string CardName(const v4l2_capability& caps) {
    return std::string(reinterpret_cast<const char*>(caps.card),
                       strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
}

bool CapturesVideo(const v4l2_capability& caps) {
    // device_caps describes this node alone and is valid only when V4L2_CAP_DEVICE_CAPS is set;
    // otherwise capabilities, which covers the whole physical device, is used.
    const std::uint32_t own =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    return (own & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// A descriptor opened with v4l2_open, closed with v4l2_close.
class V4l2Fd {
public:
    explicit V4l2Fd(int fd) : fd_(fd) {}
    // Copying is forbidden so the descriptor is closed exactly once; a negative value means there
    // is nothing to close.
    V4l2Fd(const V4l2Fd&) = delete;
    V4l2Fd& operator=(const V4l2Fd&) = delete;
    ~V4l2Fd() {
        if (fd_ >= 0) {
            v4l2_close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// ioctl retried when a signal interrupts it.
int Xioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = v4l2_ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// start stays MAP_FAILED until mapped, so endStream can unmap a partly filled list after
// startStream fails midway.
struct MappedBuffer {
    void* start = MAP_FAILED;
    std::size_t length = 0;
};

// thread_ is joinable from start() until stop() joins it, even after the device has failed. Until
// stop() is called, start() refuses to run again.
class V4l2CaptureDevice final : public CaptureDevice {
public:
    V4l2CaptureDevice(std::string path, std::string name, int fd)
        : path_(std::move(path)), name_(std::move(name)), fd_(fd) {}
    // Stopping first joins the capture thread before the buffers and descriptor it uses are
    // destroyed.
    ~V4l2CaptureDevice() override { stop(); }

    std::string name() const override { return name_; }

    std::vector<CaptureFormat> formats() const override {
        std::vector<CaptureFormat> formats;
        v4l2_fmtdesc description{};
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The device's own formats, not those libv4l2 adds by converting.
        for (description.index = 0; ::ioctl(fd(), VIDIOC_ENUM_FMT, &description) == 0;
             ++description.index) {
            CaptureFormat format;
            format.fourcc = description.pixelformat;
            format.name = FourCcName(description.pixelformat);
            format.description = reinterpret_cast<const char*>(description.description);
            // Enumeration ends at the first index the driver rejects. The sizes are queried
            // through libv4l2 in sizesOf, unlike this format list.
            format.sizes = sizesOf(description.pixelformat);
            formats.push_back(std::move(format));
        }
        return formats;
    }

    std::vector<std::string> inputs() const override {
        std::vector<std::string> names;
        v4l2_input input{};
        for (input.index = 0; Xioctl(fd(), VIDIOC_ENUMINPUT, &input) == 0; ++input.index) {
            names.emplace_back(reinterpret_cast<const char*>(input.name));
        }
        // A device that lists no inputs still shows one, so the list is never empty; its index 0
        // matches what currentInput returns on failure.
        if (names.empty()) {
            names.emplace_back("Camera");
        }
        return names;
    }
    int currentInput() const override {
        int index = 0;
        // Falls back to input 0 when the driver cannot say.
        return Xioctl(fd(), VIDIOC_G_INPUT, &index) == 0 ? index : 0;
    }
    void selectInput(int index) override {
        if (Xioctl(fd(), VIDIOC_S_INPUT, &index) != 0) {
            fail("cannot select input " + std::to_string(index));
        }
    }

    FrameSize size() const override {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(fd(), VIDIOC_G_FMT, &format) != 0) {
            // An empty size when the format cannot be read.
            return {};
        }
        return {static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height)};
    }

    FrameSize setSize(FrameSize wanted) override {
        // The buffers mapped by start() are sized for the current format, so the size may change
        // only while stopped.
        if (thread_.joinable()) {
            throw Error("The size of the capture device " + name_ +
                        " cannot change while it runs.");
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(fd(), VIDIOC_G_FMT, &format) != 0) {
            fail("cannot read its picture format");
        }
        // Rounds the wish to the nearest size the current pixel format lists. The driver may still
        // adjust it, so the size it wrote back into format is returned rather than allowed.
        const FrameSize allowed = NearestAllowedSize(sizesOf(format.fmt.pix.pixelformat), wanted);
        format.fmt.pix.width = static_cast<std::uint32_t>(allowed.width);
        format.fmt.pix.height = static_cast<std::uint32_t>(allowed.height);
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (Xioctl(fd(), VIDIOC_S_FMT, &format) != 0) {
            fail("cannot set the size " + std::to_string(allowed.width) + " x " +
                 std::to_string(allowed.height));
        }
        return {static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height)};
    }

    std::vector<CaptureControl> controls() const override {
        std::vector<CaptureControl> controls;
        v4l2_queryctrl query{};
        // V4L2_CTRL_FLAG_NEXT_CTRL asks for the first control after id, so starting from 0 with
        // the flag walks every control in order.
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (Xioctl(fd(), VIDIOC_QUERYCTRL, &query) == 0) {
            const std::uint32_t id = query.id;
            // The flag is set again before any continue, so skipped controls still advance the
            // enumeration instead of querying the same id again.
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
            if ((query.flags & V4L2_CTRL_FLAG_DISABLED) != 0) {
                continue;
            }
            CaptureControl control;
            switch (query.type) {
                case V4L2_CTRL_TYPE_INTEGER:
                    control.kind = CaptureControl::Kind::Integer;
                    break;
                case V4L2_CTRL_TYPE_BOOLEAN:
                    control.kind = CaptureControl::Kind::Boolean;
                    break;
                case V4L2_CTRL_TYPE_MENU:
                    control.kind = CaptureControl::Kind::Menu;
                    break;
                default:
                    // This continue applies to the while loop: controls of any other type are left
                    // out of the list.
                    continue;
            }
            control.id = id;
            control.name = reinterpret_cast<const char*>(query.name);
            control.minimum = query.minimum;
            control.maximum = query.maximum;
            control.step = query.step;
            control.defaultValue = query.default_value;
            v4l2_control current{};
            current.id = id;
            control.value =
                Xioctl(fd(), VIDIOC_G_CTRL, &current) == 0 ? current.value : query.default_value;
            if (control.kind == CaptureControl::Kind::Menu) {
                v4l2_querymenu item{};
                item.id = id;
                // Menu indices run from minimum to maximum. Indices the driver refuses are gaps
                // and are skipped, so menu can be shorter than the range.
                for (std::int64_t i = query.minimum; i <= query.maximum; ++i) {
                    item.index = static_cast<std::uint32_t>(i);
                    if (Xioctl(fd(), VIDIOC_QUERYMENU, &item) == 0) {
                        control.menu.emplace_back(i, reinterpret_cast<const char*>(item.name));
                    }
                }
            }
            controls.push_back(std::move(control));
        }
        return controls;
    }

    void setControl(std::uint32_t id, std::int64_t value) override {
        v4l2_control control{};
        control.id = id;
        control.value = static_cast<std::int32_t>(value);
        if (Xioctl(fd(), VIDIOC_S_CTRL, &control) != 0) {
            // A refused value throws rw::Error carrying the driver's errno text.
            fail("refuses the value " + std::to_string(value));
        }
    }

    void start(FrameCallback onFrame, ErrorCallback onError) override {
        if (thread_.joinable()) {
            throw Error("The capture device " + name_ + " is already running.");
        }
        // The stream starts on the calling thread, so format and buffer failures throw from
        // start() itself rather than arriving through onError.
        startStream();
        // Reset so that a device stopped earlier can run again.
        stopRequested_ = false;
        // The callbacks are moved into the thread, which owns them until it ends.
        thread_ = std::thread([this, onFrame = std::move(onFrame), onError = std::move(onError)] {
            const std::string reason = run(onFrame);
            // The thread releases the buffers itself, whether run stopped or failed, before
            // reporting. An empty reason means stop() asked, and no error is sent.
            endStream();
            if (!reason.empty()) {
                onError(StoppedDeliveringMessage(name_, reason));
            }
        });
    }

    void stop() override {
        if (!thread_.joinable()) {
            return;
        }
        // run checks the flag at least every quarter second, so join waits about that long plus
        // any onFrame call in progress.
        stopRequested_ = true;
        thread_.join();
    }

private:
    int fd() const { return fd_.get(); }

    [[noreturn]] void fail(const std::string& what) const {
        // errno is read when fail is called, so it must be called right after the failing call.
        throw Error("The capture device " + name_ + " " + what + ": " + std::strerror(errno) + ".");
    }

    [[noreturn]] void failAfterCleanup(const std::string& what) {
        // endStream's own ioctls and munmaps can overwrite errno, so it is saved and restored to
        // report the original failure.
        const int error = errno;
        endStream();
        errno = error;
        fail(what);
    }

    // Discrete sizes are all collected. A stepwise or continuous answer comes once and describes
    // the whole range, so the loop stops there.
    FrameSizes sizesOf(std::uint32_t pixelFormat) const {
        FrameSizes sizes;
        v4l2_frmsizeenum size{};
        size.pixel_format = pixelFormat;
        for (size.index = 0; Xioctl(fd(), VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.discrete.push_back({static_cast<int>(size.discrete.width),
                                          static_cast<int>(size.discrete.height)});
                continue;
            }
            const auto& s = size.stepwise;
            sizes.range =
                FrameSizeRange{{static_cast<int>(s.min_width), static_cast<int>(s.min_height)},
                               {static_cast<int>(s.max_width), static_cast<int>(s.max_height)},
                               {static_cast<int>(s.step_width), static_cast<int>(s.step_height)}};
            break;
        }
        return sizes;
    }

    // Asks for 24-bit BGR at the current size (libv4l2 converts), maps the
    // buffers and starts the stream.
    void startStream() {
        // Reading the format first keeps the current size; only the pixel format changes.
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(fd(), VIDIOC_G_FMT, &format) != 0) {
            fail("cannot read its picture format");
        }
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (Xioctl(fd(), VIDIOC_S_FMT, &format) != 0) {
            fail("cannot deliver 24-bit pictures");
        }
        // libv4l2 may settle on RGB24 instead; both are accepted, and redFirst_ tells the
        // converter the byte order.
        const std::uint32_t got = format.fmt.pix.pixelformat;
        if (got != V4L2_PIX_FMT_BGR24 && got != V4L2_PIX_FMT_RGB24) {
            // errno is set so that fail's message carries a reason, since the ioctl itself
            // succeeded.
            errno = EINVAL;
            fail("delivers only " + FourCcName(got) + " pictures, which cannot be converted");
        }
        redFirst_ = got == V4L2_PIX_FMT_RGB24;
        width_ = static_cast<int>(format.fmt.pix.width);
        height_ = static_cast<int>(format.fmt.pix.height);
        // A driver reporting 0, or too small a line length, is taken as tightly packed: 640 pixels
        // wide gives 1920 bytes.
        bytesPerLine_ = std::max<std::size_t>(format.fmt.pix.bytesperline,
                                              static_cast<std::size_t>(width_) * 3);

        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // A granted count of 0 is treated as a failure too.
        if (Xioctl(fd(), VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
            fail("cannot stream");
        }
        // Every entry starts as MAP_FAILED, so cleanup after a failure skips those not yet mapped.
        buffers_.assign(request.count, {});
        for (std::uint32_t i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (Xioctl(fd(), VIDIOC_QUERYBUF, &buffer) != 0) {
                failAfterCleanup("cannot stream");
            }
            buffers_[i].length = buffer.length;
            buffers_[i].start = v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE,
                                          MAP_SHARED, fd(), buffer.m.offset);
            // Each buffer is queued right after mapping, so the driver can fill it as soon as
            // streaming starts.
            if (buffers_[i].start == MAP_FAILED || Xioctl(fd(), VIDIOC_QBUF, &buffer) != 0) {
                failAfterCleanup("cannot stream");
            }
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(fd(), VIDIOC_STREAMON, &type) != 0) {
            failAfterCleanup("cannot start streaming");
        }
    }

    void endStream() {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Errors are ignored, because this also runs after a failed start and after the device has
        // gone.
        Xioctl(fd(), VIDIOC_STREAMOFF, &type);
        for (const MappedBuffer& buffer : buffers_) {
            if (buffer.start != MAP_FAILED) {
                v4l2_munmap(buffer.start, buffer.length);
            }
        }
        buffers_.clear();
        v4l2_requestbuffers release{};
        release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        release.memory = V4L2_MEMORY_MMAP;
        // A request for zero buffers frees the driver's buffers; the count is zero from the
        // initialiser.
        Xioctl(fd(), VIDIOC_REQBUFS, &release);
    }

    // Hands over pictures until stop() (returns "") or the device fails (returns why).
    std::string run(const FrameCallback& onFrame) {
        // Counts consecutive 250 ms waits with nothing to read; 4 * 5 = 20 of them end the
        // capture.
        int silentQuarters = 0;
        while (!stopRequested_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd(), &readable);
            timeval quarter{0, 250'000};
            const int ready = select(fd() + 1, &readable, nullptr, nullptr, &quarter);
            // A signal interrupted the wait; it does not count as silence.
            if (ready == -1 && errno == EINTR) {
                continue;
            }
            if (ready == -1) {
                return std::strerror(errno);
            }
            if (ready == 0) {
                if (++silentQuarters >= 4 * kSilenceSeconds) {
                    return "no picture came for " + std::to_string(kSilenceSeconds) + " seconds";
                }
                continue;
            }
            silentQuarters = 0;
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Xioctl(fd(), VIDIOC_DQBUF, &buffer) != 0) {
                // The descriptor is non-blocking, so a wake-up with no buffer ready just waits
                // again.
                if (errno == EAGAIN) {
                    continue;
                }
                // Both ENODEV and EIO are reported as a disconnection; other errors pass on their
                // system text.
                return errno == ENODEV || errno == EIO ? "it was disconnected"
                                                       : std::string(std::strerror(errno));
            }
            // at() checks the driver's index against the mapped list.
            const MappedBuffer& mapped = buffers_.at(buffer.index);
            // A buffer holds a whole picture when no error flag is set and the last row's pixels
            // end within the bytes used, or within the mapped length when the driver reports 0. At
            // 640 x 480 with 1920 bytes per line, that needs 1920 * 479 + 1920 = 921600 bytes.
            const bool complete =
                (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0 && width_ > 0 && height_ > 0 &&
                bytesPerLine_ * static_cast<std::size_t>(height_ - 1) +
                        static_cast<std::size_t>(width_) * 3 <=
                    std::min<std::size_t>(mapped.length,
                                          buffer.bytesused ? buffer.bytesused : mapped.length);
            Image frame;
            // The picture is converted into frame before the buffer is requeued, because the
            // driver may refill the buffer once it is back in the queue.
            if (complete) {
                frame = ImageFromPacked24(static_cast<const std::uint8_t*>(mapped.start),
                                          bytesPerLine_, width_, height_, redFirst_);
            }
            // Incomplete buffers are requeued too, so the driver keeps its full set; they are
            // simply not handed on.
            if (Xioctl(fd(), VIDIOC_QBUF, &buffer) != 0) {
                return errno == ENODEV || errno == EIO ? "it was disconnected"
                                                       : std::string(std::strerror(errno));
            }
            if (complete) {
                // onFrame runs on the capture thread after the buffer is back in the queue, so a
                // slow callback delays the next dequeue but does not hold a buffer.
                onFrame(std::move(frame));
            }
        }
        return {};
    }

    const std::string path_;
    const std::string name_;
    V4l2Fd fd_;
    std::vector<MappedBuffer> buffers_;
    // These four are set by startStream before thread_ starts, and run only reads them afterwards.
    int width_ = 0;
    int height_ = 0;
    std::size_t bytesPerLine_ = 0;
    bool redFirst_ = false;
    // Written by stop() on the owner's thread and read by run() on the capture thread.
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

}  // namespace

std::optional<CaptureDeviceEntry> ProbeV4l2Node(const std::string& path) {
    // Plain open rather than libv4l2, since only the capability query is needed; the descriptor
    // closes when fd goes out of scope.
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    v4l2_capability caps{};
    // A node that fails the query, or that does not capture video, yields no entry.
    if (::ioctl(fd.get(), VIDIOC_QUERYCAP, &caps) != 0 || !CapturesVideo(caps)) {
        return std::nullopt;
    }
    // The text is the card name followed by the driver version, and OpenV4l2Device uses it as the
    // device's name.
    return CaptureDeviceEntry{CaptureDeviceEntry::Kind::V4l2,
                              CardName(caps) + " " + VersionText(caps.version), path};
}

std::unique_ptr<CaptureDevice> OpenV4l2Device(const std::string& path) {
    const std::optional<CaptureDeviceEntry> entry = ProbeV4l2Node(path);
    // The probed name makes error messages readable; when probing fails, the path is used instead.
    const std::string name = entry ? entry->text : path;
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Both a failed open and a node that does not capture video throw; a descriptor opened for the
    // latter is closed first.
    if (fd < 0 || !entry) {
        const std::string reason = fd < 0 ? std::strerror(errno) : "it does not capture video";
        if (fd >= 0) {
            v4l2_close(fd);
        }
        throw Error("Cannot open the capture device " + name + ": " + reason + ".");
    }
    return std::make_unique<V4l2CaptureDevice>(path, name, fd);
}

}  // namespace rw::media
