#include "media/base/library_messages.h"

extern "C" {
#include <libavutil/log.h>
}

namespace rw::media {

LibraryMessages::LibraryMessages(bool shown) : previousLevel_(av_log_get_level()) {
    // Shown, they are what FFmpeg's own tools print by default.
    av_log_set_level(shown ? AV_LOG_INFO : AV_LOG_QUIET);
}

LibraryMessages::~LibraryMessages() {
    av_log_set_level(previousLevel_);
}

}  // namespace rw::media
