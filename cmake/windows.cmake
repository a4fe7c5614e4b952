# The Windows image: Vista as the oldest system, the runtime linked in so that
# each .exe runs by itself, address-space randomisation and DEP. Programs with a
# UTF-16 entry point (wmain, wWinMain) add -municode themselves.
add_compile_definitions(UNICODE _UNICODE WINVER=0x0600 _WIN32_WINNT=0x0600 NTDDI_VERSION=0x06000000)
add_link_options(
  -static
  # No time of building in the image, so that the same sources give the same bytes.
  -Wl,--no-insert-timestamp
  -Wl,--major-os-version,6,--minor-os-version,0
  -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
  -Wl,--dynamicbase,--nxcompat)
# Windows aligns the stack to 16 bytes (64-bit) or only 4 (32-bit), but GCC may
# spill AVX registers with moves that demand 32; the assembler makes every such
# move one that takes any alignment. (The SSE2 loops keep their values in
# registers: the 32-bit build spills none of them to the stack.)
add_compile_options(-Wa,-muse-unaligned-vector-move)
# The 32-bit program may use the upper 2 GiB of address space that 64-bit
# Windows gives it, so that it holds longer lines before memory runs out.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_link_options(-Wl,--large-address-aware)
endif()
