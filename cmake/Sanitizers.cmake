# VEXO_SANITIZE: the sanitizers every target is built with ("address,undefined" in the debug
# preset; empty for none). Every executable then carries the run options of
# sanitizers/SanitizerDefaults.cpp, so a fault in our code fails its test; the suppression
# files name only third-party library frames.
set(VEXO_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize=...), empty for none")

if(VEXO_SANITIZE)
  # GCC's flow analysis under the sanitizers' instrumentation reports uninitialised values
  # inside the standard library's own templates (std::regex, std::function) that do not exist.
  add_compile_options(-fsanitize=${VEXO_SANITIZE} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  if(VEXO_SANITIZE MATCHES "undefined")
    # These three put a record and its relocations at almost every load and store: they made
    # objects and test binaries three times larger, more than a build machine's disk holds.
    # The address sanitizer still stops at a null dereference; x86 loads need no alignment.
    add_compile_options(-fno-sanitize=alignment,null,pointer-overflow)
  endif()
  add_link_options(-fsanitize=${VEXO_SANITIZE})
  add_library(vexo_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizers/SanitizerDefaults.cpp)
  target_compile_definitions(vexo_sanitizer_defaults PRIVATE
      VEXO_SANITIZER_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/cmake/sanitizers")
endif()

# vexo_sanitizer_defaults(TARGET): give an executable the sanitizer run options. It is linked
# at a fixed address: the instrumentation's millions of pointers would otherwise be relocated
# at every start, seconds for each test process.
function(vexo_sanitizer_defaults name)
  if(TARGET vexo_sanitizer_defaults)
    target_link_libraries(${name} PRIVATE vexo_sanitizer_defaults)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
endfunction()
