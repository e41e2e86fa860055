// Memory services of the kernel library.
#include <efx/kernel.h>

#include <cstring>

EFXK_API void WINAPI FillMemory(void *memory, int value, DWORD size) {
    if (!memory || size == 0)
        return;
    std::memset(memory, value & 0xFF, size_t(size));
}
