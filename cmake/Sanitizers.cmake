# VEXO_SANITIZE: the sanitizers every target is built with ("address,undefined" in the debug
# preset; empty for none). Tests then run with the options below, so a fault in our code fails
# its test; the suppression files name only third-party library frames.
set(VEXO_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize=...), empty for none")
set(VEXO_TEST_ENVIRONMENT "")

if(VEXO_SANITIZE)
  add_compile_options(-fsanitize=${VEXO_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VEXO_SANITIZE})
  set(_vexo_supp ${PROJECT_SOURCE_DIR}/cmake/sanitizers)
  # UBSan findings stop the run (halt_on_error) while staying suppressible, which
  # -fno-sanitize-recover would not allow.
  set(VEXO_TEST_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
      "LSAN_OPTIONS=suppressions=${_vexo_supp}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=suppressions=${_vexo_supp}/ubsan.supp:print_stacktrace=1:halt_on_error=1:print_suppressions=0")
endif()
