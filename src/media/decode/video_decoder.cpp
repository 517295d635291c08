#include "media/decode/video_decoder.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "media/base/ffmpeg_handles.h"
#include "media/base/media_file.h"
#include "media/base/memory_input.h"
#include "media/decode/decoded_frame_cache.h"
#include "media/decode/frame_converter.h"

namespace rw::media {
namespace {

constexpr AVRational kUnitTimeBase{1, static_cast<int>(kUnitsPerSecond)};

// Bounds that keep every loop finite on damaged files.
constexpr int kMaxPacketsPerFrame = 4096;  // packets fed while no picture comes out
constexpr int kMaxReadErrors = 64;         // failed reads in a row before the end is assumed
constexpr int kMaxDecodeErrors = 256;      // failed pictures in a row before the end is assumed
constexpr int kMaxLeadingFrames = 16;      // pictures waited through for a key frame after a seek
constexpr int kMaxSeekAttempts = 8;
constexpr int kMaxTailFrames = 1024;  // pictures decoded to find the end of an unindexed file

// Without an index, a target at most this far ahead is decoded on to instead of sought.
constexpr MediaTime kLookAhead = kUnitsPerSecond;
// A picture no other picture refers to is not decoded while the file holds
// more pictures stamped at or before the target after it than the kept frames,
// this many and twice the decoder's reordering depth. Counted in pictures read,
// not in frame durations: frames may lie further apart than the stated rate says.
// Containers without presentation stamps (AVI) number the pictures by the order
// they come out, so pictures that come out around a skipped one may be
// misnumbered; those are never kept.
constexpr int kSkipMarginFrames = 8;
// Presentation stamps remembered of the packets sent last: a picture shown
// before one of them that no planned target falls between is left out.
constexpr std::size_t kSentStampsKept = 16;
// Targets stay below this when the length is unknown: far from overflow in any time base.
constexpr MediaTime kLatestTarget = kUnitsPerSecond * 3600 * 24 * 365;

std::optional<MediaTime> IndexKeyFrameInterval(AVStream* stream) {
    const int entries = avformat_index_get_entries_count(stream);
    std::vector<std::int64_t> gaps;
    std::int64_t previous = AV_NOPTS_VALUE;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (entry == nullptr || (entry->flags & AVINDEX_KEYFRAME) == 0 ||
            entry->timestamp == AV_NOPTS_VALUE) {
            continue;
        }
        if (previous != AV_NOPTS_VALUE && entry->timestamp > previous) {
            gaps.push_back(entry->timestamp - previous);
        }
        previous = entry->timestamp;
    }
    if (gaps.empty()) {
        return std::nullopt;
    }
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return av_rescale_q(*middle, stream->time_base, kUnitTimeBase);
}

bool IsValidRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

DecodedFrame CloneFrame(const DecodedFrame& original) {
    DecodedFrame copy;
    copy.frame.reset(av_frame_clone(original.frame.get()));
    if (!copy.frame) {
        throw Error("Not enough memory to decode the video");
    }
    copy.pts = original.pts;
    copy.start = original.start;
    copy.bytes = original.bytes;
    return copy;
}

std::string SecondsText(MediaTime t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(t) / kUnitsPerSecond);
    return text;
}

}  // namespace

struct VideoDecoder::Impl {
    Impl(std::string fileName, std::unique_ptr<MemoryInput> memory, std::size_t keptFrames);

    [[noreturn]] void failOpen(std::string reason) const {
        FailOpenVideo(fileName_, std::move(reason));
    }
    void openVideoStream();
    void measureDuration();

    std::optional<DecodedFrame> decodeFrame();
    void feedPacket();
    bool readVideoPacket(AVPacket& packet);
    void readAhead();
    bool mayLeaveOutFront() const;
    bool notShownAtAnyTarget(const AVPacket& packet) const;
    void rememberSent(const AVPacket& packet);
    std::optional<DecodedFrame> takeReceivedFrame();
    void appendFrame(DecodedFrame frame, std::size_t keepFrom);
    void noteEndReached();
    bool ensureNextFrame();

    void seek(MediaTime t);
    void decodeUntilPast(MediaTime t);
    void seekAndDecode(MediaTime t);
    void landAndDecode(MediaTime t);
    std::vector<DecodedFrame> decodeLandingFrames();
    bool positionDemuxer(std::int64_t containerTs);
    std::vector<DecodedFrame> decodeFromStart();
    void restartDecoder(bool awaitKeyFrame, std::int64_t firstPtsGuess);
    bool keyFrameBetween(MediaTime t) const;
    std::optional<std::int64_t> indexKeyFrameBefore(std::int64_t containerTs) const;
    void skipUnneededPicturesBefore(MediaTime t);
    void decodeEveryPicture();

    MediaTime clampTarget(MediaTime t) const {
        return std::clamp<MediaTime>(t, 0, info_.duration > 0 ? info_.duration : kLatestTarget);
    }
    MediaTime toMediaTime(std::int64_t pts) const {
        return av_rescale_q(pts - originPts_, timeBase_, kUnitTimeBase);
    }
    // A damaged stream may stamp a picture before the first one, or leave the
    // pictures ahead of its first stamp counting back past it; no frame starts
    // before the video does.
    MediaTime frameStart(std::int64_t pts) const {
        return pts != AV_NOPTS_VALUE ? std::max<MediaTime>(0, toMediaTime(pts)) : 0;
    }
    // Where t lies on the container's own time line, which the index and seeking use.
    std::int64_t containerTicks(MediaTime t) const {
        return containerStart_ + av_rescale_q_rnd(t, kUnitTimeBase, timeBase_, AV_ROUND_DOWN);
    }
    std::int64_t containerTsOf(std::int64_t pts) const {
        return pts - originPts_ + containerStart_;
    }
    // The time a packet's stamp stands for; none when it has none.
    static std::int64_t packetTs(const AVPacket& packet) {
        return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    }
    bool stampedAtOrBeforeTarget(const AVPacket& packet) const {
        const std::int64_t ts = packetTs(packet);
        return ts != AV_NOPTS_VALUE && ts <= skipTargetTs_;
    }
    // How long a picture stays, in the stream's time base: what its packet says
    // (longer for repeated fields), else the nominal frame duration.
    std::int64_t ticksOf(const AVFrame& picture) const {
        return picture.pkt_duration > 0 ? picture.pkt_duration : frameTicks_;
    }
    MediaTime durationOf(const DecodedFrame& frame) const {
        return av_rescale_q(ticksOf(*frame.frame), timeBase_, kUnitTimeBase);
    }

    std::string fileName_;
    std::unique_ptr<MemoryInput> memory_;  // the bytes read, when not a file; outlives format_
    FormatContextPtr format_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr received_;
    AVStream* stream_ = nullptr;
    int streamIndex_ = -1;
    AVRational timeBase_{1, 1};
    // The first frame's time stamp: time 0.
    std::int64_t originPts_ = 0;
    // The first frame as the file opened with it (a reference to its picture).
    DecodedFrame openingFrame_;
    // The stream's start on the container's time line; differs from originPts_
    // by the decoder's delay when the container stores decoding times (AVI).
    std::int64_t containerStart_ = 0;
    std::int64_t frameTicks_ = 1;  // nominal frame duration in the stream's time base
    // MPEG program and transport streams: time stamps on some pictures only,
    // and no index of their own.
    bool sparseTimeStamps_ = false;
    VideoInfo info_;

    DecodedFrameCache cache_;
    std::size_t current_ = 0;
    // The decoder's next picture is the one after cache_.back(); false after a
    // failed seek, when the next move must seek first.
    bool followsCache_ = true;
    bool reachedEnd_ = false;  // cache_.back() is the file's last frame
    bool drained_ = false;     // the demuxer is out of packets
    bool awaitingKeyFrame_ = false;
    int leadingFramesDropped_ = 0;
    std::int64_t lastPts_ = AV_NOPTS_VALUE;
    std::int64_t lastTicks_ = 1;
    // The time stamp of a first picture that lacks one: known when decoding from
    // the start of the file, unknown after a seek.
    std::int64_t firstPtsGuess_ = AV_NOPTS_VALUE;

    // While decoding towards a far target, at container time skipTargetTs_: a
    // packet followed by skipLead_ (not 0) packets stamped at or before it
    // goes through without its non-reference picture, and frames starting
    // before trustedFrom_ are not kept. Packets read ahead to know wait in
    // ahead_, in file order.
    std::int64_t skipTargetTs_ = 0;
    std::size_t skipLead_ = 0;
    MediaTime trustedFrom_ = std::numeric_limits<MediaTime>::min();
    std::deque<PacketPtr> ahead_;
    bool readToEnd_ = false;  // ahead_ holds the file's last packets
    // The presentation stamps of the last packets sent since the decoder
    // restarted, of pictures that will be shown; the latest last.
    std::deque<std::int64_t> sentPts_;
    // The targets to come, in order of time; see planTargets().
    std::vector<MediaTime> plan_;

    FrameConverter converter_;
    Statistics statistics_;
};

VideoDecoder::Impl::Impl(std::string fileName, std::unique_ptr<MemoryInput> memory,
                         std::size_t keptFrames)
    : fileName_(std::move(fileName)), memory_(std::move(memory)) {
    cache_.setMaxFrames(keptFrames);
    openVideoStream();

    packet_.reset(av_packet_alloc());
    received_.reset(av_frame_alloc());
    if (!packet_ || !received_) {
        failOpen("not enough memory");
    }
    firstPtsGuess_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    std::optional<DecodedFrame> first = decodeFrame();
    if (!first) {
        failOpen("no frame in it can be decoded");
    }
    originPts_ = first->pts;
    first->start = 0;
    openingFrame_ = CloneFrame(*first);
    containerStart_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : originPts_;
    info_.width = first->frame->width;
    info_.height = first->frame->height;
    try {
        Image::checkSize(info_.width, info_.height);
    } catch (const Error&) {
        failOpen("its frames are too large (" + std::to_string(info_.width) + " x " +
                 std::to_string(info_.height) + " pixels)");
    }
    appendFrame(std::move(*first), 0);
    current_ = 0;
    measureDuration();
}

void VideoDecoder::Impl::openVideoStream() {
    OpenedVideo opened = OpenVideo(fileName_, memory_ ? memory_->context() : nullptr);
    format_ = std::move(opened.format);
    codec_ = std::move(opened.codec);
    streamIndex_ = opened.streamIndex;
    stream_ = opened.stream;
    timeBase_ = stream_->time_base;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex_) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }

    AVRational rate = stream_->avg_frame_rate;
    if (!IsValidRate(rate)) {
        rate = stream_->r_frame_rate;
    }
    if (IsValidRate(rate)) {
        info_.frameRate = av_q2d(rate);
        frameTicks_ = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase_));
    }
    info_.container = format_->iformat->name;
    info_.codec = avcodec_get_name(stream_->codecpar->codec_id);
    // Formats that allow time stamp jumps. FFmpeg's index entries for them mark
    // seek points found on the way, not key frames.
    sparseTimeStamps_ = (format_->iformat->flags & AVFMT_TS_DISCONT) != 0;
    if (sparseTimeStamps_) {
        // Keep FFmpeg from filling in the missing stamps from its guesses.
        format_->flags |= AVFMT_FLAG_NOFILLIN;
    } else {
        info_.keyFrameInterval = IndexKeyFrameInterval(stream_);
    }
}

void VideoDecoder::Impl::measureDuration() {
    if (format_->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
        // The frame count of the header (AVI) can outlast a length FFmpeg had to
        // work out itself, when the index is missing.
        const std::int64_t ticks =
            std::max<std::int64_t>(stream_->duration != AV_NOPTS_VALUE ? stream_->duration : 0,
                                   stream_->nb_frames > 0 ? stream_->nb_frames * frameTicks_ : 0);
        if (ticks > 0) {
            info_.duration = av_rescale_q(ticks, timeBase_, kUnitTimeBase);
            return;
        }
        if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
            info_.duration = av_rescale_q(format_->duration, AV_TIME_BASE_Q, kUnitTimeBase);
            return;
        }
    }
    if (format_->duration == AV_NOPTS_VALUE || format_->duration <= 0) {
        return;  // the file does not tell; found when the end is reached
    }
    info_.duration = av_rescale_q(format_->duration, AV_TIME_BASE_Q, kUnitTimeBase);
    if (format_->duration_estimation_method != AVFMT_DURATION_FROM_PTS) {
        return;  // a guess from the bit rate: too far off to look for the end near it
    }
    // FFmpeg estimates the length of a stream without an index (MPEG program
    // streams) from the time stamps of the last packets, which misses pictures
    // stored ahead of their time. Decoding the end gives the last frame exactly.
    DecodedFrame first = CloneFrame(cache_[0]);
    try {
        landAndDecode(std::max<MediaTime>(0, info_.duration - durationOf(cache_[0])));
        for (int i = 0; i < kMaxTailFrames && !reachedEnd_; ++i) {
            std::optional<DecodedFrame> frame = decodeFrame();
            if (!frame) {
                reachedEnd_ = true;
                break;
            }
            appendFrame(std::move(*frame), cache_.size() - 1);
        }
        if (reachedEnd_) {
            info_.duration = cache_.back().start + durationOf(cache_.back());
        }
    } catch (const Error&) {
        // Keep FFmpeg's estimate.
    }
    cache_.clear();
    appendFrame(std::move(first), 0);
    current_ = 0;
    followsCache_ = false;
}

std::optional<DecodedFrame> VideoDecoder::Impl::decodeFrame() {
    int packetsFed = 0;
    int decodeErrors = 0;
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), received_.get());
        if (received == 0) {
            if (std::optional<DecodedFrame> frame = takeReceivedFrame()) {
                return frame;
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            return std::nullopt;
        }
        if (received != AVERROR(EAGAIN)) {
            // A picture that failed to decode; the decoder goes on with the next one.
            if (++decodeErrors > kMaxDecodeErrors) {
                return std::nullopt;
            }
            continue;
        }
        if (drained_ || ++packetsFed > kMaxPacketsPerFrame) {
            return std::nullopt;
        }
        feedPacket();
    }
}

void VideoDecoder::Impl::feedPacket() {
    if (skipLead_ > 0) {
        readAhead();
    }
    if (ahead_.empty()) {
        if (readToEnd_ || !readVideoPacket(*packet_)) {
            // Out of packets: the decoder now hands out the pictures it still holds.
            avcodec_send_packet(codec_.get(), nullptr);
            drained_ = true;
            return;
        }
        PacketDataRelease release(packet_.get());
        codec_->skip_frame = AVDISCARD_DEFAULT;
        if (!awaitingKeyFrame_) {
            rememberSent(*packet_);
        }
        // A damaged packet is refused and skipped; decoding goes on with the next one.
        avcodec_send_packet(codec_.get(), packet_.get());
        return;
    }
    const PacketPtr packet = std::move(ahead_.front());
    ahead_.pop_front();
    bool leaveOut = mayLeaveOutFront();
    if (leaveOut) {
        // Pictures that come out around this one may be misnumbered; a few
        // packets on, the numbers are right again.
        const std::size_t settled = std::min<std::size_t>(
            ahead_.size() - 1,
            static_cast<std::size_t>(std::max(codec_->has_b_frames, 2) + kSkipMarginFrames / 2));
        trustedFrom_ = std::max(
            trustedFrom_,
            av_rescale_q(packetTs(*ahead_[settled]) - containerStart_, timeBase_, kUnitTimeBase));
    } else {
        leaveOut = notShownAtAnyTarget(*packet);
    }
    codec_->skip_frame = leaveOut ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (!leaveOut && !awaitingKeyFrame_) {
        rememberSent(*packet);
    }
    avcodec_send_packet(codec_.get(), packet.get());
}

// Reads the next picture's packet of the video stream; false at the end of the file.
bool VideoDecoder::Impl::readVideoPacket(AVPacket& packet) {
    int readErrors = 0;
    for (;;) {
        const int read = av_read_frame(format_.get(), &packet);
        if (read < 0) {
            if (read == AVERROR_EOF || (format_->pb != nullptr && avio_feof(format_->pb) != 0) ||
                ++readErrors > kMaxReadErrors) {
                return false;
            }
            continue;
        }
        // An empty packet is a dropped frame (AVI): the previous picture stays longer.
        if (packet.stream_index == streamIndex_ && packet.size > 0) {
            return true;
        }
        av_packet_unref(&packet);
    }
}

// Reads on until the packet to send next has skipLead_ packets after it, or
// one stamped past the target (or without a stamp) is read.
void VideoDecoder::Impl::readAhead() {
    while (!readToEnd_ && ahead_.size() <= skipLead_ &&
           (ahead_.empty() || stampedAtOrBeforeTarget(*ahead_.back()))) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) {
            throw Error("Not enough memory to decode the video");
        }
        if (!readVideoPacket(*packet)) {
            readToEnd_ = true;
            return;
        }
        ahead_.push_back(std::move(packet));
    }
}

// Whether the picture of the packet just taken from ahead_ cannot be the one
// at the target: enough pictures stamped at or before the target follow it,
// whatever the time between them.
bool VideoDecoder::Impl::mayLeaveOutFront() const {
    if (skipLead_ == 0 || ahead_.size() < skipLead_) {
        return false;
    }
    const auto lead = ahead_.begin() + static_cast<std::ptrdiff_t>(skipLead_);
    return std::all_of(ahead_.begin(), lead,
                       [this](const PacketPtr& p) { return stampedAtOrBeforeTarget(*p); });
}

// Where the container stamps each picture with its presentation time (not
// AVI, whose packets carry none, nor MPEG streams, whose stamps are sparse),
// and the targets to come are planned: whether a frame shown after the
// packet's picture, among the packets sent and those read ahead, starts at or
// before the first planned target at or after the picture. No target then
// shows the picture. The decoder runs several pictures ahead of the target it
// decodes to, so the pictures it is given belong to the targets that follow.
bool VideoDecoder::Impl::notShownAtAnyTarget(const AVPacket& packet) const {
    if (skipLead_ == 0 || plan_.empty() || awaitingKeyFrame_ || packet.pts == AV_NOPTS_VALUE ||
        (packet.flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT)) != 0) {
        return false;
    }
    const MediaTime shown = toMediaTime(packet.pts);
    const auto target = std::lower_bound(plan_.begin(), plan_.end(), shown);
    if (target == plan_.end()) {
        return false;
    }
    const auto coversTarget = [&](std::int64_t pts) {
        const MediaTime start = toMediaTime(pts);
        return start > shown && start <= *target;
    };
    return std::any_of(sentPts_.begin(), sentPts_.end(), coversTarget) ||
           std::any_of(ahead_.begin(), ahead_.end(), [&](const PacketPtr& p) {
               return p->pts != AV_NOPTS_VALUE &&
                      (p->flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT)) == 0 &&
                      coversTarget(p->pts);
           });
}

void VideoDecoder::Impl::rememberSent(const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE ||
        (packet.flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT)) != 0) {
        return;
    }
    sentPts_.push_back(packet.pts);
    if (sentPts_.size() > kSentStampsKept) {
        sentPts_.pop_front();
    }
}

std::optional<DecodedFrame> VideoDecoder::Impl::takeReceivedFrame() {
    ++statistics_.framesDecoded;
    AVFrame& picture = *received_;
    if (awaitingKeyFrame_) {
        // Pictures ahead of the first key frame after a seek were predicted from
        // pictures before the seek point (leading B-frames of an open group).
        if (picture.key_frame == 0 && ++leadingFramesDropped_ <= kMaxLeadingFrames) {
            return std::nullopt;
        }
        awaitingKeyFrame_ = false;
    }
    // Program streams stamp only some pictures, and FFmpeg's guesses for the
    // others go wrong after a seek; there only the stamps the file holds count.
    // A picture without a usable stamp, or with one out of order, follows on
    // from the picture before; right after a seek it keeps AV_NOPTS_VALUE.
    std::int64_t pts = picture.pts;
    if (pts == AV_NOPTS_VALUE && !sparseTimeStamps_) {
        pts = picture.best_effort_timestamp;
    }
    if (lastPts_ != AV_NOPTS_VALUE && (pts == AV_NOPTS_VALUE || pts <= lastPts_)) {
        pts = lastPts_ + lastTicks_;
    } else if (pts == AV_NOPTS_VALUE) {
        pts = firstPtsGuess_;
    }
    if (pts != AV_NOPTS_VALUE) {
        lastPts_ = pts;
        lastTicks_ = ticksOf(picture);
    }

    DecodedFrame frame;
    frame.frame.reset(av_frame_alloc());
    if (!frame.frame) {
        throw Error("Not enough memory to decode the video");
    }
    av_frame_move_ref(frame.frame.get(), &picture);
    frame.pts = pts;
    frame.start = frameStart(pts);
    frame.bytes = FrameBytes(*frame.frame);
    return frame;
}

void VideoDecoder::Impl::appendFrame(DecodedFrame frame, std::size_t keepFrom) {
    const std::size_t evicted = cache_.append(std::move(frame), keepFrom);
    current_ -= std::min(evicted, current_);
}

void VideoDecoder::Impl::noteEndReached() {
    reachedEnd_ = true;
    if (cache_.back().start >= info_.duration) {
        info_.duration = cache_.back().start + durationOf(cache_.back());
    }
}

bool VideoDecoder::Impl::ensureNextFrame() {
    if (current_ + 1 < cache_.size()) {
        return true;
    }
    if (!followsCache_) {
        seekAndDecode(cache_[current_].start);
        if (current_ + 1 < cache_.size()) {
            return true;
        }
    }
    if (reachedEnd_) {
        return false;
    }
    std::optional<DecodedFrame> frame = decodeFrame();
    if (!frame) {
        noteEndReached();
        return false;
    }
    appendFrame(std::move(*frame), current_);
    return true;
}

void VideoDecoder::Impl::seek(MediaTime t) {
    t = clampTarget(t);
    const std::optional<std::size_t> kept = cache_.lastStartingAtOrBefore(t);
    if (kept && (*kept + 1 < cache_.size() || (followsCache_ && reachedEnd_))) {
        current_ = *kept;
        return;
    }
    if (followsCache_ && t >= cache_.back().start && !keyFrameBetween(t)) {
        decodeUntilPast(t);
        return;
    }
    seekAndDecode(t);
}

// Decodes on until the frame after the one at t is known; needs a cache that
// the decoder follows.
void VideoDecoder::Impl::decodeUntilPast(MediaTime t) {
    skipUnneededPicturesBefore(t);
    while (!reachedEnd_ && cache_.back().start <= t) {
        std::optional<DecodedFrame> frame = decodeFrame();
        if (!frame) {
            noteEndReached();
            break;
        }
        appendFrame(std::move(*frame), cache_.size() - 1);
        if (cache_.front().start < trustedFrom_ && cache_.back().start >= trustedFrom_) {
            cache_.dropBefore(trustedFrom_);
        }
    }
    decodeEveryPicture();
    current_ = cache_.lastStartingAtOrBefore(t).value_or(0);
}

void VideoDecoder::Impl::skipUnneededPicturesBefore(MediaTime t) {
    if (sparseTimeStamps_) {
        return;  // stamps are counted on from picture to picture: every one must come out
    }
    // Only pictures that would not be kept anyway are left out.
    skipTargetTs_ = containerTicks(t);
    skipLead_ = cache_.maxFrames() +
                static_cast<std::size_t>(2 * std::max(codec_->has_b_frames, 2) + kSkipMarginFrames);
}

void VideoDecoder::Impl::decodeEveryPicture() {
    skipLead_ = 0;
    trustedFrom_ = std::numeric_limits<MediaTime>::min();
}

void VideoDecoder::Impl::seekAndDecode(MediaTime t) {
    DecodedFrame shown = CloneFrame(cache_[current_]);
    try {
        landAndDecode(t);
    } catch (...) {
        // The frame on show stays; the next move seeks again.
        cache_.clear();
        appendFrame(std::move(shown), 0);
        current_ = 0;
        followsCache_ = false;
        throw;
    }
}

// Seeks to the key frame before t and decodes forward to t. A seek that lands
// after t (inexact seeking, no index, leading pictures dropped) is tried again
// from further back, in the end from the start of the file.
void VideoDecoder::Impl::landAndDecode(MediaTime t) {
    std::int64_t seekTs = containerTicks(t);
    std::int64_t backoff = std::max<std::int64_t>(
        frameTicks_, av_rescale_q(kUnitsPerSecond, kUnitTimeBase, timeBase_));
    for (int attempt = 1;; ++attempt) {
        const bool fromStart =
            attempt >= kMaxSeekAttempts || seekTs <= containerStart_ || !positionDemuxer(seekTs);
        cache_.clear();
        std::vector<DecodedFrame> landing = fromStart ? decodeFromStart() : decodeLandingFrames();
        if (!landing.empty() && (landing.front().start <= t || fromStart)) {
            // The landing pictures may run past t; the one at t must stay
            // whatever the bound on kept frames, so they go in all at once and
            // only those more than the bound before it are dropped.
            for (DecodedFrame& frame : landing) {
                appendFrame(std::move(frame), 0);
            }
            if (const auto at = cache_.lastStartingAtOrBefore(t); at && *at >= cache_.maxFrames()) {
                cache_.dropBefore(cache_[*at + 1 - cache_.maxFrames()].start);
            }
            decodeUntilPast(t);
            return;
        }
        if (fromStart) {
            throw Error("Cannot decode the video " + fileName_ + " at " + SecondsText(t));
        }
        // With an index the key frame before the one landed on is the next
        // try: one group of pictures back, not a guessed distance.
        if (const std::optional<std::int64_t> previous = indexKeyFrameBefore(seekTs);
            previous && !sparseTimeStamps_) {
            seekTs = *previous;
            continue;
        }
        if (!landing.empty()) {
            seekTs = std::min(seekTs, containerTsOf(landing.front().pts));
        }
        seekTs -= backoff;
        backoff *= 2;
    }
}

// The first pictures after a seek. Those without a time stamp take theirs from
// the first one that has one; none when no picture within the bounds of the
// kept frames has one.
std::vector<DecodedFrame> VideoDecoder::Impl::decodeLandingFrames() {
    std::vector<DecodedFrame> frames;
    std::size_t bytes = 0;
    while (frames.size() < DecodedFrameCache::kMaxFrames && bytes <= DecodedFrameCache::kMaxBytes) {
        std::optional<DecodedFrame> frame = decodeFrame();
        if (!frame) {
            break;
        }
        bytes += frame->bytes;
        frames.push_back(std::move(*frame));
        if (frames.back().pts != AV_NOPTS_VALUE) {
            for (std::size_t i = frames.size() - 1; i-- > 0;) {
                frames[i].pts = frames[i + 1].pts - ticksOf(*frames[i].frame);
                frames[i].start = frameStart(frames[i].pts);
            }
            return frames;
        }
    }
    return {};
}

bool VideoDecoder::Impl::positionDemuxer(std::int64_t containerTs) {
    if (av_seek_frame(format_.get(), streamIndex_, containerTs, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    restartDecoder(true, AV_NOPTS_VALUE);
    return true;
}

// The landing pictures from the start of the file. A landing counts as the
// start only when it begins with the first frame; a demuxer that seeks by
// guesses may land a group of pictures or more further on.
std::vector<DecodedFrame> VideoDecoder::Impl::decodeFromStart() {
    std::vector<DecodedFrame> landing;
    const bool landed = RewindToStart(*format_, streamIndex_, containerStart_, [&] {
        // From the start the decoder meets the pictures as it did when the file opened.
        restartDecoder(false, originPts_);
        landing = decodeLandingFrames();
        return !landing.empty() && landing.front().pts == originPts_;
    });
    if (!landed && !landing.empty() && landing.front().start > 0) {
        // A damaged stream read again from its start may lose the stamps it
        // opened with and land later; its first frame stays the one it opened
        // with. (Nothing decoded at all stays an error.)
        landing.insert(landing.begin(), CloneFrame(openingFrame_));
    }
    return landing;
}

void VideoDecoder::Impl::restartDecoder(bool awaitKeyFrame, std::int64_t firstPtsGuess) {
    avcodec_flush_buffers(codec_.get());
    ahead_.clear();
    sentPts_.clear();
    readToEnd_ = false;
    decodeEveryPicture();
    ++statistics_.seeks;
    drained_ = false;
    reachedEnd_ = false;
    followsCache_ = true;
    awaitingKeyFrame_ = awaitKeyFrame;
    leadingFramesDropped_ = 0;
    lastPts_ = AV_NOPTS_VALUE;
    lastTicks_ = frameTicks_;
    firstPtsGuess_ = firstPtsGuess;
}

// Whether a key frame lies between the last decoded frame and t, so that
// seeking beats decoding on. The index tells when it reaches t; otherwise only
// a short distance is decoded on.
bool VideoDecoder::Impl::keyFrameBetween(MediaTime t) const {
    const std::int64_t lastTs = containerTsOf(cache_.back().pts);
    const std::int64_t targetTs = containerTicks(t);
    if (const int entries = avformat_index_get_entries_count(stream_);
        !sparseTimeStamps_ && entries > 0) {
        const AVIndexEntry* key =
            avformat_index_get_entry_from_timestamp(stream_, targetTs, AVSEEK_FLAG_BACKWARD);
        if (key != nullptr && key->timestamp > lastTs) {
            return true;
        }
        const AVIndexEntry* lastEntry = avformat_index_get_entry(stream_, entries - 1);
        if (lastEntry != nullptr && lastEntry->timestamp >= targetTs) {
            return false;
        }
    }
    return t - cache_.back().start > kLookAhead;
}

// The index's key frame before the one a seek to containerTs lands on.
std::optional<std::int64_t> VideoDecoder::Impl::indexKeyFrameBefore(
    std::int64_t containerTs) const {
    int i = av_index_search_timestamp(stream_, containerTs, AVSEEK_FLAG_BACKWARD);
    while (--i >= 0) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream_, i);
        if (entry != nullptr && (entry->flags & AVINDEX_KEYFRAME) != 0) {
            return entry->timestamp;
        }
    }
    return std::nullopt;
}

VideoDecoder::VideoDecoder(const std::filesystem::path& file, std::size_t keptFrames)
    : impl_(std::make_unique<Impl>(file.string(), nullptr, keptFrames)) {}
VideoDecoder::VideoDecoder(std::span<const std::uint8_t> bytes, const std::string& shownName,
                           std::size_t keptFrames)
    : impl_(std::make_unique<Impl>(shownName, std::make_unique<MemoryInput>(bytes), keptFrames)) {}
VideoDecoder::~VideoDecoder() = default;
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;

const VideoInfo& VideoDecoder::info() const {
    return impl_->info_;
}

MediaTime VideoDecoder::duration() const {
    return impl_->info_.duration;
}

MediaTime VideoDecoder::position() const {
    return impl_->cache_[impl_->current_].start;
}

void VideoDecoder::seek(MediaTime t) {
    impl_->seek(t);
}

void VideoDecoder::planTargets(std::vector<MediaTime> targets) {
    Impl& d = *impl_;
    for (MediaTime& t : targets) {
        t = d.clampTarget(t);
    }
    std::sort(targets.begin(), targets.end());
    d.plan_ = std::move(targets);
}

void VideoDecoder::decodeOnTo(MediaTime t) {
    Impl& d = *impl_;
    t = d.clampTarget(t);
    if (!d.followsCache_ || t < d.cache_[d.current_].start) {
        d.seek(t);
        return;
    }
    d.decodeUntilPast(t);
}

bool VideoDecoder::step(int direction) {
    Impl& d = *impl_;
    if (direction > 0) {
        if (!d.ensureNextFrame()) {
            return false;
        }
        ++d.current_;
        return true;
    }
    if (direction < 0) {
        if (d.current_ > 0) {
            --d.current_;
            return true;
        }
        const MediaTime start = d.cache_[d.current_].start;
        if (start <= 0) {
            return false;
        }
        // Before the kept frames: decode the group of pictures ahead of them.
        d.seek(start - 1);
        return d.cache_[d.current_].start < start;
    }
    return false;
}

std::optional<MediaTime> VideoDecoder::nextFrameStart() {
    if (!impl_->ensureNextFrame()) {
        return std::nullopt;
    }
    return impl_->cache_[impl_->current_ + 1].start;
}

Image VideoDecoder::currentImage() {
    return impl_->converter_.convertTo(*impl_->cache_[impl_->current_].frame, impl_->info_.width,
                                       impl_->info_.height);
}

VideoDecoder::Statistics VideoDecoder::statistics() const {
    return impl_->statistics_;
}

}  // namespace rw::media
