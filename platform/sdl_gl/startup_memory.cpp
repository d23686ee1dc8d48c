// After start-up: fontconfig's configuration is released, the heap's free pages go back to
// the system, and the code pages of the executable (the shader compiler is linked into it) and
// of the libraries only start-up calls leave the resident set. A code page is an unchanged
// copy of its file, still in the page cache: a later call faults it back in from there, so the
// frame keeps the few pages it runs and the compiler's megabytes stay out.
#include "platform/startup_memory.h"
#include "platform/sdl_gl/font_faces.h"

#include <cstdint>
#include <elf.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <link.h>
#include <malloc.h>
#include <spirv_cross/spirv_cross_c.h>
#include <sys/mman.h>
#include <unistd.h>
#include FT_FREETYPE_H

namespace {

// True when the object's code is relocated in place (text relocations): its pages are then
// changed copies that must stay.
bool HasTextRelocations(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC) {
            continue;
        }
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL ||
                (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

bool Contains(const dl_phdr_info& object, uintptr_t address) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        const uintptr_t start = object.dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD && address >= start && address - start < header.p_memsz) {
            return true;
        }
    }
    return false;
}

// Drops the read-only segments (code and constants) of the object holding the code address.
// Writable segments, relocated data included, are never touched: their pages may differ from
// the file.
int DropReadOnlySegments(dl_phdr_info* object, size_t, void* data) {
    if (!Contains(*object, *static_cast<const uintptr_t*>(data))) {
        return 0;
    }
    if (HasTextRelocations(*object)) {
        return 1;
    }
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) {
            continue;
        }
        // Whole pages inside the segment only: a page it shares with a neighbour stays.
        const uintptr_t start = (object->dlpi_addr + header.p_vaddr + page - 1) & ~(page - 1);
        const uintptr_t end = (object->dlpi_addr + header.p_vaddr + header.p_filesz) & ~(page - 1);
        if (end > start) {
            madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
        }
    }
    return 1; // found: the walk stops
}
} // namespace

void ReleaseCodePages(uintptr_t code) {
    dl_iterate_phdr(DropReadOnlySegments, &code);
}

void ReleaseStartupMemory() {
    ReleaseFontLookups();
    malloc_trim(0);
    for (const uintptr_t code :
         {reinterpret_cast<uintptr_t>(&ReleaseStartupMemory),
          reinterpret_cast<uintptr_t>(&spvc_context_create),
          reinterpret_cast<uintptr_t>(&FT_Init_FreeType), reinterpret_cast<uintptr_t>(&FcInit)}) {
        ReleaseCodePages(code);
    }
}
