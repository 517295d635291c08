/*
 * Writes a movie of same-sized images to an AVI file encoded as MS Video 1 in RGB555, under a
 * temporary name that replaces the target only when close succeeds. create validates the rate and
 * codec name and opens the temporary file. The first append sizes the movie, builds a
 * ParallelEncoder and writes the header; each append then hands its picture to the encoder threads
 * and writes finished packets in order. close drains the encoder, writes the trailer and commits,
 * while abort, called on any failure, stops the threads, closes the output and discards the
 * temporary file.
 */
#include "media/avi/avi_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "media/avi/parallel_encoder.h"
#include "media/avi/rgb555_frame.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {
namespace {

std::string CannotCreateText(const std::filesystem::path& path) {
    return "unable to create AVI file " + path.string();
}

constexpr int kMaxRate = 1000;
// Pictures handed to the encoding threads and not written yet take at most
// this much memory, and the threads' own frames and packets as much again.
constexpr std::size_t kMemoryInFlight = 256u << 20;
constexpr int kMaxThreads = 8;

// Case-insensitive only in the codec text, since kCode is already lowercase: "MSVC" and "msvc"
// pass, "msvc1" does not.
bool IsMsVideo1Code(std::string_view codec) {
    constexpr std::string_view kCode = "msvc";
    return codec.size() == kCode.size() &&
           std::equal(codec.begin(), codec.end(), kCode.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Rounds up to a multiple of 4 for the encoder: 641 becomes 644, and 640 stays 640.
int RoundUpTo4(int side) {
    return (side + 3) & ~3;
}

}  // namespace

struct AviWriter::State {
    State(const std::filesystem::path& path, int rate, Rgb padding)
        : file(path), rate(rate), padding(padding) {}

    PendingFile file;
    int rate;
    Rgb padding;
    OutputContextPtr output;
    AVStream* stream = nullptr;
    // Made with the first frame, which gives the movie its size.
    std::optional<ParallelEncoder> encoder;
    int width = 0;
    int height = 0;
    std::size_t inFlightLimit = 1;

    std::string cannotCreate() const { return CannotCreateText(file.path()); }
    [[noreturn]] void failWrite(int error) const {
        throw Error("Cannot write the file " + file.path().string() + ": " +
                    FfmpegErrorText(error));
    }
    void startMovie(const Image& first);
    void writeOldest();
};

// The coded size is the picture's rounded up to multiples of 4; width and height keep the
// picture's own size and are set last, only once the header has been written.
void AviWriter::State::startMovie(const Image& first) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
    if (codec == nullptr) {
        throw Error(cannotCreate());
    }
    const int codedWidth = RoundUpTo4(first.width());
    const int codedHeight = RoundUpTo4(first.height());
    auto makeContext = [this, codec, codedWidth, codedHeight] {
        CodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context) {
            throw Error(cannotCreate());
        }
        context->width = codedWidth;
        context->height = codedHeight;
        context->pix_fmt = AV_PIX_FMT_RGB555LE;
        context->time_base = AVRational{1, rate};
        context->framerate = AVRational{rate, 1};
        // Every frame a key frame: the encoder starts one whenever this many
        // frames have passed since the last, so any frame can be shown alone
        // and a player may seek anywhere.
        context->keyint_min = 0;
        context->gop_size = 0;
        if (avcodec_open2(context.get(), codec, nullptr) < 0) {
            throw Error(cannotCreate());
        }
        return context;
    };
    // Each thread holds a picture, its frame, the encoder's copy of it and a
    // packet of up to 9 bytes a pixel, besides the pictures waiting.
    const std::size_t pixels = static_cast<std::size_t>(codedWidth) * codedHeight;
    // For 640 x 480, 307200 pixels take 5222400 bytes a thread, and 256 MiB allows 51 of them;
    // hardware_concurrency caps that (4 cores give 4), a result of 0 is raised to 1, and no more
    // than 8 are used.
    const std::size_t perThread = pixels * 17;
    const int threads = static_cast<int>(std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), kMemoryInFlight / perThread), 1,
        kMaxThreads));
    const Rgb pad = padding;
    encoder.emplace(threads, std::move(makeContext), [pad](const Image& picture, AVFrame& frame) {
        FillRgb555Frame(picture, pad, frame);
    });
    // Lets at least 1 and at most twice the thread count of pictures wait unwritten.
    inFlightLimit = std::clamp<std::size_t>(kMemoryInFlight / first.byteCount(), 1,
                                            static_cast<std::size_t>(threads) * 2);

    stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr ||
        avcodec_parameters_from_context(stream->codecpar, &encoder->context()) < 0) {
        throw Error(cannotCreate());
    }
    stream->time_base = AVRational{1, rate};
    stream->avg_frame_rate = AVRational{rate, 1};
    // A failure of the file itself is reported with its write error; any other failure as unable
    // to create.
    if (const int error = avformat_write_header(output.get(), nullptr); error < 0) {
        if (output->pb != nullptr && output->pb->error < 0) {
            failWrite(output->pb->error);
        }
        throw Error(cannotCreate());
    }
    width = first.width();
    height = first.height();
}

// The muxer may change the stream's time base while writing the header, so the one-frame duration
// and the stamps are rescaled from 1/rate to it.
void AviWriter::State::writeOldest() {
    PacketPtr packet = encoder->takeOldest();
    packet->stream_index = stream->index;
    packet->duration = 1;
    av_packet_rescale_ts(packet.get(), AVRational{1, rate}, stream->time_base);
    if (const int error = av_write_frame(output.get(), packet.get()); error < 0) {
        failWrite(error);
    }
}

AviWriter::AviWriter() = default;

AviWriter::~AviWriter() {
    abort();
}

void AviWriter::create(const std::filesystem::path& path, int framesPerSecond,
                       std::string_view codec, Rgb padding) {
    // A movie still open is discarded first, so one writer holds one file at a time.
    abort();
    framesWritten_ = 0;
    const std::string cannotCreate = CannotCreateText(path);
    if (framesPerSecond < 1 || framesPerSecond > kMaxRate || !IsMsVideo1Code(codec)) {
        throw Error(cannotCreate);
    }
    std::unique_ptr<State> state;
    try {
        state = std::make_unique<State>(path, framesPerSecond, padding);
    } catch (const TemporaryFileError& e) {
        throw Error(cannotCreate + ": " + e.reason());
    }
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "avi", nullptr) < 0) {
        throw Error(cannotCreate);
    }
    state->output.reset(output);
    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + state->file.temporary().string();
    if (const int error = avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE); error < 0) {
        // The folder's fault (missing, read-only): the user knows the file by its own name.
        throw Error(cannotCreate + ": " + FfmpegErrorText(error));
    }
    // Set only when every step has worked, so after a throw isOpen stays false.
    state_ = std::move(state);
}

void AviWriter::append(const Image& frame) {
    append(Image(frame));
}

void AviWriter::append(Image&& frame) {
    if (!state_) {
        throw Error("No AVI file is being written.");
    }
    State& state = *state_;
    // The size check waits for the encoder, because before it exists width and height are still 0.
    if (state.encoder && (frame.width() != state.width || frame.height() != state.height)) {
        throw Error("Every frame of the movie " + state.file.path().string() +
                    " must have the size of the first, " + std::to_string(state.width) + " x " +
                    std::to_string(state.height) + ", not " + std::to_string(frame.width()) +
                    " x " + std::to_string(frame.height()) + ".");
    }
    try {
        if (!state.encoder) {
            if (frame.isEmpty()) {
                throw Error(state.cannotCreate());
            }
            state.startMovie(frame);
        }
        state.encoder->submit(std::move(frame));
        // Counts frames handed to the encoder, not packets written yet.
        ++framesWritten_;
        // Writes oldest packets while more pictures are pending than inFlightLimit allows, which
        // bounds memory, or while the oldest is ready, so finished packets do not wait for later
        // calls.
        while (state.encoder->pending() > state.inFlightLimit || state.encoder->oldestReady()) {
            state.writeOldest();
        }
    } catch (...) {
        abort();
        throw;
    }
}

void AviWriter::close(OldFile old) {
    if (!state_) {
        return;
    }
    try {
        State& state = *state_;
        // A movie with no frames is never committed; the abort below discards its file.
        if (!state.encoder) {
            throw Error("The movie " + state.file.path().string() +
                        " has no frames, so it was not written.");
        }
        while (state.encoder->pending() > 0) {
            state.writeOldest();
        }
        // The encoder keeps no frames back: every frame's packet is written.
        if (const int error = av_write_trailer(state.output.get()); error < 0) {
            state.failWrite(error);
        }
        if (const int error = avio_closep(&state.output->pb); error < 0) {
            state.failWrite(error);
        }
        // The encoding threads stop before the file is moved into place.
        state.encoder.reset();
        if (old == OldFile::MoveToBak) {
            state.file.commitKeepingOldAsBak();
        } else {
            state.file.commit();
        }
    } catch (...) {
        abort();
        throw;
    }
    // framesWritten_ is kept, so the count of the movie just closed can still be read until the
    // next create or abort.
    state_.reset();
}

void AviWriter::abort() noexcept {
    if (!state_) {
        return;
    }
    // The threads stop and the file is closed before the file goes.
    state_->encoder.reset();
    state_->output.reset();
    state_->file.discard();
    state_.reset();
    framesWritten_ = 0;
}

bool AviWriter::isOpen() const {
    return state_ != nullptr;
}

int AviWriter::framesWritten() const {
    return framesWritten_;
}

}  // namespace rw::media
