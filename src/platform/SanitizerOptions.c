/* Built into every program of the sanitizer builds only.
 *
 * The ASan runtime of GCC 12 (and of clang 14) finds the size of a library's
 * dynamic thread-local block from a glibc header it expects in front of it;
 * when the block merely happens to start 16 bytes into a page, it reads a size
 * that is not there, and LeakSanitizer's scan at exit crashes ("Tracer caught
 * signal 11"). GnuTLS, ICU and the other libraries opened with dlopen have
 * such blocks, so a run with an encrypted PDF failed now and then, on the
 * layout of the heap alone. Those blocks are then left to the allocator, which
 * already knows them as ordinary heap memory. */
const char* __asan_default_options(void);
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
