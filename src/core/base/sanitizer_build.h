#pragma once

// Which sanitizer the code is built under, the same for gcc (__SANITIZE_*__)
// and clang (__has_feature): RW_ADDRESS_SANITIZER, RW_THREAD_SANITIZER.

#if defined(__SANITIZE_ADDRESS__)
#define RW_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define RW_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(RW_ADDRESS_SANITIZER)
#define RW_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(RW_THREAD_SANITIZER)
#define RW_THREAD_SANITIZER 1
#endif
#endif
