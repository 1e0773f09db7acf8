/*
 * Asks glibc to release free heap memory, keeping no spare; elsewhere does nothing.
 */
#include "gtk/freed_memory.hpp"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shell::gtk {

void return_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace shell::gtk
