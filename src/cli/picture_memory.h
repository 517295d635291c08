#pragma once

namespace rw::cli {

// Video commands make a picture of several megabytes for every frame on one
// thread and free it on another once it is written. By default glibc gives
// such blocks back to the system when they are freed (each in a mapping of its
// own, or trimmed off the top of a thread's heap), so every new picture lands
// on fresh pages that the kernel faults in and zeroes one by one: at 1080p a
// sixth of the CPU time of a range capture. After this call freed pictures
// stay in the process and are reused; what stays is at most the peak the
// process reached anyway. For the whole process: call it once at its start.
void KeepFreedPicturesForReuse();

}  // namespace rw::cli
