#pragma once
// Sine and cosine that give the same bits on every machine. The C library's versions differ
// between platforms (glibc on x86-64 and ARM64, Android's bionic) in the last bit for some
// angles, and a step that calls them would then move differently on a phone than on the
// desktop. These use only IEEE additions, multiplications and roundings, which give the same
// result everywhere as long as the compiler does not fuse or reorder them (see the flags in
// the top-level CMakeLists.txt and the checks below).

#if defined(__FAST_MATH__)
#error "fast-math reorders float arithmetic: races would differ between machines"
#endif
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "x87 float arithmetic keeps wider intermediates: build with -msse2 -mfpmath=sse"
#endif

namespace engine {

struct SinCos {
    float sin;
    float cos;
};

// Sine and cosine of `radians`, within one unit in the last place of the exact value for
// angles of up to about a million radians; NaN for an infinite or NaN angle.
SinCos sinCos(float radians);

}  // namespace engine
