#pragma once

// One entry per reader of outside bytes: each hands the bytes of one input to
// the reader the way the program does, accepts a refusal (rw::Error, and the
// command line's UsageError for FuzzTime) and checks what a read gives back.
// Anything else escapes: a crash, a sanitizer report, an unexpected exception
// or a broken invariant (BrokenInvariant), which the fuzzer reports.

#include <cstdint>
#include <span>

namespace rw::fuzz {

using Bytes = std::span<const std::uint8_t>;

// ReadImageFile on a file of each extension.
void FuzzBmp(Bytes data);
void FuzzPcx(Bytes data);
void FuzzTga(Bytes data);
void FuzzWbmp(Bytes data);
void FuzzIco(Bytes data);  // the bytes as an .ico and as a .cur
void FuzzJpeg(Bytes data);
void FuzzPng(Bytes data);
void FuzzTiff(Bytes data);
void FuzzGif(Bytes data);  // the first frame
// Every frame of an animated GIF opened into a GIF project.
void FuzzGifAnimation(Bytes data);
// ReadFrameFile.
void FuzzFrameFile(Bytes data);
// ParseAviStreamHeaders, the AVI splitter's reader.
void FuzzAviHeader(Bytes data);
// A VideoDecoder over the bytes in memory: opened, stepped and sought.
void FuzzVideo(Bytes data);
// The command line's times and output options: the input's lines as arguments.
void FuzzTime(Bytes data);

}  // namespace rw::fuzz
