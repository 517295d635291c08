#include "core/codecs/gif_lzw.h"

#include <algorithm>
#include <cstring>

#include "core/codecs/gif_errors.h"

namespace rw::readers {
namespace {

// The string out[from, from + length) again at out[at], as much as fits
// before `count`; returns the pixels written. It lies wholly before `at`,
// except the string of the entry made by this very code: the last one and
// its first pixel, which is out[at] once written.
inline int CopyString(GifPixelType* out, int at, int count, int from, int length) {
    constexpr int kChunk = 16;
    if (length > count - at) {
        length = count - at;
    }
    if (at + length + kChunk <= count) {
        // In chunks, each read before it is written: bytes past the string
        // are overwritten by the strings after it.
        for (int k = 0; k < length; k += kChunk) {
            GifPixelType chunk[kChunk];
            std::memcpy(chunk, out + from + k, kChunk);
            std::memcpy(out + at + k, chunk, kChunk);
        }
        if (from + length - 1 == at) {
            out[at + length - 1] = out[at];
        }
        return length;
    }
    for (int k = 0; k < length; ++k) {
        out[at + k] = out[from + k];
    }
    return length;
}

}  // namespace

GifLzwDecoder::GifLzwDecoder(GifFileType* gif, int codeSize)
    : gif_(gif), givenCodeSize_(codeSize) {}

void GifLzwDecoder::start() {
    started_ = true;
    // giflib reads the first block when the first code is wanted; so here.
    int codeSize = givenCodeSize_;
    GifByteType* block = nullptr;
    const int read =
        codeSize == 0 ? DGifGetCode(gif_, &codeSize, &block) : DGifGetCodeNext(gif_, &block);
    bitsPerPixel_ = codeSize;  // at most 12: the reader refuses more
    clearCode_ = 1 << codeSize;
    eofCode_ = clearCode_ + 1;
    for (int c = 0; c < clearCode_; ++c) {
        first_[static_cast<std::size_t>(c)] = static_cast<GifPixelType>(c);
        length_[static_cast<std::size_t>(c)] = 1;
    }
    reset();
    if (read == GIF_ERROR) {
        fileEnded_ = true;
        endEarly(gif_->Error);
        return;
    }
    useBlock(block);
}

void GifLzwDecoder::reset() {
    prefix_.fill(kNoSuchCode);
    runningCode_ = eofCode_ + 1;
    runningBits_ = bitsPerPixel_ + 1;
    maxCode1_ = 1 << runningBits_;
    lastCode_ = kNoSuchCode;
}

void GifLzwDecoder::useBlock(const GifByteType* block) {
    if (block == nullptr) {
        // The data ends before the image does.
        ended_ = true;
        block_ = blockEnd_ = nullptr;
        return;
    }
    block_ = block + 1;
    blockEnd_ = block_ + block[0];
}

bool GifLzwDecoder::nextBlock() {
    if (ended_) {
        // giflib's error for data read past their closing block.
        endEarly(D_GIF_ERR_IMAGE_DEFECT);
        return false;
    }
    GifByteType* block = nullptr;
    if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
        fileEnded_ = true;
        endEarly(gif_->Error);
        return false;
    }
    useBlock(block);
    return true;
}

int GifLzwDecoder::readCode() {
    while (bitCount_ < runningBits_) {
        if (block_ == blockEnd_) {
            if (!nextBlock()) {
                return -1;
            }
            continue;
        }
        bits_ |= static_cast<std::uint64_t>(*block_++) << bitCount_;
        bitCount_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << runningBits_) - 1));
    bits_ >>= runningBits_;
    bitCount_ -= runningBits_;
    // As giflib counts: the table's next entry is runningCode_ - 2 once this
    // code is read, and codes widen when that reaches the current width.
    if (runningCode_ < kMaxCode + 2 && ++runningCode_ > maxCode1_ && runningBits_ < kMaxBits) {
        maxCode1_ <<= 1;
        ++runningBits_;
    }
    return code;
}

void GifLzwDecoder::writeString(int code, int from, int to, GifPixelType* out) const {
    int pos = length_[static_cast<std::size_t>(code)] - 1;
    for (; pos >= to; --pos) {
        code = prefix_[static_cast<std::size_t>(code)];
    }
    for (; pos > 0 && pos >= from; --pos) {
        out[pos - from] = suffix_[static_cast<std::size_t>(code)];
        code = prefix_[static_cast<std::size_t>(code)];
    }
    if (from == 0) {
        out[0] = static_cast<GifPixelType>(code);
    }
}

int GifLzwDecoder::line(GifPixelType* out, int count) {
    if (!started_) {
        start();
    }
    if (endedEarly()) {
        return 0;
    }
    if (asGiflib_) {
        return lineAsGiflib(out, 0, count, -1);
    }
    return lineFast(out, count);
}

int GifLzwDecoder::lineFast(GifPixelType* out, int count) {
    int i = 0;
    if (pendingLength_ > 0) {
        const int n = std::min(pendingLength_ - pendingFrom_, count);
        writeString(pendingCode_, pendingFrom_, pendingFrom_ + n, out);
        pendingFrom_ += n;
        i = n;
        if (pendingFrom_ == pendingLength_) {
            pendingLength_ = 0;
        }
    }
    // The decoder's state in locals while the pixels go out: as far as the
    // compiler knows, each pixel stored could change any member.
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    const GifByteType* block = block_;
    const GifByteType* blockEnd = blockEnd_;
    int runningCode = runningCode_;
    int runningBits = runningBits_;
    int maxCode1 = maxCode1_;
    int lastCode = lastCode_;
    int lastStart = lastStart_;
    const int clearCode = clearCode_;
    const int eofCode = eofCode_;
    const auto keep = [&] {
        bits_ = bits;
        bitCount_ = bitCount;
        block_ = block;
        blockEnd_ = blockEnd;
        runningCode_ = runningCode;
        runningBits_ = runningBits;
        maxCode1_ = maxCode1;
        lastCode_ = lastCode;
        lastStart_ = lastStart;
    };
    const auto take = [&] {
        bits = bits_;
        bitCount = bitCount_;
        block = block_;
        blockEnd = blockEnd_;
        runningCode = runningCode_;
        runningBits = runningBits_;
        maxCode1 = maxCode1_;
        lastCode = lastCode_;
    };
    while (i < count) {
        if (bitCount < runningBits && blockEnd - block >= 4) {
            // Four bytes at once while the block has them; giflib reads the
            // next block only when a code needs it, and so does this.
            bits |= static_cast<std::uint64_t>(block[0] | block[1] << 8 | block[2] << 16 |
                                               static_cast<std::uint32_t>(block[3]) << 24)
                    << bitCount;
            block += 4;
            bitCount += 32;
        }
        while (bitCount < runningBits) {
            if (block == blockEnd) {
                keep();
                const bool more = nextBlock();
                take();
                if (!more) {
                    return i;  // the data ended early
                }
                continue;
            }
            bits |= static_cast<std::uint64_t>(*block++) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bits & ((1u << runningBits) - 1));
        bits >>= runningBits;
        bitCount -= runningBits;
        // As giflib counts: the table's next entry is runningCode - 2 once
        // this code is read, and codes widen when that reaches their width.
        if (runningCode < kMaxCode + 2 && ++runningCode > maxCode1 && runningBits < kMaxBits) {
            maxCode1 <<= 1;
            ++runningBits;
        }
        const int next = runningCode - 2;
        const auto entry = static_cast<std::size_t>(next);
        const auto last = static_cast<std::size_t>(lastCode);
        const bool adding =
            lastCode != kNoSuchCode && next <= kMaxCode && prefix_[entry] == kNoSuchCode;
        if (code < clearCode) {
            if (adding) {
                // The last string and this pixel; it begins where the last
                // string does, followed by this one.
                prefix_[entry] = static_cast<std::uint16_t>(lastCode);
                suffix_[entry] = static_cast<GifPixelType>(code);
                first_[entry] = first_[last];
                length_[entry] = static_cast<std::uint16_t>(length_[last] + 1);
                start_[entry] = lastStart;
            }
            lastStart = i;
            out[i++] = static_cast<GifPixelType>(code);
            lastCode = code;
            continue;
        }
        if (code == eofCode) {
            keep();
            endEarly(D_GIF_ERR_EOF_TOO_SOON);
            return i;
        }
        if (code == clearCode) {
            keep();
            reset();
            take();
            continue;
        }
        if (code > kMaxCode) {
            // Only 13-bit codes reach past every table: the data are damaged.
            keep();
            endEarly(D_GIF_ERR_IMAGE_DEFECT);
            return i;
        }
        const auto c = static_cast<std::size_t>(code);
        const bool known = prefix_[c] != kNoSuchCode;
        if (!known && (code != next || lastCode == kNoSuchCode)) {
            // A code the table does not hold yet: the stream is damaged.
            keep();
            asGiflib_ = true;
            return lineAsGiflib(out, i, count, code);
        }
        if (adding) {
            // For the code that is the new entry itself, its string is the
            // last one and that one's first pixel.
            prefix_[entry] = static_cast<std::uint16_t>(lastCode);
            suffix_[entry] = known ? first_[c] : first_[last];
            first_[entry] = first_[last];
            length_[entry] = static_cast<std::uint16_t>(length_[last] + 1);
            start_[entry] = lastStart;
        }
        lastCode = code;
        lastStart = i;
        const int length = length_[c];
        if (oneBuffer_) {
            i += CopyString(out, i, count, start_[c], length);
        } else if (length <= count - i) {
            // Written from its end back along the prefixes.
            GifPixelType* p = out + i + length - 1;
            std::size_t walk = c;
            for (; p > out + i; --p) {
                *p = suffix_[walk];
                walk = prefix_[walk];
            }
            *p = static_cast<GifPixelType>(walk);
            i += length;
        } else {
            writeString(code, 0, count - i, out + i);
            pendingCode_ = code;
            pendingFrom_ = count - i;
            pendingLength_ = length;
            i = count;
        }
    }
    keep();
    return i;
}

int GifLzwDecoder::image(GifPixelType* out, int count) {
    oneBuffer_ = true;
    return line(out, count);
}

int GifLzwDecoder::prefixChar(int code) const {
    int i = 0;
    while (code > clearCode_ && i++ <= kMaxCode) {
        if (code > kMaxCode) {
            return kNoSuchCode;
        }
        code = prefix_[static_cast<std::size_t>(code)];
    }
    return code;
}

// What giflib does for every code, kept for damaged streams, where a code
// may name an entry not yet made and strings need not end in a pixel. Its
// tests and its truncations to a byte are its own and kept as they are.
int GifLzwDecoder::lineAsGiflib(GifPixelType* out, int i, int count, int code) {
    if (code < 0) {
        while (stackSize_ != 0 && i < count) {
            out[i++] = stack_[static_cast<std::size_t>(--stackSize_)];
        }
    }
    for (;; code = -1) {
        if (code < 0) {
            if (i >= count) {
                return i;
            }
            code = readCode();
            if (code < 0) {
                return i;  // the data ended early
            }
        }
        if (code == eofCode_) {
            endEarly(D_GIF_ERR_EOF_TOO_SOON);
            return i;
        }
        if (code == clearCode_) {
            reset();
            continue;
        }
        const int next = runningCode_ - 2;
        if (code < clearCode_) {
            out[i++] = static_cast<GifPixelType>(code);
        } else if (code > kMaxCode) {
            endEarly(D_GIF_ERR_IMAGE_DEFECT);  // a 13-bit code past every table
            return i;
        } else {
            int crntPrefix = code;
            if (prefix_[static_cast<std::size_t>(code)] == kNoSuchCode) {
                crntPrefix = lastCode_;
                const auto pixel =
                    static_cast<GifPixelType>(prefixChar(code == next ? lastCode_ : code));
                suffix_[static_cast<std::size_t>(next)] = pixel;
                stack_[static_cast<std::size_t>(stackSize_++)] = pixel;
            }
            while (stackSize_ < kMaxCode && crntPrefix > clearCode_ && crntPrefix <= kMaxCode) {
                stack_[static_cast<std::size_t>(stackSize_++)] =
                    suffix_[static_cast<std::size_t>(crntPrefix)];
                crntPrefix = prefix_[static_cast<std::size_t>(crntPrefix)];
            }
            if (stackSize_ >= kMaxCode || crntPrefix > kMaxCode) {
                RefuseGif(D_GIF_ERR_IMAGE_DEFECT);
            }
            stack_[static_cast<std::size_t>(stackSize_++)] = static_cast<GifPixelType>(crntPrefix);
            while (stackSize_ != 0 && i < count) {
                out[i++] = stack_[static_cast<std::size_t>(--stackSize_)];
            }
        }
        if (lastCode_ != kNoSuchCode && next <= kMaxCode &&
            prefix_[static_cast<std::size_t>(next)] == kNoSuchCode) {
            prefix_[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(lastCode_);
            suffix_[static_cast<std::size_t>(next)] =
                static_cast<GifPixelType>(prefixChar(code == next ? lastCode_ : code));
        }
        lastCode_ = code;
    }
}

void GifLzwDecoder::finish() {
    if (ended_ || fileEnded_) {
        return;
    }
    GifByteType* block = nullptr;
    do {
        if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
            // The file ends in the data after the last pixel: the image is
            // whole, and what comes after it will find the end.
            fileEnded_ = true;
            return;
        }
    } while (block != nullptr);
}

}  // namespace rw::readers
