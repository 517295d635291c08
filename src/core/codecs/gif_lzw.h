#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>

namespace rw::readers {

// The LZW data of the image whose header giflib has just read: the pixels
// DGifGetLine gives, with the same errors at the same bytes, in a fraction of
// its time. giflib walks each code's chain of prefixes twice and moves every
// pixel through a stack; here each code knows its length and first pixel,
// and its string is written where it belongs: copied from where it was
// written before when the whole image goes to one buffer, else along the
// chain. A damaged stream (a code not yet in the table) is decoded from then
// on exactly as giflib does it. The data blocks are read through giflib.
//
// Beyond giflib, the codes may start wider than 9 bits: a minimum code size
// of 9 to 12, which giflib refuses, gives codes of that size plus one bit
// that grow no wider than 12 bits (13 bits stay 13). And data that end before
// the image does (the closing empty block, the end code, or the file's end)
// give the pixels decoded so far: line() and image() then write fewer pixels
// than asked, and nothing more after; endReason() says why they ended.
class GifLzwDecoder {
public:
    // `codeSize` is the data's minimum code size when giflib has not read
    // it (above 8); 0 to take giflib's.
    explicit GifLzwDecoder(GifFileType* gif, int codeSize = 0);

    // The next `count` pixels; returns how many were written, fewer only
    // when the data ended early. Throws BadImage as DGifGetLine fails but
    // for the early ends.
    int line(GifPixelType* out, int count);
    // All `count` pixels of the image at once, instead of line().
    int image(GifPixelType* out, int count);
    // Reads the data blocks left after the last pixel, as DGifGetLine does;
    // nothing when the data ended with the file.
    void finish();
    // Whether the data ended before the pixels asked for, and giflib's
    // error for that end (D_GIF_ERR_EOF_TOO_SOON, D_GIF_ERR_IMAGE_DEFECT or
    // the read error).
    bool endedEarly() const { return endReason_ != 0; }
    int endReason() const { return endReason_; }

private:
    static constexpr int kMaxCode = 4095;     // LZ_MAX_CODE
    static constexpr int kNoSuchCode = 4098;  // NO_SUCH_CODE
    static constexpr int kMaxBits = 12;       // LZ_BITS

    void start();
    void reset();
    void useBlock(const GifByteType* block);
    // False when there is none: the data or the file ended (endReason_ set).
    bool nextBlock();
    // -1 when the data ended; for lineAsGiflib: line() reads its codes itself.
    int readCode();
    int lineFast(GifPixelType* out, int count);
    // Chars [from, to) of the string of `code` to out[0, to - from).
    void writeString(int code, int from, int to, GifPixelType* out) const;
    // giflib's own decoding of the pixels out[i, count) from `code` on;
    // returns the index past the last pixel written.
    int lineAsGiflib(GifPixelType* out, int i, int count, int code);
    // Ends the data early for giflib's error `reason`.
    void endEarly(int reason) { endReason_ = reason != 0 ? reason : D_GIF_ERR_READ_FAILED; }
    int prefixChar(int code) const;

    GifFileType* gif_;
    int givenCodeSize_ = 0;
    bool started_ = false;
    bool ended_ = false;                  // the data's closing empty block has been read
    bool fileEnded_ = false;              // a data block could not be read
    int endReason_ = 0;                   // the data ended before the image did
    const GifByteType* block_ = nullptr;  // the unread bytes of the current data block
    const GifByteType* blockEnd_ = nullptr;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;

    int bitsPerPixel_ = 0;  // the data's code size
    int clearCode_ = 0;
    int eofCode_ = 0;
    int runningCode_ = 0;  // giflib's: two past the next entry of the table
    int runningBits_ = 0;
    int maxCode1_ = 0;
    int lastCode_ = kNoSuchCode;
    std::array<std::uint16_t, kMaxCode + 1> prefix_{};
    std::array<GifPixelType, kMaxCode + 1> suffix_{};
    std::array<GifPixelType, kMaxCode + 1> first_{};
    std::array<std::uint16_t, kMaxCode + 1> length_{};
    // With image(): where each entry's string is in the output.
    bool oneBuffer_ = false;
    std::array<int, kMaxCode + 1> start_{};
    int lastStart_ = 0;  // where the last code's string begins

    // The rest of a string that did not fit in the last row.
    int pendingCode_ = 0;
    int pendingFrom_ = 0;
    int pendingLength_ = 0;

    // Once the stream is damaged, giflib's stack of pixels still to come.
    bool asGiflib_ = false;
    std::array<GifPixelType, kMaxCode + 1> stack_{};
    int stackSize_ = 0;
};

}  // namespace rw::readers
