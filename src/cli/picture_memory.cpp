#include "cli/picture_memory.h"

#include <malloc.h>

namespace rw::cli {

void KeepFreedPicturesForReuse() {
    // Blocks up to the largest size glibc keeps out of mappings of their own
    // (32 MB; a 3840 x 2160 picture is 24.9 MB) come from the heaps, and a
    // heap gives back its free top only beyond 512 MB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace rw::cli
