# Links with lld when the toolchain has it: the app and every test binary link dozens of
# static libraries with debug information, which GNU ld takes many times longer to join.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VEXO_HAVE_LLD)
if(VEXO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Static libraries are thin archives: they name their objects instead of copying them, so a
# build holds each object once.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")

# The debug build links a hundred test binaries, each with its own copy of the instrumented
# libraries it uses: 5.8 GB in all, more than some build machines have free. Each function
# and object gets its own section, so a binary keeps only what it reaches, and the line
# tables are stored compressed (the sanitizers' symbolizer reads them as they are).
add_compile_options($<$<CONFIG:Debug>:-ffunction-sections> $<$<CONFIG:Debug>:-fdata-sections>
                    $<$<CONFIG:Debug>:-gz>)
add_link_options($<$<CONFIG:Debug>:LINKER:--gc-sections> $<$<CONFIG:Debug>:LINKER:--compress-debug-sections=zlib>)
